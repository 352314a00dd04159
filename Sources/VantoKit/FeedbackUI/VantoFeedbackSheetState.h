#pragma once

#include "VantoKit/Feedback/VantoFeedbackKind.h"
#include "VantoKit/Feedback/VantoFeedbackReceipt.h"
#include "VantoKit/Feedback/VantoFeedbackScreenshot.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"
#include "VantoKit/Foundation/Versions/VantoAppVersion.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the feedback sheet shows and does: the note being written, its screenshots, the
// submission under way, the error and hint lines, and the server's receipt. The texts are
// kept as typed; the feedback service checks and trims them when the note is sent.
class VantoFeedbackSheetState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString senderName READ senderName WRITE setSenderName NOTIFY senderNameChanged)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY subjectChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY isSubmittingChanged)
    Q_PROPERTY(VantoFeedbackKind kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QList<VantoFeedbackScreenshot> screenshots READ screenshots NOTIFY screenshotsChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(std::optional<QString> statusHint READ statusHint NOTIFY statusHintChanged)
    Q_PROPERTY(std::optional<VantoFeedbackReceipt> receipt READ receipt NOTIFY receiptChanged)
public:
    // The chosen files, in order; none when the user cancelled.
    using FilePicker = std::function<QStringList()>;

    VantoFeedbackSheetState(const QString &appName, const VantoAppVersion &version, VantoLanguage language,
                            const std::optional<QString> &baseURL, QObject *parent = nullptr);

    QString appName() const { return m_appName; }
    VantoAppVersion version() const { return m_version; }
    VantoLanguage language() const { return m_language; }
    std::optional<QString> baseURL() const { return m_baseURL; }

    VantoFeedbackKind kind() const { return m_kind; }
    void setKind(VantoFeedbackKind kind);
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString senderName() const { return m_senderName; }
    void setSenderName(const QString &name);
    QString subject() const { return m_subject; }
    void setSubject(const QString &subject);
    QString message() const { return m_message; }
    void setMessage(const QString &message);
    QList<VantoFeedbackScreenshot> screenshots() const { return m_screenshots; }
    bool isSubmitting() const { return m_isSubmitting; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    std::optional<QString> statusHint() const { return m_statusHint; }
    std::optional<VantoFeedbackReceipt> receipt() const { return m_receipt; }

    // Sends the note as it stands now; later edits do not reach it. The outcome becomes the
    // receipt or the error line. Ignored while a submission runs.
    void submitFeedback();
    // Attaches the clipboard's image, unless 5 are attached already.
    void pasteFromClipboard();
    // Asks the file picker for images and attaches them.
    void pickScreenshotsFromDisk();
    // Attaches image files in order until 5 are attached; a file over the size limit is
    // skipped with an error before it is read, one that cannot be read or is empty silently.
    void attachFiles(const QStringList &paths);
    void removeScreenshot(const QUuid &id);
    // Back to the form after a receipt, keeping the kind, e-mail address and name.
    void sendAnotherNote();
    // The feedback page in the browser, for the kind chosen now.
    void openInBrowser() const;

    void setFilePicker(FilePicker picker) { m_filePicker = std::move(picker); }

signals:
    void kindChanged();
    void emailChanged(const QString &email);
    void senderNameChanged(const QString &name);
    void subjectChanged(const QString &subject);
    void messageChanged(const QString &message);
    void screenshotsChanged();
    void isSubmittingChanged(bool submitting);
    void errorMessageChanged();
    void statusHintChanged();
    void receiptChanged();

private:
    void setScreenshots(const QList<VantoFeedbackScreenshot> &screenshots);
    void setSubmitting(bool submitting);
    void setErrorMessage(const std::optional<QString> &message);
    void setStatusHint(const std::optional<QString> &hint);
    void setReceipt(const std::optional<VantoFeedbackReceipt> &receipt);

    const QString m_appName;
    const VantoAppVersion m_version;
    const VantoLanguage m_language;
    const std::optional<QString> m_baseURL;

    VantoFeedbackKind m_kind = VantoFeedbackKind::feature;
    QString m_email;
    QString m_senderName;
    QString m_subject;
    QString m_message;
    QList<VantoFeedbackScreenshot> m_screenshots;
    bool m_isSubmitting = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_statusHint;
    std::optional<VantoFeedbackReceipt> m_receipt;
    FilePicker m_filePicker;
};
