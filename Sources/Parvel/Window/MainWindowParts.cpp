/*
 * Turns requests for panes, banners, the inspector and sheets into the concrete widget classes, so
 * that callers need only QWidget and QDialog. The functions keep no state: each call to a maker
 * constructs a new object, and showing it is left to the caller. Two helpers, setReportTint and
 * inspectClone, later reach into a widget made here without giving away its type.
 */
#include "Parvel/Window/MainWindowParts.h"

#include "Parvel/Inspector/CloneInspectorView.h"
#include "Parvel/Panes/CloneListPane.h"
#include "Parvel/Panes/InstalledAppsCatalogPane.h"
#include "Parvel/Panes/MainWindowBanners.h"
#include "Parvel/Panes/WorkspaceGroupsPane.h"
#include "Parvel/Settings/CloneSettingsSheetView.h"
#include "Parvel/Sheets/DeleteCloneConfirmSheet.h"
#include "Parvel/Wizard/CreateCloneWizardSheet.h"

#include <QDialog>

using namespace Qt::StringLiterals;

namespace MainWindowParts {
// The UI state is accepted but not used, so the parameter has no name.
QWidget *clonesListPane(CloneStudioViewModel &viewModel, MainCloneUIState &) { return new CloneListPane(viewModel); }

QWidget *installedAppsCatalogPane(CloneStudioViewModel &viewModel) { return new InstalledAppsCatalogPane(viewModel); }

QWidget *workspaceGroupsPane(CloneStudioViewModel &viewModel, MainCloneUIState &uiState)
{
    return new WorkspaceGroupsPane(viewModel, uiState);
}

QWidget *migrationGuidanceBanner(CloneStudioViewModel &viewModel) { return new MigrationGuidanceBanner(viewModel); }

QWidget *actionReportBanner(CloneStudioViewModel &viewModel) { return new ActionReportBanner(viewModel); }

// Set by name, so callers need not know the banner's class. The compiler does not check the name:
// it must stay the same as the one the banner reads.
void setReportTint(QWidget *banner, const QColor &tint) { banner->setProperty("tint", tint); }

QWidget *cloneInspector(CloneStudioViewModel &viewModel, const CloneInstance &clone)
{
    return new CloneInspectorView(viewModel, clone);
}

void inspectClone(QWidget *inspector, const CloneInstance &clone)
{
    // A null pointer or a widget of another class fails the cast, and the call then does nothing.
    if (auto *view = qobject_cast<CloneInspectorView *>(inspector))
        view->showClone(clone);
}

QDialog *createCloneWizardSheet(CloneStudioViewModel &viewModel, CloneKind initialKind,
                                const std::optional<QString> &preselectedAppPath, QWidget *window)
{
    // The sheet gets both the palette and the accent colour taken from it; the three sheet makers
    // use the same palette, so the sheets match.
    const VantoProductPalette palette(VantoProductPalette::deepCobalt);
    return new CreateCloneWizardSheet(viewModel, initialKind, preselectedAppPath, palette, palette.accentColor(), window);
}

QDialog *settingsSheet(CloneStudioViewModel &viewModel, QWidget *window)
{
    const VantoProductPalette palette(VantoProductPalette::deepCobalt);
    return new CloneSettingsSheetView(viewModel, palette, palette.accentColor(), window);
}

QDialog *deleteConfirmSheet(CloneStudioViewModel &viewModel, const CloneInstance &clone, QWidget *window)
{
    const VantoProductPalette palette(VantoProductPalette::deepCobalt);
    return new DeleteCloneConfirmSheet(viewModel, clone, palette, palette.accentColor(), window);
}

} // namespace MainWindowParts
