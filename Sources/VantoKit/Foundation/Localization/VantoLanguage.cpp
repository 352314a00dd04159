/*
 * Maps language codes, system locale tags and the stored preference to one of a fixed set of
 * languages, and records and announces changes of that preference. Everything about a language is
 * looked up in one table by its enum value. The current language is not cached: it is derived from
 * the user defaults and, where those say "system" or name nothing known, from the environment.
 * Changes are written first, then the catalog is loaded, then the notification is posted.
 */
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include "Platform/System/UserDefaults.h"
#include "VantoKit/Foundation/Localization/VantoLanguagePersistenceGuard.h"
#include "VantoKit/Foundation/Localization/VantoLocalizationStore.h"
#include "VantoKit/Foundation/Notifications/VantoNotificationCenter.h"

#include <QCollator>

#include <algorithm>
#include <array>

namespace {

// Codes are plain ASCII, so they can be compared as Latin-1; the names need decoding as UTF-8.
struct LanguageInfo {
    const char *code;
    const char *nativeName;
    const char *englishName;
};

// Indexed directly by VantoLanguage::Case, so the rows must stay in the enum's order; a row out of
// place would give one language another's code and names.
constexpr std::array<LanguageInfo, VantoLanguage::caseCount> kLanguages{{
    {"ar", "العربية", "Arabic"},
    {"az", "Azərbaycanca", "Azerbaijani"},
    {"bg", "Български", "Bulgarian"},
    {"ca", "Català", "Catalan"},
    {"cs", "Čeština", "Czech"},
    {"da", "Dansk", "Danish"},
    {"de", "Deutsch", "German"},
    {"el", "Ελληνικά", "Greek"},
    {"en", "English", "English"},
    {"es", "Español", "Spanish"},
    {"fa", "فارسی", "Persian"},
    {"fi", "Suomi", "Finnish"},
    {"fr", "Français", "French"},
    {"he", "עברית", "Hebrew"},
    {"hi", "हिन्दी", "Hindi"},
    {"hr", "Hrvatski", "Croatian"},
    {"hu", "Magyar", "Hungarian"},
    {"id", "Bahasa Indonesia", "Indonesian"},
    {"it", "Italiano", "Italian"},
    {"ja", "日本語", "Japanese"},
    {"ko", "한국어", "Korean"},
    {"ms", "Bahasa Melayu", "Malay"},
    {"nb", "Norsk Bokmål", "Norwegian Bokmål"},
    {"nl", "Nederlands", "Dutch"},
    {"pl", "Polski", "Polish"},
    {"pt-BR", "Português (Brasil)", "Portuguese (Brazil)"},
    {"pt-PT", "Português (Portugal)", "Portuguese (Portugal)"},
    {"ro", "Română", "Romanian"},
    {"ru", "Русский", "Russian"},
    {"sk", "Slovenčina", "Slovak"},
    {"sv", "Svenska", "Swedish"},
    {"th", "ไทย", "Thai"},
    {"tr", "Türkçe", "Turkish"},
    {"uk", "Українська", "Ukrainian"},
    {"vi", "Tiếng Việt", "Vietnamese"},
    {"zh-Hans", "简体中文", "Chinese (Simplified)"},
    {"zh-Hant", "繁體中文", "Chinese (Traditional)"},
}};

// The catalog is loaded before the notification goes out, so receivers that redraw their texts
// find it already cached.
void announce(VantoLanguage language)
{
    VantoLocalizationStore::shared().preloadIfNeeded(language);
    VantoNotificationCenter::shared().postLanguageDidChange(language);
}

} // namespace

QList<VantoLanguage> VantoLanguage::allCases()
{
    QList<VantoLanguage> result;
    for (int i = 0; i < caseCount; ++i)
        result.append(VantoLanguage(Case(i)));
    return result;
}

QList<VantoLanguage> VantoLanguage::sortedCases()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<VantoLanguage> result = allCases();
    // Sorting by English name moves zh-Hans and zh-Hant up to "Chinese", for instance, although
    // they close the table.
    std::stable_sort(result.begin(), result.end(), [&collator](VantoLanguage a, VantoLanguage b) {
        return collator.compare(a.englishName(), b.englishName()) < 0;
    });
    return result;
}

