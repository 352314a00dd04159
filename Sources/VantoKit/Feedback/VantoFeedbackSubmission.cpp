// Sending a note to the feedback server: the multipart request and the reading of its reply.
#include "VantoKit/Feedback/VantoFeedbackService.h"

#include "Platform/Formats/Json.h"
#include "VantoKit/Foundation/Localization/VantoGraphemeString.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include "VantoKit/Foundation/Network/VantoHTTPClient.h"

#include <QFutureWatcher>
#include <QMetaObject>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {

QString thankYouText(VantoLanguage language)
{
    return vantoText(u"Thank you! Your feedback has been received."_s, u"Teşekkürler! Geri bildiriminiz bize ulaştı."_s,
                     language);
}

// A member of the reply, or nothing when it is missing or of another type.
template <class Read>
auto member(const std::optional<Json::Reader> &reply, Read read) -> decltype(read(*reply))
{
    // Without a reply object there is nothing to read, and `read` must not be handed an empty
    // optional.
    if (!reply)
        return std::nullopt;
    try {
        return read(*reply);
    } catch (const Json::DecodeError &) {
        // A member of the wrong type counts as missing, so one bad value does not cost the rest of
        // the receipt.
        return std::nullopt;
    }
}

// Turns the body into a reader, or nothing when it is not JSON or its top level is not an object.
// The parse error is swallowed because resultOf() can still judge the reply by its status code.
std::optional<Json::Reader> feedbackReplyObject(const QByteArray &body)
{
    try {
        const QJsonValue value = Json::parse(body);
        if (value.isObject())
            return Json::Reader(value.toObject());
    } catch (const Json::DecodeError &) {
    }
    return std::nullopt;
}

// The status code alone decides between receipt and error; the body only supplies details. A 200
// that answers {} to a note with 2 screenshots gives the code "VANT-FB-OK", a count of 2 and the
// thank-you text in the note's language.
VantoFeedbackService::SubmitResult resultOf(const VantoHTTPResponse &reply, qint64 screenshotsSent, VantoLanguage language)
{
    const int code = reply.statusCode;
    const std::optional<Json::Reader> body = feedbackReplyObject(reply.body);
    if (code >= 200 && code <= 299) {
        return VantoFeedbackReceipt{
            .referenceCode = member(body, [](const Json::Reader &r) { return r.optionalString(u"reference_code"); })
                                 .value_or(u"VANT-FB-OK"_s),
            .attachmentsCount =
                member(body, [](const Json::Reader &r) { return r.optionalInteger(u"attachments_count"); }).value_or(screenshotsSent),
            .message = member(body, [](const Json::Reader &r) { return r.optionalString(u"message"); }).value_or(thankYouText(language)),
        };
    }
    // A missing and an empty message end alike: a 503 without one is reported as "HTTP 503".
    const QString message = member(body, [](const Json::Reader &r) { return r.optionalString(u"message"); }).value_or(QString());
    return VantoFeedbackError::serverRejected(message.isEmpty() ? u"HTTP "_s + QString::number(code) : message);
}

QList<VantoFeedbackService::Field> formFields(const VantoFeedbackSubmission &note)
{
    QString subject = note.subject.trimmed();
    // Counted after trimming: "UI" has 2 characters and gives way to the app name and the kind's
    // title, "Bug" has 3 and stays.
    if (VantoGraphemeString(subject).count() < 3)
        subject = note.appName + u" — "_s + note.kind.title(note.language);
    // A blank sender name stays in this list as an empty value; buildMultipartBody() drops such
    // fields.
    return {
        {u"type"_s, note.kind.rawValue()},
        {u"program_slug"_s, note.kind == VantoFeedbackKind::newApp ? u"new_app"_s
                                                                     : VantoFeedbackService::normalizedAppSlug(note.appName)},
        {u"program_name"_s, note.appName},
        {u"email"_s, note.email.trimmed()},
        {u"sender_name"_s, note.senderName.trimmed()},
        {u"subject"_s, subject},
        {u"message"_s, note.message.trimmed()},
        {u"app_version"_s, note.version.shortVersion},
        {u"os_info"_s, VantoFeedbackService::currentOSDescription()},
        {u"locale"_s, note.language.rawValue()},
        {u"source"_s, u"desktop_app"_s},
    };
}

} // namespace

