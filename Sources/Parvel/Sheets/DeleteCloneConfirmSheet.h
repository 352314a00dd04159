#pragma once

#include "Parvel/ViewModel/DeleteConfirmUIState.h"
#include "ParvelCore/Model/CloneInstance.h"
#include "VantoKit/Foundation/Design/VantoProductPalette.h"

#include <QColor>
#include <QDialog>

class CloneStudioViewModel;
class QLabel;
class QWidget;
class VantoGlassButtonStyle;
class VantoRoundedImageView;
class VantoSpinner;
class VantoElidedLabel;
class VantoStyledButton;

// Asks whether to delete one clone, shows what each part of it takes on disk and deletes it
// with or without its profile data. Has the model measure the clone once as it opens and
// hands the measurement to the deletion. Closes when the model's pending clone no longer is
// this one; Cancel and Escape clear it.
class DeleteCloneConfirmSheet : public QDialog {
    Q_OBJECT
public:
    DeleteCloneConfirmSheet(CloneStudioViewModel &viewModel, CloneInstance clone, VantoProductPalette palette, QColor accent,
                            QWidget *parent = nullptr);

    const CloneInstance &clone() const { return m_clone; }
    DeleteConfirmUIState &uiState() { return m_state; }

    // Whether a deletion started from a sheet runs for that clone now.
    static bool isDeletionRunning(const QUuid &cloneID);

public slots:
    void reject() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void performDelete(bool deleteProfileData);
    void render();
    // Every text comes from render(): a new language renders the sheet again.
    void applyLanguage();
    QWidget *breakdownRow(const QString &icon, VantoElidedLabel *&title, QLabel *&detail, VantoElidedLabel *&path, QLabel *&size,
                          const QString &name);

    CloneStudioViewModel &m_viewModel;
    const CloneInstance m_clone;
    const QColor m_accent;
    DeleteConfirmUIState m_state;

    QWidget *m_ground;
    VantoRoundedImageView *m_icon;
    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_cardHeading;
    QWidget *m_calculating;
    QLabel *m_calculatingText;
    QLabel *m_totalCapsule;
    QWidget *m_details;
    VantoElidedLabel *m_shortcutTitle;
    QLabel *m_shortcutDetail;
    VantoElidedLabel *m_shortcutPath;
    QLabel *m_shortcutSize;
    VantoElidedLabel *m_profileTitle;
    QLabel *m_profileDetail;
    VantoElidedLabel *m_profilePath;
    QLabel *m_profileSize;
    QLabel *m_totalTitle;
    QLabel *m_totalSize;
    QWidget *m_warning;
    QLabel *m_warningText;
    VantoGlassButtonStyle *m_cancel;
    VantoGlassButtonStyle *m_removeShortcut;
    VantoStyledButton *m_deleteAll;
};
