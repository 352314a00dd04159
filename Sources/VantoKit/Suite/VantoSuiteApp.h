#pragma once

#include "VantoKit/Foundation/Identity/VantoAppIdentity.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The sibling applications of the suite that the kit can address: who they are, whether and
// where each is installed, whether it runs, how to bring it forward or start it, and where its
// command-line tool lives. Nothing is cached: every query looks afresh. The product itself is
// not one of them.
class VantoSuiteApp {
public:
    enum Case : quint8 {
        dravon, kilnor, sorrelin, grimtholl, haskrith, peltrow, dunmarrow, pondrel, zandrel, brovik,
        tormeth, vaskel, ordwisk, fennrick, jastrel, kovarn, lithmere, quarrow, bindlemor, stavren,
        nethrin, yorvane, cragmell, paskrel, welkrath, droverth, tessmark, umbrith, pellory, murlow,
        corvath, thessin, farrowin, glennock, rasktor, hovrel, mordwick, selvarn, trudmere, cadrenne,
        flintrel, gorvish, aubrel, tamsock, vireth, lorrow, bexlan, simbrel, dathrune, wendrick,
    };
    static constexpr int caseCount = 50;

    constexpr VantoSuiteApp(Case value) : m_case(value) {}
    constexpr Case value() const { return m_case; }
    friend constexpr bool operator==(VantoSuiteApp a, VantoSuiteApp b) { return a.m_case == b.m_case; }

    static QList<VantoSuiteApp> allCases();
    // The display name, exactly as the bundle is named ("Kilnor"); also the JSON form.
    QString rawValue() const;
    QString id() const { return rawValue(); }
    // Exact, case-sensitive.
    static std::optional<VantoSuiteApp> fromRawValue(const QString &text);
    // The raw value in lower case ("kilnor"): it names the application's files, notifications
    // and tool.
    QString lowercaseIdentifier() const;
    // "com.tavenmoor." + the lower-case identifier.
    QString bundleIdentifier() const;
    QString symbolName() const;

    // ~/Applications/<Raw>.app, then /Applications/<Raw>.app: the first that exists.
    std::optional<QString> installedPath() const;
    bool isInstalled() const { return installedPath().has_value(); }
    // A running bundle whose identifier matches ignoring case, or whose name does.
    bool isRunning() const;
    // Brings a running instance forward, else starts the installed bundle without waiting for
    // it; false only when it neither runs nor is installed. Call on the main thread.
    bool launch() const;

    // Names of the command-line tool, in search order.
    QStringList cliBinaryNames() const;
    // The first executable tool in the extra folders, the installed bundle, ~/.local/bin, then
    // the kit's executable locator.
    std::optional<QString> cliExecutablePath(const QStringList &extraSearchDirectories) const;
    bool isCLIAvailable() const { return cliExecutablePath({}).has_value(); }

    QJsonValue toJson() const { return rawValue(); }
    // Throws Json::DecodeError unless the value is a text naming a case.
    static VantoSuiteApp fromJson(const QJsonValue &value, const QString &context = {});

private:
    Case m_case;
};

inline size_t qHash(VantoSuiteApp app, size_t seed = 0) { return qHash(int(app.value()), seed); }
