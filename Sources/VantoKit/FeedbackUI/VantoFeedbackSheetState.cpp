/*
 * Holds the feedback form's values and turns user actions into changes of them, each reported by a
 * signal. Changes go through the setters, so whoever listens hears of them. Pasted images and
 * files from disk are checked against the count and size limits, then join one screenshot list
 * that submitFeedback copies into the note. The service's answer comes back through a callback and
 * ends as either a receipt or an error text.
 */
#include "VantoKit/FeedbackUI/VantoFeedbackSheetState.h"

#include "VantoKit/Feedback/VantoFeedbackError.h"
#include "VantoKit/Feedback/VantoFeedbackService.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/State/VantoAssign.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace {

QString tooManyText() { return VantoFeedbackError::tooManyScreenshots(VantoFeedbackService::maxScreenshots).errorDescription(); }

QString tooLargeText()
{
    // Integer division gives whole mebibytes and drops any fraction: a limit of 2621440 bytes (2.5
    // MiB) would be shown as 2.
    return VantoFeedbackError::screenshotTooLarge(int(VantoFeedbackService::maxScreenshotBytes / (1024 * 1024))).errorDescription();
}

// Decodes the whole picture instead of trusting the file name or a header, so data that breaks off
// or only begins like an image can be turned down. With no format given, QImageReader works it out
// from the content. The buffer has to be open for reading first.
bool decodesAsImage(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return !QImageReader(&buffer).read().isNull();
}

QList<QUuid> idsOf(const QList<VantoFeedbackScreenshot> &screenshots)
{
    QList<QUuid> ids;
    for (const VantoFeedbackScreenshot &screenshot : screenshots)
        ids.append(screenshot.id);
    return ids;
}

} // namespace

VantoFeedbackSheetState::VantoFeedbackSheetState(const QString &appName, const VantoAppVersion &version,
                                                 VantoLanguage language, const std::optional<QString> &baseURL,
                                                 QObject *parent)
    : QObject(parent)
    , m_appName(appName)
    , m_version(version)
    , m_language(language)
    , m_baseURL(baseURL)
{
}

void VantoFeedbackSheetState::setKind(VantoFeedbackKind kind)
{
    vantoAssign(m_kind, kind, this, &VantoFeedbackSheetState::kindChanged);
}

void VantoFeedbackSheetState::setEmail(const QString &email)
{
    vantoAssign(m_email, email, this, &VantoFeedbackSheetState::emailChanged);
}

void VantoFeedbackSheetState::setSenderName(const QString &name)
{
    vantoAssign(m_senderName, name, this, &VantoFeedbackSheetState::senderNameChanged);
}

void VantoFeedbackSheetState::setSubject(const QString &subject)
{
    vantoAssign(m_subject, subject, this, &VantoFeedbackSheetState::subjectChanged);
}

void VantoFeedbackSheetState::setMessage(const QString &message)
{
    vantoAssign(m_message, message, this, &VantoFeedbackSheetState::messageChanged);
}

void VantoFeedbackSheetState::setScreenshots(const QList<VantoFeedbackScreenshot> &screenshots)
{
    // Screenshots are compared by id and order only, which spares comparing the image bytes. A
    // list with the same ids therefore counts as unchanged, and replacing an image's data needs a
    // new id to be noticed.
    if (idsOf(m_screenshots) == idsOf(screenshots))
        return;
    m_screenshots = screenshots;
    emit screenshotsChanged();
}

void VantoFeedbackSheetState::setSubmitting(bool submitting)
{
    vantoAssign(m_isSubmitting, submitting, this, &VantoFeedbackSheetState::isSubmittingChanged);
}

void VantoFeedbackSheetState::setErrorMessage(const std::optional<QString> &message)
{
    vantoAssign(m_errorMessage, message, this, &VantoFeedbackSheetState::errorMessageChanged);
}

void VantoFeedbackSheetState::setStatusHint(const std::optional<QString> &hint)
{
    vantoAssign(m_statusHint, hint, this, &VantoFeedbackSheetState::statusHintChanged);
}

void VantoFeedbackSheetState::setReceipt(const std::optional<VantoFeedbackReceipt> &receipt)
{
    vantoAssign(m_receipt, receipt, this, &VantoFeedbackSheetState::receiptChanged);
}

void VantoFeedbackSheetState::submitFeedback()
{
    // The flag is set before the service is called and cleared only in the callback, so a second
    // click in between starts nothing.
    if (m_isSubmitting)
        return;
    setErrorMessage(std::nullopt);
    setSubmitting(true);
    const VantoFeedbackSubmission note{
        .appName = m_appName,
        .version = m_version,
        .kind = m_kind,
        .email = m_email,
        .senderName = m_senderName,
        .subject = m_subject,
        .message = m_message,
        .screenshots = m_screenshots,
        .language = m_language,
        .baseURL = m_baseURL,
    };
    VantoFeedbackService::submit(note, this,
                                 [this](const VantoFeedbackService::SubmitResult &result) {
                                     // Cleared before the outcome is published, so a slot reacting
                                     // to the receipt or the error already sees the submission as
                                     // over and may start another.
                                     setSubmitting(false);
                                     if (const auto *receipt = std::get_if<VantoFeedbackReceipt>(&result))
                                         setReceipt(*receipt);
                                     else
                                         setErrorMessage(std::get<VantoFeedbackError>(result).errorDescription());
                                 });
}