QString VantoLanguage::rawValue() const { return QString::fromUtf8(kLanguages[m_case].code); }
QString VantoLanguage::nativeName() const { return QString::fromUtf8(kLanguages[m_case].nativeName); }
QString VantoLanguage::englishName() const { return QString::fromUtf8(kLanguages[m_case].englishName); }
// The table holds no direction, so a right-to-left language added there must be named here as
// well.
bool VantoLanguage::isRTL() const { return m_case == ar || m_case == fa || m_case == he; }
Qt::LayoutDirection VantoLanguage::layoutDirection() const { return isRTL() ? Qt::RightToLeft : Qt::LeftToRight; }
QLocale VantoLanguage::locale() const { return QLocale(rawValue()); }

QString VantoLanguage::displayName() const
{
    const QString native = nativeName(), english = englishName();
    if (native.compare(english, Qt::CaseInsensitive) == 0)
        return native;
    return native + QStringLiteral(" (") + english + QLatin1Char(')');
}

QString VantoLanguage::shortCode() const
{
    switch (m_case) {
    case ptBR: return QStringLiteral("PT");
    case ptPT: return QStringLiteral("PT-PT");
    case zhHans: return QStringLiteral("ZH");
    case zhHant: return QStringLiteral("ZH-TW");
    default: return rawValue().toUpper();
    }
}

// Gives the closest relative to borrow a translation from. The relation runs one way: Brazilian
// Portuguese and Simplified Chinese have no parent themselves, so a chain cannot loop.
std::optional<VantoLanguage> VantoLanguage::fallbackParent() const
{
    if (m_case == ptPT)
        return VantoLanguage(ptBR);
    if (m_case == zhHant)
        return VantoLanguage(zhHans);
    return std::nullopt;
}

std::optional<VantoLanguage> VantoLanguage::fromRawValue(const QString &code)
{
    for (int i = 0; i < caseCount; ++i)
        if (code == QLatin1String(kLanguages[i].code))
            return VantoLanguage(Case(i));
    return std::nullopt;
}

// Goes from the exact code to ever looser readings: whole tag, then the families with regional
// variants, then the base language alone. "en_US" becomes "en-US", equals no code, belongs to no
// special family and ends up at its base "en". A blank tag matches nothing.
std::optional<VantoLanguage> VantoLanguage::match(const QString &tag)
{
    QString normalized = tag.trimmed();
    normalized.replace(QLatin1Char('_'), QLatin1Char('-'));
    if (normalized.isEmpty())
        return std::nullopt;
    for (int i = 0; i < caseCount; ++i)
        if (normalized.compare(QLatin1String(kLanguages[i].code), Qt::CaseInsensitive) == 0)
            return VantoLanguage(Case(i));

    const QString lower = normalized.toLower();
    // Requires the bare base or a hyphen after it, so a longer code that merely begins with the
    // same letters is not taken for the family.
    const auto family = [&lower](const char *base) {
        return lower == QLatin1String(base) || lower.startsWith(QLatin1String(base) + QLatin1Char('-'));
    };
    if (family("zh")) {
        // Script or region can each mark Traditional Chinese: "zh-Hant-TW" is caught by "hant",
        // "zh-HK" by "-hk". A tag with neither, such as "zh-CN" or plain "zh", falls to
        // Simplified.
        for (const char *marker : {"hant", "-tw", "-hk", "-mo"})
            if (lower.contains(QLatin1String(marker)))
                return VantoLanguage(zhHant);
        return VantoLanguage(zhHans);
    }
    // Portuguese from anywhere but Portugal resolves to the Brazilian variant, including a bare
    // "pt".
    if (family("pt"))
        return VantoLanguage(lower.startsWith(QLatin1String("pt-pt")) ? ptPT : ptBR);
    // The macrolanguage code "no" and Nynorsk "nn" are both served by Bokmål, the one Norwegian
    // language in the table.
    if (family("no") || family("nb") || family("nn"))
        return VantoLanguage(nb);

    const QStringList pieces = lower.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    // A tag made of hyphens alone leaves no pieces; it is then compared as it stands and matches
    // nothing.
    const QString base = pieces.isEmpty() ? lower : pieces.first();
    // "iw" and "in" are the older ISO codes for Hebrew and Indonesian, which some systems still
    // report; the table knows them as "he" and "id".
    if (base == QLatin1String("iw"))
        return VantoLanguage(he);
    if (base == QLatin1String("in"))
        return VantoLanguage(id);
    for (int i = 0; i < caseCount; ++i)
        if (base == QString::fromLatin1(kLanguages[i].code).toLower())
            return VantoLanguage(Case(i));
    return std::nullopt;
}