QByteArray VantoFeedbackService::buildMultipartBody(const QString &boundary, const QList<Field> &fields,
                                                    const QList<VantoFeedbackScreenshot> &screenshots)
{
    // Each part opens with this delimiter and the end adds "--" to it: boundary "X" gives "--X"
    // before a part and "--X--" at the close.
    const QByteArray delimiter = "--" + boundary.toUtf8();
    QByteArray body;
    for (const auto &[name, value] : fields) {
        if (value.isEmpty())
            continue;
        body += delimiter + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n\r\n";
        body += value.toUtf8() + "\r\n";
    }
    for (const VantoFeedbackScreenshot &screenshot : screenshots) {
        QString safeName = screenshot.filename;
        // A quote would end the quoted filename early and a line break would start a new header
        // line, so they are taken out.
        safeName.remove(u'"').remove(u'\r').remove(u'\n');
        body += delimiter + "\r\n";
        body += "Content-Disposition: form-data; name=\"screenshots[]\"; filename=\"" + safeName.toUtf8() + "\"\r\n";
        body += "Content-Type: " + screenshot.mimeType.toUtf8() + "\r\n\r\n";
        body += screenshot.data + "\r\n";
    }
    body += delimiter + "--\r\n";
    return body;
}

void VantoFeedbackService::submit(const VantoFeedbackSubmission &submission, QObject *context, SubmitCompletion completion,
                                  std::chrono::milliseconds timeout, std::chrono::milliseconds totalTimeout)
{
    // Errors found before sending are queued as well, so `completion` never runs inside submit().
    // The inner lambda copies it and the error because it runs after this call has returned.
    const auto failLater = [&](const VantoFeedbackError &error) {
        QMetaObject::invokeMethod(context, [completion, error] { completion(error); }, Qt::QueuedConnection);
    };
    try {
        validateSubmission(submission.email, submission.message, submission.screenshots);
    } catch (const VantoFeedbackError &error) {
        failLater(error);
        return;
    }
    const std::optional<QUrl> url = submissionURL(submission.baseURL);
    if (!url) {
        failLater(VantoFeedbackError::invalidEndpoint());
        return;
    }

    // The same string goes into the Content-Type header and the body. A random UUID makes it all
    // but impossible for a part to contain it.
    const QString boundary = u"VantoFeedback-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The name ends up in a header, where a line break would split the line.
    QString agentName = submission.appName;
    agentName.remove(u'\r').remove(u'\n');
    // A redirected POST comes back as a GET whose answer would read as success: an answer
    // that points elsewhere is the server's answer, not a place to go.
    const VantoHTTPRequest request{
        .method = "POST",
        .url = *url,
        .headers = {{"Content-Type", "multipart/form-data; boundary=" + boundary.toUtf8()},
                    {"Accept", "application/json"},
                    {"User-Agent", "Tavenmoor/" + agentName.toUtf8() + " VantoKit"}},
        .body = buildMultipartBody(boundary, formFields(submission), submission.screenshots),
        .followsRedirects = false,
    };
    // Plain copies for the worker, which may still run after `submission` is gone.
    const qint64 sent = submission.screenshots.size();
    const VantoLanguage language = submission.language;
    const VantoHTTPClient::Limits limits{
        .idleTimeoutMs = int(timeout.count()), .totalTimeoutMs = int(totalTimeout.count()), .maximumBytes = maxReplyBytes};
    // The watcher goes with the context, and with it the completion.
    auto *watcher = new QFutureWatcher<SubmitResult>(context);
    // Connected before setFuture(), so a request that ends at once is not missed.
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, completion] {
        watcher->deleteLater();
        completion(watcher->result());
    });
    // Runs on a pool thread and uses only its captured copies, not the context or the watcher. A
    // transport error becomes a result here, worded in the note's language.
    watcher->setFuture(QtConcurrent::run([request, limits, sent, language]() -> SubmitResult {
        try {
            return resultOf(VantoHTTPClient(limits).send(request), sent, language);
        } catch (const VantoHTTPError &error) {
            return VantoFeedbackError::networkFailure(error.errorDescription(language));
        }
    }));
}
