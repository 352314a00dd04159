/*
 * Works out where feedback goes and whether a note may be sent, without sending one itself. Both
 * addresses start from resolvedBaseURL() and come back empty unless they are valid and either
 * secure or local, so callers test the result before using it; openInBrowser() does just that with
 * the page's address. validateSubmission() reports by throwing, and submit() relies on it to stop
 * before a request is made.
 */
#include "VantoKit/Feedback/VantoFeedbackService.h"

#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Processes/Processes.h"
#include "Platform/System/OperatingSystem.h"
#include "Platform/Text/Characters.h"
#include "VantoKit/Feedback/VantoFeedbackError.h"
#include "VantoKit/Foundation/Localization/VantoGraphemeString.h"
#include "VantoKit/Foundation/Network/VantoServiceAddress.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Query values keep what a query may hold as it is, but never the characters that would
// split or end the query.
QString feedbackQueryValue(const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value, "!$'()*,/:;@?")); }

} // namespace

QString VantoFeedbackService::resolvedBaseURL(const std::optional<QString> &override)
{
    // Callers append a path that begins with "/", so the base must not end in one.
    return VantoServiceAddress::resolve(override, baseURLEnvironmentVariable().toLatin1().constData(), baseURLDefaultsKey(),
                                        defaultBaseURL());
}

QString VantoFeedbackService::normalizedAppSlug(const QString &name)
{
    QString slug;
    // Code points, not UTF-16 units, are tested, so a letter outside the basic plane is kept
    // whole.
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
    // Turkish has a translated path; any other language puts its code before the English word.
    const QString path = language == VantoLanguage::tr ? u"/tr/geri-bildirim"_s : u"/"_s + language.rawValue() + u"/feedback"_s;
    QUrl url(resolvedBaseURL(baseURL) + path, QUrl::StrictMode);
    if (!url.isValid() || !VantoServiceAddress::isSecureOrLocal(url))
        return std::nullopt;
    // The OS, app and version values are encoded before joining, so a "&" inside one cannot start
    // a new item: "Linux 6 (x86_64)" becomes "Linux%206%20(x86_64)".
    QStringList items{u"type="_s + kind.rawValue(), u"source=desktop_app"_s, u"os="_s + feedbackQueryValue(currentOSDescription())};
    if (const QString slug = normalizedAppSlug(appName); !slug.isEmpty())
        items.append(u"app="_s + feedbackQueryValue(slug));
    if (!version.shortVersion.isEmpty())
        items.append(u"version="_s + feedbackQueryValue(version.shortVersion));
    url.setQuery(items.join(u'&'), QUrl::StrictMode);
    // A query that strict parsing refuses makes the whole URL invalid, hence the second check.
    return url.isValid() ? std::optional(url) : std::nullopt;
}

std::optional<QUrl> VantoFeedbackService::submissionURL(const std::optional<QString> &baseURL)
{
    // The note carries the user's e-mail address: never in the clear to another machine.
    QUrl url(resolvedBaseURL(baseURL) + u"/api/v1/feedback"_s, QUrl::StrictMode);
    if (!url.isValid() || !VantoServiceAddress::isSecureOrLocal(url))
        return std::nullopt;
    return url;
}

void VantoFeedbackService::openInBrowser(const QString &appName, const VantoAppVersion &version, VantoFeedbackKind kind,
                                         VantoLanguage language, const std::optional<QString> &baseURL)
{
    if (const auto url = webFeedbackURL(appName, version, kind, language, baseURL))
        Platform::UrlOpener::open(*url);
}

QString VantoFeedbackService::resolvedCurrentAppName(const Platform::Bundle &bundle, const QString &fallback)
{
    // A key that is present but blank falls through to the next one.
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
    // Counted after trimming: "Crash here" has exactly 10 characters and passes.
    if (VantoGraphemeString(message.trimmed()).count() < 10)
        throw VantoFeedbackError::messageTooShort();
    if (screenshots.size() > maxScreenshots)
        throw VantoFeedbackError::tooManyScreenshots(maxScreenshots);
    // An image of exactly 5242880 bytes passes; the error names the limit in MiB, 5242880 /
    // 1048576 = 5.
    for (const VantoFeedbackScreenshot &screenshot : screenshots)
        if (screenshot.data.size() > maxScreenshotBytes)
            throw VantoFeedbackError::screenshotTooLarge(int(maxScreenshotBytes / (1024 * 1024)));
}
