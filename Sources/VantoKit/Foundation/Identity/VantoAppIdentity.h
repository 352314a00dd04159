#pragma once

#include "Platform/Formats/Json.h"

#include <QList>
#include <QString>

#include <optional>

// Every application of the suite that the kit knows. The cases come in three groups whose
// order the emblem artwork relies on; the raw identifier (also the JSON form) is the case
// name in lower case.
class VantoAppIdentity {
public:
    enum Case : quint8 {
        // Productivity, positions 0 to 30.
        quenmor, tandelPlus, wickle, fethrow, olbrisk, marnith, culvane, drissel, ombreth,
        mirelStudio, skathe, hollivar, brastel, yennock, glimmory, thrapsen, dunmarrow, pondrel,
        vessock, orlavin, kestrune, lumbrey, fardwin, thessin, crevant, ysmoral, quilbrin,
        harrowin, nodvane, sellark, parvel,
        // Media, positions 31 to 48.
        murlow, cadrenne, flintrel, gorvish, aubrel, tamsock, vireth, lorrow, bexlan, corvath,
        pellory, simbrel, dathrune, wendrick, ulvane, cobbrith, rhoskel, mallivar,
        // System and network, positions 49 to 81.
        grimtholl, kilnor, sorrelin, dravon, haskrith, peltrow, zandrel, brovik, tormeth, vaskel,
        ordwisk, fennrick, jastrel, kovarn, lithmere, quarrow, bindlemor, stavren, nethrin,
        yorvane, cragmell, paskrel, welkrath, droverth, tessmark, umbrith, farrowin, glennock,
        rasktor, hovrel, mordwick, selvarn, trudmere,
    };
    static constexpr int caseCount = 82;
    // The agent web browser under its current name.
    static constexpr Case agentBrowser = brovik;

    constexpr VantoAppIdentity(Case value) : m_case(value) {}
    constexpr Case value() const { return m_case; }
    friend constexpr bool operator==(VantoAppIdentity a, VantoAppIdentity b) { return a.m_case == b.m_case; }

    static const Json::EnumNames<Case, caseCount> &names();
    static QList<VantoAppIdentity> allCases();
    QString rawValue() const;
    QString id() const { return rawValue(); }
    // Exact, case-sensitive.
    static std::optional<VantoAppIdentity> fromRawValue(const QString &text);

    // A bundle identifier, application name or process name to an identity: the last
    // dot-separated piece, lower-cased, with only its letters, marks and digits kept, then
    // compared with a few other names of suite applications and the raw identifiers.
    static std::optional<VantoAppIdentity> resolve(const QString &name);
    // The running application: by its bundle identifier, else its display name, else its
    // bundle name, else its process name. Computed afresh on every call.
    static std::optional<VantoAppIdentity> current();

private:
    Case m_case;
};

inline size_t qHash(VantoAppIdentity identity, size_t seed = 0) { return qHash(int(identity.value()), seed); }
