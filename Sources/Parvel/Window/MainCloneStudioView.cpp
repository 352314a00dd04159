#include "Parvel/Window/MainCloneStudioView.h"

#include "Parvel/Window/ApplicationDropTarget.h"
#include "Parvel/Window/MainContentPane.h"
#include "Parvel/Window/MainWindowHeaderBar.h"
#include "Parvel/Window/MainWindowParts.h"
#include "Parvel/Window/SidebarRail.h"
#include "Parvel/Window/ToastOverlay.h"
#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/MainCloneUIState.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "VantoKit/Chrome/VantoGroundBackground.h"
#include "VantoKit/Chrome/VantoUnifiedTitlebarLayout.h"
#include "VantoKit/FoundationUI/Localization/VantoLanguageEnvironment.h"

#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

MainCloneStudioView::MainCloneStudioView(CloneStudioViewModel &viewModel, VantoProductPalette palette, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_uiState(new MainCloneUIState(this))
    , m_palette(palette)
{
    setObjectName(u"mainCloneStudioView"_s);
    // Later children lie on top: the ground, the window's columns, the toast.
    auto *stack = new QGridLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    QWidget *ground = new VantoGroundBackground(m_palette);
    ground->setObjectName(u"groundBackground"_s);
    stack->addWidget(ground, 0, 0);

    auto *columns = new QWidget;
    columns->setObjectName(u"mainColumns"_s);
    QVBoxLayout *rows = StudioWidgets::column(columns, 0);
    auto *header = new MainWindowHeaderBar(m_viewModel);
    rows->addWidget(header);
    vantoUnifiedHeaderBar(header, 52, 16, 8, Qt::transparent);
    rows->addWidget(StudioWidgets::divider(Qt::Horizontal));
    m_mainRow = StudioWidgets::row(nullptr, 0);
    m_mainRow->addWidget(new SidebarRail(m_viewModel));
    m_mainRow->addWidget(StudioWidgets::divider(Qt::Vertical));
    auto *content = new MainContentPane(m_viewModel, *m_uiState);
    m_mainRow->addWidget(content, 1);
    m_inspectorDivider = StudioWidgets::divider(Qt::Vertical);
    m_inspectorDivider->hide();
    m_mainRow->addWidget(m_inspectorDivider);
    rows->addLayout(m_mainRow, 1);
    stack->addWidget(columns, 0, 0);

    stack->addWidget((new ApplicationDropTarget(m_viewModel, *m_uiState, this))->overlay(), 0, 0);
    stack->addWidget(new ToastOverlay(m_viewModel, content), 0, 0);

    connect(&m_viewModel, &CloneStudioViewModel::languageChanged, this, &MainCloneStudioView::applyLanguage);
    // The inspector follows the list: a clone a search or the running filter hides leaves it.
    for (auto signal : {&CloneStudioViewModel::selectedSectionChanged, &CloneStudioViewModel::selectedCloneIDChanged,
                        &CloneStudioViewModel::clonesChanged, &CloneStudioViewModel::searchQueryChanged,
                        &CloneStudioViewModel::runtimeStatusesChanged})
        connect(&m_viewModel, signal, this, &MainCloneStudioView::updateInspector);
    connect(&m_viewModel, &CloneStudioViewModel::showCreateWizardChanged, this, &MainCloneStudioView::updateWizardSheet);
    connect(&m_viewModel, &CloneStudioViewModel::showSettingsSheetChanged, this, &MainCloneStudioView::updateSettingsSheet);
    connect(&m_viewModel, &CloneStudioViewModel::pendingDeleteCloneChanged, this, &MainCloneStudioView::updateDeleteSheet);
    applyLanguage();
    updateInspector();
    updateWizardSheet();
    updateSettingsSheet();
    updateDeleteSheet();
}

MainCloneStudioView::~MainCloneStudioView()
{
    // Closing a sheet now must not write to the view model any more.
    for (QPointer<QDialog> *sheet : {&m_wizardSheet, &m_settingsSheet, &m_deleteSheet}) {
        QPointer<QDialog> dialog = *sheet;
        *sheet = nullptr;
        delete dialog;
    }
}

bool MainCloneStudioView::showsInspector(const CloneStudioViewModel &viewModel)
{
    switch (viewModel.selectedSection()) {
    case CloneSidebarSection::allClones:
    case CloneSidebarSection::appClones:
    case CloneSidebarSection::webApps:
    case CloneSidebarSection::runningNow:
        return viewModel.selectedClone().has_value();
    case CloneSidebarSection::groups:
    case CloneSidebarSection::installedApps:
        return false;
    }
    return false;
}

void MainCloneStudioView::applyLanguage()
{
    vantoLocaleEnvironment(this, m_viewModel.language());
    vantoContentLayoutDirection(this, m_viewModel.language());
    applyWindowDirection();
}

void MainCloneStudioView::applyWindowDirection()
{
    if (auto *main = qobject_cast<QMainWindow *>(window()))
        main->setLayoutDirection(m_viewModel.language().layoutDirection());
}

void MainCloneStudioView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The menu bar is put on the window as it is first shown, after its children are: the
    // direction is set once the window's own show has run.
    QMetaObject::invokeMethod(this, &MainCloneStudioView::applyWindowDirection, Qt::QueuedConnection);
}

