#pragma once

#include "ParvelCore/Model/CloneInstance.h"

#include <QColor>
#include <QString>

#include <optional>

class CloneStudioViewModel;
class MainCloneUIState;
class QDialog;
class QWidget;

// The pieces of the main window that their own views provide: the panes and banners of the
// content column, the inspector column and the three sheets. The main window asks here for
// each one when it shows it; each function hands out a new view, which its parent owns.
namespace MainWindowParts {

// The list of the four clone sections ("clonesListPane").
QWidget *clonesListPane(CloneStudioViewModel &viewModel, MainCloneUIState &uiState);
// The catalogue of installed applications ("installedAppsCatalogPane"); the main window puts
// it in a scroll view.
QWidget *installedAppsCatalogPane(CloneStudioViewModel &viewModel);
// The workspace groups with the new-group form ("workspaceGroupsPane"), in a scroll view too.
QWidget *workspaceGroupsPane(CloneStudioViewModel &viewModel, MainCloneUIState &uiState);
// The content of the migration banner ("protectedDataMigrationBanner"), which the main window
// draws on a glass card while clones keep their data in the protected folder.
QWidget *migrationGuidanceBanner(CloneStudioViewModel &viewModel);
// The content of the report banner ("actionReportBanner"), on a glass card while a report is
// on show. The main window sets its tint (the "tint" property) from the report's outcome.
QWidget *actionReportBanner(CloneStudioViewModel &viewModel);
void setReportTint(QWidget *banner, const QColor &tint);
// The inspector ("cloneInspectorView"), 344 px wide, showing `clone`; made once and handed
// every clone selected after with inspectClone.
QWidget *cloneInspector(CloneStudioViewModel &viewModel, const CloneInstance &clone);
void inspectClone(QWidget *inspector, const CloneInstance &clone);

// Sheets, shown window-modal over `window`; the main window closes them when their view-model
// property says so and sets that property when they are closed.
QDialog *createCloneWizardSheet(CloneStudioViewModel &viewModel, CloneKind initialKind,
                                const std::optional<QString> &preselectedAppPath, QWidget *window);
QDialog *settingsSheet(CloneStudioViewModel &viewModel, QWidget *window);
QDialog *deleteConfirmSheet(CloneStudioViewModel &viewModel, const CloneInstance &clone, QWidget *window);

} // namespace MainWindowParts
