#pragma once

#include <QJsonValue>
#include <QList>
#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The 37 interface languages. The declaration order is significant: it is the order of
// allCases(), of exact-code matching and of the fallback comparison.
class VantoLanguage {
public:
    enum Case : quint8 {
        ar, az, bg, ca, cs, da, de, el, en, es, fa, fi, fr, he, hi, hr, hu, id, it, ja, ko, ms,
        nb, nl, pl, ptBR, ptPT, ro, ru, sk, sv, th, tr, uk, vi, zhHans, zhHant
    };
    static constexpr int caseCount = 37;

    // English; only there so the type can travel in signals and variants.
    constexpr VantoLanguage() : m_case(en) {}
    constexpr VantoLanguage(Case value) : m_case(value) {}
    constexpr Case value() const { return m_case; }
    friend constexpr bool operator==(VantoLanguage a, VantoLanguage b) { return a.m_case == b.m_case; }

    static QList<VantoLanguage> allCases();
    // allCases() ordered by English name, locale-aware and ignoring case; stable.
    static QList<VantoLanguage> sortedCases();

    // The language code, e.g. "de", "pt-BR", "zh-Hant"; also the language's identity.
    QString rawValue() const;
    QString nativeName() const;
    QString englishName() const;
    // "Deutsch (German)"; the native name alone where both names agree (English).
    QString displayName() const;
    // "EN", "DE" ...; "PT", "PT-PT", "ZH" and "ZH-TW" for the regional variants.
    QString shortCode() const;
    bool isRTL() const;
    Qt::LayoutDirection layoutDirection() const;
    QLocale locale() const;
    std::optional<VantoLanguage> fallbackParent() const;

    // Exact, case-sensitive match of a code.
    static std::optional<VantoLanguage> fromRawValue(const QString &code);
    // Maps any language tag (en-US, zh_Hant_TW, a stored code) to a language.
    static std::optional<VantoLanguage> match(const QString &tag);
    // The language of the first tag that match() accepts, else English.
    static VantoLanguage resolve(const QStringList &tags);

    // The system's preferred languages, most wanted first: LANGUAGE (a colon-separated
    // list), LC_ALL, LC_MESSAGES, LANG, then Qt's idea of the system locale.
    static QStringList systemPreferredLanguages();
    // The user's stored preference ("system" when missing, not text or blank).
    static QString storedPreferenceCode();
    static bool isFollowingSystem();
    // The system's preferred languages resolved to one language.
    static VantoLanguage systemResolved();
    // The interface language in force now; computed afresh on every call.
    static VantoLanguage current();

    // Stores `language` as the preference (unless a follow-system section suppresses
    // that), loads its catalog, then announces the change.
    static void setCurrent(VantoLanguage language);
    // Stores "system", loads the resolved system language's catalog and announces it.
    static void setFollowSystem();
    // setFollowSystem(), then runs `body` with persistence suppressed, so a setCurrent()
    // inside it switches the language without replacing the stored "system".
    static void applyFollowSystem(const std::function<void()> &body);

    // The code as a JSON string.
    QJsonValue toJson() const;
    // Never fails: anything that is not a known code or tag resolves to the system language.
    static VantoLanguage fromJson(const QJsonValue &value);

    static QString defaultsKey() { return QStringLiteral("com.tavenmoor.preferredLanguage"); }
    static QString systemPreferenceCode() { return QStringLiteral("system"); }

private:
    Case m_case;
};

inline size_t qHash(VantoLanguage language, size_t seed = 0) { return ::qHash(int(language.value()), seed); }

Q_DECLARE_METATYPE(VantoLanguage)
