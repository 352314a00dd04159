#pragma once

#include "VantoKit/Foundation/Design/VantoProductPalette.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

class CloneStudioViewModel;
class MainCloneUIState;
class QDialog;
class QHBoxLayout;

// The studio window's whole content: the palette's ground; the header strip over the sidebar,
// the content column and, for a selected clone of a clone section, the inspector column; the
// toast over everything. It also presents the three sheets whenever the view model asks for
// them, and follows the view model's language (texts, locale, layout direction).
class MainCloneStudioView : public QWidget {
    Q_OBJECT
public:
    static constexpr int inspectorWidth = 344;
    // Sheets hang this far below the window's top edge: under the header strip.
    static constexpr int sheetTop = 52;

    MainCloneStudioView(CloneStudioViewModel &viewModel, VantoProductPalette palette, QWidget *parent = nullptr);
    ~MainCloneStudioView() override;

    MainCloneUIState &uiState() const { return *m_uiState; }
    // The inspector column is shown for a selected clone in the four clone sections.
    static bool showsInspector(const CloneStudioViewModel &viewModel);

private:
    void applyLanguage();
    // The window's menu bar and its window buttons start from the edge the language reads from.
    void applyWindowDirection();
    void updateInspector();
    void updateWizardSheet();
    void updateSettingsSheet();
    void updateDeleteSheet();
    // Shows a sheet made for the current request, closes it when the request ends and ends the
    // request when the sheet is closed.
    void present(QPointer<QDialog> &slot, QDialog *sheet, const QString &role, std::function<void()> onClosed);
    static void dismiss(QPointer<QDialog> &slot);
    void placeSheet(QDialog *sheet);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:

    CloneStudioViewModel &m_viewModel;
    MainCloneUIState *m_uiState;
    VantoProductPalette m_palette;
    QHBoxLayout *m_mainRow = nullptr;
    QWidget *m_inspectorDivider = nullptr;
    QPointer<QWidget> m_inspector;
    QUuid m_inspectedCloneID;
    QPointer<QDialog> m_wizardSheet;
    QPointer<QDialog> m_settingsSheet;
    QPointer<QDialog> m_deleteSheet;
    QUuid m_deleteSheetCloneID;
    QPointer<QWidget> m_watchedWindow;
};
