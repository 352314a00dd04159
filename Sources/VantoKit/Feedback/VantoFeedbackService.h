#pragma once

#include "Platform/System/Bundle.h"
#include "VantoKit/Feedback/VantoFeedbackError.h"
#include "VantoKit/Feedback/VantoFeedbackKind.h"
#include "VantoKit/Feedback/VantoFeedbackReceipt.h"
#include "VantoKit/Feedback/VantoFeedbackScreenshot.h"
#include "VantoKit/Foundation/Versions/VantoAppVersion.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <variant>

class QObject;

// One note for the feedback server, with the values as the user typed them: the service
// trims them itself.
struct VantoFeedbackSubmission {
    QString appName;
    VantoAppVersion version;
    VantoFeedbackKind kind = VantoFeedbackKind::feature;
    QString email;
    QString senderName;
    QString subject;
    QString message;
    QList<VantoFeedbackScreenshot> screenshots;
    VantoLanguage language;
    std::optional<QString> baseURL;    // nothing: resolvedBaseURL() decides
};

// The kit's link to the maker's feedback page and server. Keeps no state: every call reads
// the environment, the user defaults and the bundle afresh.
class VantoFeedbackService {
public:
    VantoFeedbackService() = delete;

    static QString siteHost() { return QStringLiteral("tavenmoor.com"); }
    static QString defaultBaseURL() { return QStringLiteral("https://tavenmoor.com"); }
    static QString baseURLDefaultsKey() { return QStringLiteral("com.tavenmoor.feedbackBaseURL"); }
    static QString baseURLEnvironmentVariable() { return QStringLiteral("TAVENMOOR_FEEDBACK_BASE_URL"); }

    static constexpr int maxScreenshots = 5;
    static constexpr qint64 maxScreenshotBytes = 5242880; // 5 MiB
    static constexpr std::chrono::milliseconds submissionTimeout{25000};
    // A server that trickles its answer cannot keep a note "sending" for longer.
    static constexpr std::chrono::milliseconds maxSubmissionTime{120000};
    // A receipt needs a few hundred bytes: a longer reply is cut off rather than gathered.
    static constexpr qint64 maxReplyBytes = 16 * 1024;

    // The first of the override, TAVENMOOR_FEEDBACK_BASE_URL and the user default
    // "com.tavenmoor.feedbackBaseURL" that is not blank, trimmed and without "/" at either
    // end; else defaultBaseURL(). A user default that is not text counts as missing.
    static QString resolvedBaseURL(const std::optional<QString> &override = std::nullopt);
    // The name lower-cased with only its letters, marks and digits: "My App 2.0" → "myapp20".
    static QString normalizedAppSlug(const QString &name);
    // "<PRETTY_NAME> (<machine>)".
    static QString currentOSDescription();

    // <base>/tr/geri-bildirim or <base>/<code>/feedback with the query type, source, os, app
    // and version. Nothing unless the address is https, or http to this machine.
    static std::optional<QUrl> webFeedbackURL(const QString &appName, const VantoAppVersion &version, VantoFeedbackKind kind,
                                              VantoLanguage language, const std::optional<QString> &baseURL = std::nullopt);
    // Opens webFeedbackURL() in the browser; does nothing without an address.
    static void openInBrowser(const QString &appName, const VantoAppVersion &version, VantoFeedbackKind kind,
                              VantoLanguage language, const std::optional<QString> &baseURL = std::nullopt);

    // CFBundleDisplayName, CFBundleName, then the process name: the first that is not blank,
    // trimmed; else `fallback` as it is.
    static QString resolvedCurrentAppName(const Platform::Bundle &bundle, const QString &fallback);

    // Throws the VantoFeedbackError of the first rule a submission breaks: an e-mail address
    // with "@" and "." of at least 5 characters, a message of at least 10 characters (both
    // trimmed, counted as user-perceived characters), at most maxScreenshots screenshots of
    // at most maxScreenshotBytes each.
    static void validateSubmission(const QString &email, const QString &message,
                                   const QList<VantoFeedbackScreenshot> &screenshots);

    // <base>/api/v1/feedback; nothing unless the address is https, or http to this machine.
    static std::optional<QUrl> submissionURL(const std::optional<QString> &baseURL = std::nullopt);

    using Field = QPair<QString, QString>;
    // The multipart/form-data body: each field with a value, then each screenshot as a
    // "screenshots[]" part, then the closing boundary. Lines end in CRLF.
    static QByteArray buildMultipartBody(const QString &boundary, const QList<Field> &fields,
                                         const QList<VantoFeedbackScreenshot> &screenshots);

    using SubmitResult = std::variant<VantoFeedbackReceipt, VantoFeedbackError>;
    using SubmitCompletion = std::function<void(const SubmitResult &result)>;
    // Validates the note, then POSTs it on a worker and hands the server's receipt or the
    // error to `completion` on the thread of `context` (which runs an event loop), always
    // later and only while `context` lives; gone, the request still runs to its end. Nothing
    // is sent when the note fails validation. Redirects are not followed. `timeout` bounds
    // each pause of the exchange, `totalTimeout` the whole of it; a reply is read up to
    // maxReplyBytes.
    static void submit(const VantoFeedbackSubmission &submission, QObject *context, SubmitCompletion completion,
                       std::chrono::milliseconds timeout = submissionTimeout,
                       std::chrono::milliseconds totalTimeout = maxSubmissionTime);

    // The clipboard's image as PNG: its PNG data unchanged, else its TIFF data or its image
    // encoded as PNG; named "clipboard-<Unix seconds>.png". Main thread.
    static std::optional<VantoFeedbackScreenshot> readScreenshotFromPasteboard();
};
