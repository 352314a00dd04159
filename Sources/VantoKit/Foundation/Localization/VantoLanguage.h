#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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

    constexpr VantoLanguage(Case value) : m_case(value) {}
    constexpr Case value() const { return m_case; }
    friend constexpr bool operator==(VantoLanguage a, VantoLanguage b) { return a.m_case == b.m_case; }

    static QList<VantoLanguage> allCases();

    // The language code, e.g. "de", "pt-BR", "zh-Hant".
    QString rawValue() const;
    QString nativeName() const;
    QString englishName() const;
    bool isRTL() const;
    std::optional<VantoLanguage> fallbackParent() const;

    // Exact, case-sensitive match of a code.
    static std::optional<VantoLanguage> fromRawValue(const QString &code);
    // Maps any language tag (en-US, zh_Hant_TW, a stored code) to a language.
    static std::optional<VantoLanguage> match(const QString &tag);
    // The language of the first tag that match() accepts, else English.
    static VantoLanguage resolve(const QStringList &tags);

    // The user's stored preference ("system" when missing or blank).
    static QString storedPreferenceCode();
    // The system's preferred languages resolved to one language.
    static VantoLanguage systemResolved();
    // The interface language in force now; computed afresh on every call.
    static VantoLanguage current();

    static QString defaultsKey() { return QStringLiteral("com.tavenmoor.preferredLanguage"); }
    static QString systemPreferenceCode() { return QStringLiteral("system"); }

private:
    Case m_case;
};
