/*
 * Builds the main window's panes, banners and sheets behind free functions that return plain
 * QWidget or QDialog pointers, so a caller need not know the concrete view classes. Apart from the
 * tint setter, a call makes a new object and hands it over; nothing is cached here. Panes, banners
 * and the inspector are made without a parent, so the caller has to put them in a layout or under
 * a parent, while the sheets are given their window.
 */
#include "Parvel/Shell/MainWindowParts.h"

#include "Parvel/Inspector/CloneInspectorView.h"
#include "Parvel/Inspector/CloneSettingsSheetView.h"
#include "Parvel/Inspector/DeleteCloneConfirmSheet.h"
#include "Parvel/Shell/CloneListPane.h"
#include "Parvel/Shell/InstalledAppsCatalogPane.h"
#include "Parvel/Shell/MainWindowBanners.h"
#include "Parvel/Shell/ShellWidgets.h"
#include "Parvel/Shell/WorkspaceGroupsPane.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace MainWindowParts {
namespace {

// A named, empty stand-in for a view still to be built.
QWidget *placeholder(const QString &objectName, QWidget *parent = nullptr)
{
    QLabel *label = ShellWidgets::label(objectName, 12, QFont::Normal, VantoGlassTokens::textMuted(), parent);
    label->setText(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(40);
    return label;
}

QDialog *sheetPlaceholder(const QString &objectName, QWidget *window)
{
    auto *sheet = new QDialog(window);
    sheet->setObjectName(objectName);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->resize(640, 480);
    auto *layout = new QVBoxLayout(sheet);
    layout->addWidget(placeholder(objectName + u"Content"_s));
    return sheet;
}

} // namespace

QWidget *clonesListPane(CloneStudioViewModel &viewModel, MainCloneUIState &) { return new CloneListPane(viewModel); }

QWidget *installedAppsCatalogPane(CloneStudioViewModel &viewModel) { return new InstalledAppsCatalogPane(viewModel); }

QWidget *workspaceGroupsPane(CloneStudioViewModel &viewModel, MainCloneUIState &uiState)
{
    return new WorkspaceGroupsPane(viewModel, uiState);
}

QWidget *migrationGuidanceBanner(CloneStudioViewModel &viewModel) { return new MigrationGuidanceBanner(viewModel); }

QWidget *actionReportBanner(CloneStudioViewModel &viewModel) { return new ActionReportBanner(viewModel); }

// Goes through Qt's property system, so a caller with a plain QWidget pointer needs no cast. Qt
// takes an undeclared name as a dynamic property, so a misspelled one would still compile and run.
void setReportTint(QWidget *banner, const QColor &tint) { banner->setProperty("tint", tint); }

QWidget *cloneInspector(CloneStudioViewModel &viewModel, const CloneInstance &clone)
{
    return new CloneInspectorView(viewModel, clone);
}

QDialog *createCloneWizardSheet(CloneStudioViewModel &, CloneKind, const std::optional<QString> &, QWidget *window)
{
    return sheetPlaceholder(u"createCloneWizardSheet"_s, window);
}

QDialog *settingsSheet(CloneStudioViewModel &viewModel, QWidget *window)
{
    // The accent is derived from the very palette passed beside it, so the two colour arguments
    // cannot disagree.
    const VantoProductPalette palette(VantoProductPalette::deepCobalt);
    return new CloneSettingsSheetView(viewModel, palette, palette.accentColor(), window);
}

QDialog *deleteConfirmSheet(CloneStudioViewModel &viewModel, const CloneInstance &clone, QWidget *window)
{
    const VantoProductPalette palette(VantoProductPalette::deepCobalt);
    return new DeleteCloneConfirmSheet(viewModel, clone, palette, palette.accentColor(), window);
}

} // namespace MainWindowParts