void MainCloneStudioView::updateInspector()
{
    const std::optional<CloneInstance> clone = showsInspector(m_viewModel) ? m_viewModel.selectedClone() : std::nullopt;
    const QUuid id = clone ? clone->id : QUuid();
    if (id == m_inspectedCloneID && (!clone || m_inspector))
        return;
    m_inspectedCloneID = id;
    m_inspectorDivider->setVisible(clone.has_value());
    // One inspector, made at the first selection and kept: building its controls again for
    // every clone selected held up the window each time. Shown again, even for the same
    // clone, it starts over, as a new one did.
    if (!clone) {
        if (m_inspector)
            m_inspector->hide();
        return;
    }
    if (m_inspector) {
        MainWindowParts::inspectClone(m_inspector, *clone);
        m_inspector->show();
        return;
    }
    m_inspector = MainWindowParts::cloneInspector(m_viewModel, *clone);
    m_inspector->setFixedWidth(inspectorWidth);
    m_mainRow->addWidget(m_inspector);
    m_inspector->show();
}

void MainCloneStudioView::present(QPointer<QDialog> &slot, QDialog *sheet, const QString &role, std::function<void()> onClosed)
{
    slot = sheet;
    // A sheet is part of its window: no title bar of its own, placed on the window (below the
    // header, centred) and kept there when the window moves.
    sheet->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    sheet->setWindowRole(role);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, [&slot, sheet = QPointer<QDialog>(sheet), onClosed = std::move(onClosed)] {
        // Only the sheet on show ends its request; one replaced or dismissed here does not.
        if (slot != sheet)
            return;
        slot = nullptr;
        onClosed();
    });
    // A window of its own does not inherit the view's reading direction.
    sheet->setLayoutDirection(layoutDirection());
    // As tall as its wrapped lines are at its width.
    sheet->ensurePolished();
    sheet->adjustSize();
    placeSheet(sheet);
    sheet->open();
    placeSheet(sheet);
}

void MainCloneStudioView::placeSheet(QDialog *sheet)
{
    QWidget *owner = window();
    if (sheet == owner)
        return;
    if (m_watchedWindow != owner) {
        m_watchedWindow = owner;
        owner->installEventFilter(this);
    }
    const QRect area(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    const QSize size = sheet->size().expandedTo(sheet->minimumSize());
    const int top = area.height() - size.height() >= sheetTop ? sheetTop : qMax(0, area.height() - size.height());
    sheet->move(area.left() + (area.width() - size.width()) / 2, area.top() + top);
}

bool MainCloneStudioView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
        for (const QPointer<QDialog> &sheet : {m_wizardSheet, m_settingsSheet, m_deleteSheet})
            if (sheet && sheet->isVisible())
                placeSheet(sheet);
    return QWidget::eventFilter(watched, event);
}

void MainCloneStudioView::dismiss(QPointer<QDialog> &slot)
{
    QPointer<QDialog> sheet = slot;
    slot = nullptr;
    if (sheet)
        sheet->close();
}

void MainCloneStudioView::updateWizardSheet()
{
    if (!m_viewModel.showCreateWizard()) {
        dismiss(m_wizardSheet);
    } else if (!m_wizardSheet) {
        present(m_wizardSheet,
                MainWindowParts::createCloneWizardSheet(m_viewModel, m_viewModel.wizardInitialKind(),
                                                        m_viewModel.wizardPreselectedAppPath(), window()),
                u"createCloneWizardSheet"_s, [this] { m_viewModel.setShowCreateWizard(false); });
    }
}

void MainCloneStudioView::updateSettingsSheet()
{
    if (!m_viewModel.showSettingsSheet()) {
        dismiss(m_settingsSheet);
    } else if (!m_settingsSheet) {
        present(m_settingsSheet, MainWindowParts::settingsSheet(m_viewModel, window()), u"cloneSettingsSheet"_s,
                [this] { m_viewModel.setShowSettingsSheet(false); });
    }
}

void MainCloneStudioView::updateDeleteSheet()
{
    const std::optional<CloneInstance> &clone = m_viewModel.pendingDeleteClone();
    // The sheet belongs to one clone: another clone gets a new sheet.
    if (m_deleteSheet && (!clone || clone->id != m_deleteSheetCloneID))
        dismiss(m_deleteSheet);
    if (!clone || m_deleteSheet)
        return;
    m_deleteSheetCloneID = clone->id;
    present(m_deleteSheet, MainWindowParts::deleteConfirmSheet(m_viewModel, *clone, window()), u"deleteCloneConfirmSheet"_s,
            [this] { m_viewModel.setPendingDeleteClone(std::nullopt); });
}
