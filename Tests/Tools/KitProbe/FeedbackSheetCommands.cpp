// The feedback submission: the multipart body, a real submission, and the feedback sheet.
#include "ProbeCommands.h"

#include "VantoKit/Feedback/VantoFeedbackService.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>

#include <cstdio>

using namespace ProbeCommands;
using namespace Qt::StringLiterals;

namespace {

int multipart(const QStringList &arguments)
{
    QList<VantoFeedbackService::Field> fields;
    for (const QString &field : options(arguments, u"--field"_s)) {
        const qsizetype equals = field.indexOf(u'=');
        if (equals < 0) {
            fail(u"a field is NAME=VALUE: "_s + field);
            return 2;
        }
        fields.append({field.left(equals), field.mid(equals + 1)});
    }
    QList<VantoFeedbackScreenshot> screenshots;
    for (const QString &shot : options(arguments, u"--shot"_s)) {
        const qsizetype first = shot.indexOf(u':');
        const qsizetype second = first < 0 ? -1 : shot.indexOf(u':', first + 1);
        if (second < 0) {
            fail(u"a shot is FILENAME:MIME:DATA: "_s + shot);
            return 2;
        }
        screenshots.append({QUuid::createUuid(), shot.left(first), shot.mid(first + 1, second - first - 1),
                            shot.mid(second + 1).toUtf8()});
    }
    const QByteArray body = VantoFeedbackService::buildMultipartBody(option(arguments, u"--boundary"_s), fields, screenshots);
    std::fwrite(body.constData(), 1, size_t(body.size()), stdout);
    std::fflush(stdout);
    return 0;
}

int submit(const QStringList &arguments)
{
    const auto kind = VantoFeedbackKind::fromRawValue(option(arguments, u"--kind"_s));
    const auto language = VantoLanguage::fromRawValue(option(arguments, u"--lang"_s));
    if (!kind || !language) {
        fail(kind ? u"unknown language"_s : u"unknown feedback kind"_s);
        return 2;
    }
    VantoFeedbackSubmission note{
        .appName = option(arguments, u"--app"_s),
        .version = {option(arguments, u"--version"_s), {}},
        .kind = *kind,
        .email = option(arguments, u"--email"_s),
        .senderName = option(arguments, u"--sender"_s),
        .subject = option(arguments, u"--subject"_s),
        .message = option(arguments, u"--message"_s),
        .screenshots = {},
        .language = *language,
        .baseURL = arguments.contains(u"--base"_s) ? std::optional(option(arguments, u"--base"_s)) : std::nullopt,
    };
    for (const QString &path : options(arguments, u"--shot"_s)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            fail(u"cannot read "_s + path);
            return 2;
        }
        const QString name = QFileInfo(path).fileName();
        note.screenshots.append({QUuid::createUuid(), name, VantoFeedbackScreenshot::mimeTypeForFileName(name), file.readAll()});
    }

    QNetworkAccessManager session;
    QEventLoop loop;
    int status = 1;
    VantoFeedbackService::submit(note, session, &loop, [&](const VantoFeedbackService::SubmitResult &result) {
        if (const auto *receipt = std::get_if<VantoFeedbackReceipt>(&result)) {
            print(u"receipt: %1|%2|%3"_s.arg(receipt->referenceCode).arg(receipt->attachmentsCount).arg(receipt->message));
            status = 0;
        } else {
            print(u"error: "_s + std::get<VantoFeedbackError>(result).errorDescription());
        }
        loop.quit();
    });
    loop.exec();
    return status;
}

const bool registered = [] {
    add(u"multipart"_s, Needs::Core,
        u"multipart --boundary B [--field NAME=VALUE]... [--shot FILENAME:MIME:DATA]...   the feedback body's bytes"_s,
        multipart);
    add(u"submit"_s, Needs::Core,
        u"submit --base URL --app A --version V --kind RAW --email E [--sender S] [--subject T] --message M --lang L "
        u"[--shot FILE]...   \"receipt: CODE|COUNT|MESSAGE\" or \"error: DESCRIPTION\""_s,
        submit);
    return true;
}();

} // namespace
