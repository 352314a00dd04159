// The feedback submission: the multipart body, a real submission, and the feedback sheet.
#include "ProbeCommands.h"

#include "VantoKit/FeedbackUI/VantoFeedbackSheet.h"
#include "VantoKit/Feedback/VantoFeedbackService.h"

#include <QClipboard>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstdio>

namespace ProbeCommands {
using namespace Qt::StringLiterals;

namespace {

// Builds a multipart body from the arguments without sending it. The boundary comes from the
// caller, so the expected bytes can be written down in a test.
int multipart(const QStringList &arguments)
{
    QList<VantoFeedbackService::Field> fields;
    // Fields go in as they appear on the command line, and a repeated name is kept as a separate
    // field.
    for (const QString &field : options(arguments, u"--field"_s)) {
        const qsizetype equals = field.indexOf(u'=');
        if (equals < 0) {
            fail(u"a field is NAME=VALUE: "_s + field);
            return 2;
        }
        // Only the first equals sign separates, so "note=a=b" becomes the name "note" with the
        // value "a=b".
        fields.append({field.left(equals), field.mid(equals + 1)});
    }
    QList<VantoFeedbackScreenshot> screenshots;
    for (const QString &shot : options(arguments, u"--shot"_s)) {
        const qsizetype first = shot.indexOf(u':');
        // Only the first two colons separate, so the data may contain more. In
        // "a.png:image/png:x:y" they stand at 5 and 15, the type is the 9 characters from 6, and
        // the data is "x:y".
        const qsizetype second = first < 0 ? -1 : shot.indexOf(u':', first + 1);
        if (second < 0) {
            fail(u"a shot is FILENAME:MIME:DATA: "_s + shot);
            return 2;
        }
        screenshots.append({QUuid::createUuid(), shot.left(first), shot.mid(first + 1, second - first - 1),
                            shot.mid(second + 1).toUtf8()});
    }
    const QByteArray body = VantoFeedbackService::buildMultipartBody(option(arguments, u"--boundary"_s), fields, screenshots);
    // Written raw instead of through print, which would add a newline and stop at the first zero
    // byte.
    std::fwrite(body.constData(), 1, size_t(body.size()), stdout);
    std::fflush(stdout);
    return 0;
}

// Sends one submission and waits for its result. Bad arguments return 2 before anything is sent, a
// receipt returns 0 and an error from the service returns 1.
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
    // Every file is read into memory before the submission starts, so an unreadable path ends the
    // command with nothing sent.
    for (const QString &path : options(arguments, u"--shot"_s)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            fail(u"cannot read "_s + path);
            return 2;
        }
        const QString name = QFileInfo(path).fileName();
        // The type is derived from the file name alone; the bytes are passed on as they are.
        note.screenshots.append({QUuid::createUuid(), name, VantoFeedbackScreenshot::mimeTypeForFileName(name), file.readAll()});
    }