VantoLanguage VantoLanguage::resolve(const QStringList &tags)
{
    for (const QString &tag : tags)
        if (auto language = match(tag))
            return *language;
    return VantoLanguage(en);
}

QString VantoLanguage::storedPreferenceCode()
{
    const QVariant stored = Platform::UserDefaults::standard().value(defaultsKey());
    // A value of another type is treated like a missing one instead of being converted to text.
    const QString code = stored.typeId() == QMetaType::QString ? stored.toString().trimmed() : QString();
    return code.isEmpty() ? systemPreferenceCode() : code;
}

QStringList VantoLanguage::systemPreferredLanguages()
{
    QStringList tags;
    // LANGUAGE is a colon-separated priority list; the others hold one locale each
    // ("de_DE.UTF-8@euro"), where C and POSIX name no language.
    for (const QString &part : qEnvironmentVariable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        tags.append(part);
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        QString value = qEnvironmentVariable(variable);
        // Cuts the encoding first, then the modifier: "de_DE.UTF-8@euro" becomes "de_DE", and
        // "C.UTF-8" becomes "C", which the next check drops.
        value = value.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
        if (!value.isEmpty() && value != QLatin1String("C") && value != QLatin1String("POSIX"))
            tags.append(value);
    }
    // Appended last, so the locale variables win over Qt's list whenever one of them names a
    // supported language.
    tags.append(QLocale::system().uiLanguages());
    return tags;
}

VantoLanguage VantoLanguage::systemResolved()
{
    return resolve(systemPreferredLanguages());
}

VantoLanguage VantoLanguage::current()
{
    const QString stored = storedPreferenceCode();
    // A stored code that match() cannot place is not an error; it falls through to the system
    // language, just like "system" itself.
    if (stored.compare(systemPreferenceCode(), Qt::CaseInsensitive) != 0)
        if (auto language = match(stored))
            return *language;
    return systemResolved();
}

bool VantoLanguage::isFollowingSystem()
{
    return storedPreferenceCode().compare(systemPreferenceCode(), Qt::CaseInsensitive) == 0;
}

void VantoLanguage::setCurrent(VantoLanguage language)
{
    // Suppression holds back the write alone; the catalog is still loaded and the change still
    // announced.
    if (!VantoLanguagePersistenceGuard::shared().isSuppressed())
        Platform::UserDefaults::standard().setValue(defaultsKey(), language.rawValue());
    announce(language);
}

// Writes without asking the persistence guard, so the preference becomes "system" even inside a
// suppressed section.
void VantoLanguage::setFollowSystem()
{
    Platform::UserDefaults::standard().setValue(defaultsKey(), systemPreferenceCode());
    announce(systemResolved());
}

void VantoLanguage::applyFollowSystem(const std::function<void()> &body)
{
    setFollowSystem();
    VantoLanguagePersistenceGuard &guard = VantoLanguagePersistenceGuard::shared();
    // The guard counts depth, so nested calls work: persistence resumes once the outermost section
    // has lowered it.
    guard.raise();
    // Lowered even when the host's code throws, so the preference is never left frozen.
    struct Lower {
        VantoLanguagePersistenceGuard &guard;
        ~Lower() { guard.lower(); }
    } lower{guard};
    body();
}

QJsonValue VantoLanguage::toJson() const
{
    return rawValue();
}

VantoLanguage VantoLanguage::fromJson(const QJsonValue &value)
{
    const QString text = value.isString() ? value.toString().trimmed() : QString();
    // Null, numbers and other non-text values arrive here as an empty text and so mean "follow the
    // system".
    if (text.isEmpty() || text.compare(systemPreferenceCode(), Qt::CaseInsensitive) == 0)
        return systemResolved();
    if (auto exact = fromRawValue(text))
        return *exact;
    if (auto matched = match(text))
        return *matched;
    return systemResolved();
}