void VantoFeedbackSheetState::pasteFromClipboard()
{
    setErrorMessage(std::nullopt);
    // Checked before the clipboard is read, so a full list costs no image transfer.
    if (m_screenshots.size() >= VantoFeedbackService::maxScreenshots) {
        setErrorMessage(tooManyText());
        return;
    }
    const std::optional<VantoFeedbackScreenshot> pasted = VantoFeedbackService::readScreenshotFromPasteboard();
    // An empty clipboard is reported as a hint rather than an error, and the list stays as it was.
    if (!pasted) {
        setStatusHint(vantoText(u"No image found on the clipboard right now. Take a screenshot first, then click Paste."_s,
                                u"Panoda görsel bulunamadı. Önce ekran görüntüsü alıp ardından Panodan Yapıştır'a tıklayın."_s,
                                m_language));
        return;
    }
    if (pasted->data.size() > VantoFeedbackService::maxScreenshotBytes) {
        setErrorMessage(tooLargeText());
        return;
    }
    setScreenshots(m_screenshots + QList{*pasted});
    setStatusHint(vantoText(u"Screenshot pasted from clipboard."_s, u"Panodaki ekran görüntüsü eklendi."_s, m_language));
}

void VantoFeedbackSheetState::pickScreenshotsFromDisk()
{
    setErrorMessage(std::nullopt);
    // Without a picker set, the call does no more than clear the old error.
    if (!m_filePicker)
        return;
    const QStringList paths = m_filePicker();
    if (!paths.isEmpty())
        attachFiles(paths);
}

void VantoFeedbackSheetState::attachFiles(const QStringList &paths)
{
    setErrorMessage(std::nullopt);
    // Works on a copy that is published once after the loop, so listeners get at most one
    // screenshotsChanged for the whole batch.
    QList<VantoFeedbackScreenshot> attached = m_screenshots;
    for (const QString &path : paths) {
        // Counts the ones already attached too. With 4 attached and three good files given, the
        // first makes 5, the second meets the limit and ends the loop, and the third is never
        // looked at.
        if (attached.size() >= VantoFeedbackService::maxScreenshots) {
            setErrorMessage(tooManyText());
            break;
        }
        // Only regular files: reading a pipe or a device could wait forever.
        const QFileInfo info(path);
        if (!info.isFile())
            continue;
        // The size is known before reading, so a huge file is never loaded.
        if (info.size() > VantoFeedbackService::maxScreenshotBytes) {
            // The loop goes on, so smaller files after this one are still attached. The error
            // stays visible unless a later one replaces it.
            setErrorMessage(tooLargeText());
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Asking for one byte more than the limit keeps memory bounded and still tells a file of
        // exactly the limit, which passes, from a longer one.
        const QByteArray data = file.read(VantoFeedbackService::maxScreenshotBytes + 1);
        if (data.isEmpty())
            continue;
        if (data.size() > VantoFeedbackService::maxScreenshotBytes) {    // grew since it was looked at
            setErrorMessage(tooLargeText());
            continue;
        }
        // Only a picture goes out as one: a file such as /proc/self/environ passes every
        // check above.
        if (!decodesAsImage(data))
            continue;
        // Each file gets a fresh id, so the same path given twice is attached twice and each copy
        // can be removed by itself. The MIME type follows from the file name, not from the decoded
        // content.
        attached.append({QUuid::createUuid(), info.fileName(), VantoFeedbackScreenshot::mimeTypeForFileName(info.fileName()), data});
    }
    setScreenshots(attached);
}

void VantoFeedbackSheetState::removeScreenshot(const QUuid &id)
{
    QList<VantoFeedbackScreenshot> kept = m_screenshots;
    // An unknown id removes nothing; the ids then match and setScreenshots emits no signal.
    kept.removeIf([&](const VantoFeedbackScreenshot &screenshot) { return screenshot.id == id; });
    setScreenshots(kept);
}

void VantoFeedbackSheetState::sendAnotherNote()
{
    setReceipt(std::nullopt);
    setSubject({});
    setMessage({});
    setScreenshots({});
    setErrorMessage(std::nullopt);
}

void VantoFeedbackSheetState::openInBrowser() const
{
    // Only the kind is taken from the form; the typed texts and screenshots are not passed on.
    VantoFeedbackService::openInBrowser(m_appName, m_version, m_kind, m_language, m_baseURL);
}
