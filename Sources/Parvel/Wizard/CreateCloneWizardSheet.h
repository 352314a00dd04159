#pragma once

#include "Parvel/ViewModel/Wizard/CreateWizardUIState.h"
#include "VantoKit/Foundation/Design/VantoProductPalette.h"

#include <QColor>
#include <QDialog>

#include <optional>

class CloneStudioViewModel;
class VantoElidedLabel;
class QAbstractButton;
class QLabel;
class QScrollArea;
class QWidget;
class VantoGlassButtonStyle;
class VantoStyledButton;

// The sheet in which a batch of 1 to 10 clones of one application or web site is made: the
// header with the kind switch, the step ribbon, the page of the current step with the error
// line, and the footer. Its state lives as long as the sheet; every way of closing it goes
// through the model's showCreateWizard, and the sheet closes when that turns false.
class CreateCloneWizardSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 780;
    static constexpr int sheetHeight = 690;

    CreateCloneWizardSheet(CloneStudioViewModel &viewModel, CloneKind initialKind,
                           const std::optional<QString> &preselectedAppPath, VantoProductPalette palette, QColor accent,
                           QWidget *parent = nullptr);

    CreateWizardUIState &uiState() { return *m_state; }
    CloneStudioViewModel &viewModel() { return m_viewModel; }
    const QColor &accent() const { return m_accent; }

    // The Create button: validates, then hands the requests to the model.
    void submitCreation();
    // Any application bundle through a panel; one that cannot be inspected changes nothing.
    void browseAppForWizard();
    // A data folder of its own for copy `index`; the shared root is created first.
    void chooseDataFolder(int index, const QString &suggestedName);
    // The shared data storage path.
    void chooseSharedDataRoot();
    // The site's icon for every copy, fetched on a worker; one fetch at a time.
    void fetchFavicon();

public slots:
    void reject() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    // Texts are chosen as the views are built: a new language builds them again.
    void applyLanguage();
    QWidget *header();
    QWidget *stepRibbon();
    QWidget *footer();
    QWidget *errorLine();
    // Shows the page, pills, footer buttons and error line the state asks for.
    void sync();
    // A refused or accepted folder choice: the refusal shown, or the path kept with its bookmark.
    bool acceptFolder(const QString &path);

    CloneStudioViewModel &m_viewModel;
    VantoProductPalette m_palette;
    QColor m_accent;
    CreateWizardUIState *m_state;

    QWidget *m_ground = nullptr;
    QWidget *m_content = nullptr;
    QList<QWidget *> m_pages;
    QList<QAbstractButton *> m_pills;
    QWidget *m_errorLine = nullptr;
    QLabel *m_errorText = nullptr;
    QScrollArea *m_pageArea = nullptr;
    VantoGlassButtonStyle *m_leftButton = nullptr;
    VantoGlassButtonStyle *m_nextButton = nullptr;
    VantoStyledButton *m_createButton = nullptr;
    VantoElidedLabel *m_shortcutsLine = nullptr;
};
