#pragma once

#include "VantoKit/FeedbackUI/VantoFeedbackSheetState.h"
#include "VantoKit/Foundation/Design/VantoProductPalette.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"
#include "VantoKit/Foundation/Versions/VantoAppVersion.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class VantoGlassCard;
class VantoProminentButton;

// The kit's in-application feedback form: the kind, the sender's address and name, a title,
// the details and up to five screenshots, sent straight to the maker's feedback server; the
// server's receipt then takes the form's place. Every label is in `language`; the sheet is
// mirrored for right-to-left languages. It builds its widgets and binds them to its state.
class VantoFeedbackSheet : public QWidget {
    Q_OBJECT
public:
    using OnClose = std::function<void()>;

    // Without `onClose` the sheet has no close button, no Escape shortcut and no "Done".
    VantoFeedbackSheet(const QString &appName, const VantoAppVersion &version, VantoProductPalette palette,
                       VantoLanguage language, const std::optional<QString> &baseURL = std::nullopt,
                       OnClose onClose = {}, QWidget *parent = nullptr);

    VantoFeedbackSheetState &uiState() { return *m_state; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildComposer();
    QWidget *buildKindCard();
    QWidget *buildFieldsCard();
    QWidget *buildScreenshotsCard();
    QWidget *buildErrorRow();
    QWidget *buildActionRow();
    QWidget *buildReceiptCard();
    void bind();

    void showKind();
    void showScreenshots();
    void showError();
    void showHint();
    void showSubmitting();
    void showReceipt();

    QString text(const QString &english, const QString &turkish) const;

    VantoFeedbackSheetState *m_state;
    const VantoProductPalette m_palette;
    const OnClose m_onClose;

    QWidget *m_ground = nullptr;
    QWidget *m_composer = nullptr;
    QWidget *m_receiptCard = nullptr;
    QList<QAbstractButton *> m_kindChips;
    QLineEdit *m_emailField = nullptr;
    QLineEdit *m_nameField = nullptr;
    QLineEdit *m_subjectField = nullptr;
    QPlainTextEdit *m_detailsEditor = nullptr;
    QLabel *m_hint = nullptr;
    QWidget *m_strip = nullptr;
    QBoxLayout *m_tiles = nullptr;
    QWidget *m_errorRow = nullptr;
    QLabel *m_errorText = nullptr;
    VantoProminentButton *m_sendButton = nullptr;
    QLabel *m_receiptMessage = nullptr;
    QLabel *m_receiptReference = nullptr;
    QLabel *m_receiptCount = nullptr;
};