    // The loop keeps this function waiting until the callback quits it. The callback holds the
    // loop and the status by reference, and both stay alive because exec returns only after that.
    // It has to arrive while the loop runs, since quitting a loop that has not started has no
    // effect.
    QEventLoop loop;
    // Starts as failure, so only a receipt has to change it.
    int status = 1;
    VantoFeedbackService::submit(note, &loop, [&](const VantoFeedbackService::SubmitResult &result) {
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

// Puts a file on the clipboard as a screenshot tool would: PNG and TIFF as their bytes,
// any other image as an image.
bool putOnClipboard(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(u"cannot read "_s + path);
        return false;
    }
    const QByteArray bytes = file.readAll();
    // The suffix alone picks the form, and lower case makes "SHOT.PNG" count as PNG.
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == u"png"_s || extension == u"tif"_s || extension == u"tiff"_s) {
        auto *contents = new QMimeData;
        contents->setData(extension == u"png"_s ? u"image/png"_s : u"image/tiff"_s, bytes);
        // The clipboard takes ownership of the mime data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(contents);
    } else {
        // Here the file is decoded first, so the clipboard holds pixels and not the file's own
        // bytes.
        QGuiApplication::clipboard()->setImage(QImage::fromData(bytes));
    }
    return true;
}

// Builds the feedback sheet and plays the attachment options on its state before the sheet is
// shown. The printed list therefore reflects what the state accepted, not what was asked for.
ShownView feedbackSheet(const QStringList &arguments)
{
    const auto language = VantoLanguage::fromRawValue(option(arguments, u"--lang"_s, u"en"_s));
    if (!language) {
        fail(u"unknown language"_s);
        return {};
    }
    // Without --with-close the sheet gets an empty handler, which it can tell from the handler
    // that is set but does nothing.
    auto *sheet = new VantoFeedbackSheet(option(arguments, u"--app"_s, u"Parvel"_s), {u"1.0.0"_s, u"100"_s},
                                         VantoProductPalette::deepCobalt, *language, std::nullopt,
                                         flag(arguments, u"--with-close"_s) ? VantoFeedbackSheet::OnClose([] {})
                                                                            : VantoFeedbackSheet::OnClose());
    sheet->resize(640, 760);
    VantoFeedbackSheetState &state = sheet->uiState();
    // The chooses and pastes in the order given.
    for (qsizetype at = 0; at < arguments.size(); ++at) {
        const QString &word = arguments.at(at);
        if (word == u"--choose"_s && at + 1 < arguments.size()) {
            // Moving the index onto the value here keeps the loop from reading that value as an
            // option. An option that is the last word has no value and is passed over.
            const QStringList files = arguments.at(++at).split(u',', Qt::SkipEmptyParts);
            // The picker has to be replaced before the pick, so that the pick returns these files
            // and opens no dialog. The list is captured by value because it goes out of scope at
            // the end of this branch.
            state.setFilePicker([files] { return files; });
            state.pickScreenshotsFromDisk();
        } else if (word == u"--paste"_s && at + 1 < arguments.size()) {
            if (!putOnClipboard(arguments.at(++at))) {
                // The sheet has not been handed to show yet, so this early return has to delete
                // it.
                delete sheet;
                return {};
            }
            state.pasteFromClipboard();
        } else if (word == u"--paste-none"_s) {
            // Emptying the clipboard first makes the paste meet nothing, whatever an earlier
            // --paste left there.
            QGuiApplication::clipboard()->clear();
            state.pasteFromClipboard();
        }
    }
    // The state is captured by reference and belongs to the sheet. That holds because show calls
    // this while it still owns the widget.
    return {sheet, [&state] {
                for (const VantoFeedbackScreenshot &screenshot : state.screenshots())
                    print(u"screenshot: %1 %2 %3"_s.arg(screenshot.filename, screenshot.mimeType).arg(screenshot.data.size()));
            }};
}

// The first two commands need no GUI. The sheet is a view, run through show, which also gives it
// the GUI application that the clipboard requires.
const bool feedbackSheetCommandsRegistered = [] {
    add(u"multipart"_s, Needs::Core,
        u"multipart --boundary B [--field NAME=VALUE]... [--shot FILENAME:MIME:DATA]...   the feedback body's bytes"_s,
        multipart);
    add(u"submit"_s, Needs::Core,
        u"submit --base URL --app A --version V --kind RAW --email E [--sender S] [--subject T] --message M --lang L "
        u"[--shot FILE]...   \"receipt: CODE|COUNT|MESSAGE\" or \"error: DESCRIPTION\""_s,
        submit);
    addView(u"feedback-sheet"_s,
            u"feedback-sheet [--app A] [--lang L] [--with-close] [--choose F1,F2,...]... [--paste FILE | --paste-none]   "
            u"(prints \"screenshot: FILENAME MIME BYTES\" per attachment)"_s,
            feedbackSheet);
    return true;
}();

} // namespace

} // namespace ProbeCommands
