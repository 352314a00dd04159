#include "VantoKit/Feedback/VantoFeedbackService.h"

#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Processes/Processes.h"
#include "Platform/System/OperatingSystem.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Text/Characters.h"
#include "VantoKit/Feedback/VantoFeedbackError.h"
#include "VantoKit/Foundation/Localization/VantoGraphemeString.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// A candidate base address: trimmed, without "/" at either end; nothing when blank.
std::optional<QString> usableBase(const QString &candidate)
{
    QString text = candidate.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == u'/')
        ++from;
    while (to > from && text.at(to - 1) == u'/')
        --to;
    return text.sliced(from, to - from);
}

bool isLoopbackHost(const QString &host)
{
    const QString lowered = host.toLower();
    if (lowered == u"localhost"_s || lowered == u"::1"_s)
        return true;
    const QStringList parts = lowered.split(u'.');
    return parts.size() == 4 && parts.first() == u"127"_s;
}

// The base address comes from the environment and the user defaults and ends up with the
// desktop's opener: only a web page of the maker's kind is let through.
bool isAllowedPageAddress(const QUrl &url)
{
    if (url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"https"_s || (scheme == u"http"_s && isLoopbackHost(url.host()));
}

// Query values keep what a query may hold as it is, but never the characters that would
// split or end the query.
QString queryValue(const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value, "!$'()*,/:;@?")); }

} // namespace

QString VantoFeedbackService::resolvedBaseURL(const std::optional<QString> &override)
{
    if (override)
        if (auto base = usableBase(*override))
            return *base;
    if (auto base = usableBase(qEnvironmentVariable(baseURLEnvironmentVariable().toLatin1().constData())))
        return *base;
    const QVariant stored = Platform::UserDefaults::standard().value(baseURLDefaultsKey());
    if (stored.typeId() == QMetaType::QString)
        if (auto base = usableBase(stored.toString()))
            return *base;
    return defaultBaseURL();
}

QString VantoFeedbackService::normalizedAppSlug(const QString &name)
{
    QString slug;
    for (char32_t scalar : name.toLower().toUcs4())
        if (Platform::isLetterMarkOrDigit(scalar))
            slug += QString::fromUcs4(&scalar, 1);
    return slug;
}

QString VantoFeedbackService::currentOSDescription() { return Platform::OperatingSystem::description(); }

std::optional<QUrl> VantoFeedbackService::webFeedbackURL(const QString &appName, const VantoAppVersion &version,
                                                         VantoFeedbackKind kind, VantoLanguage language,
                                                         const std::optional<QString> &baseURL)
{
    const QString path = language == VantoLanguage::tr ? u"/tr/geri-bildirim"_s : u"/"_s + language.rawValue() + u"/feedback"_s;
    QUrl url(resolvedBaseURL(baseURL) + path, QUrl::StrictMode);
    if (!url.isValid() || !isAllowedPageAddress(url))
        return std::nullopt;
    QStringList items{u"type="_s + kind.rawValue(), u"source=desktop_app"_s, u"os="_s + queryValue(currentOSDescription())};
    if (const QString slug = normalizedAppSlug(appName); !slug.isEmpty())
        items.append(u"app="_s + queryValue(slug));
    if (!version.shortVersion.isEmpty())
        items.append(u"version="_s + queryValue(version.shortVersion));
    url.setQuery(items.join(u'&'), QUrl::StrictMode);
    return url.isValid() ? std::optional(url) : std::nullopt;
}

void VantoFeedbackService::openInBrowser(const QString &appName, const VantoAppVersion &version, VantoFeedbackKind kind,
                                         VantoLanguage language, const std::optional<QString> &baseURL)
{
    if (const auto url = webFeedbackURL(appName, version, kind, language, baseURL))
        Platform::UrlOpener::open(*url);
}

QString VantoFeedbackService::resolvedCurrentAppName(const Platform::Bundle &bundle, const QString &fallback)
{
    for (const QString &key : {u"CFBundleDisplayName"_s, u"CFBundleName"_s})
        if (const std::optional<QString> name = bundle.infoString(key); name && !name->trimmed().isEmpty())
            return name->trimmed();
    if (const QString process = Platform::currentProcessName().trimmed(); !process.isEmpty())
        return process;
    return fallback;
}

void VantoFeedbackService::validateSubmission(const QString &email, const QString &message,
                                              const QList<VantoFeedbackScreenshot> &screenshots)
{
    const QString trimmedEmail = email.trimmed();
    if (!trimmedEmail.contains(u'@') || !trimmedEmail.contains(u'.') || VantoGraphemeString(trimmedEmail).count() < 5)
        throw VantoFeedbackError::invalidEmail();
    if (VantoGraphemeString(message.trimmed()).count() < 10)
        throw VantoFeedbackError::messageTooShort();
    if (screenshots.size() > maxScreenshots)
        throw VantoFeedbackError::tooManyScreenshots(maxScreenshots);
    for (const VantoFeedbackScreenshot &screenshot : screenshots)
        if (screenshot.data.size() > maxScreenshotBytes)
            throw VantoFeedbackError::screenshotTooLarge(int(maxScreenshotBytes / (1024 * 1024)));
}
