/*
 * Stacks two banners above the pane of the selected section and keeps both in step with the view
 * model. The constructor builds the banners once, and later changes only show, hide or tint them.
 * The view model's signals lead to showBanners or showSection, which read the current state afresh
 * rather than taking it from the signal. Section panes are made on first use and stay in the
 * stack, so coming back to a section finds its pane as it was left.
 */
#include "Parvel/Window/MainContentPane.h"

#include "Parvel/Window/MainWindowParts.h"
#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "VantoKit/Chrome/VantoGlassCard.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Design/VantoProductPalette.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A banner: its content on a glass card, padded 16 at the sides and 12 on top.
QWidget *bannerCard(const QString &objectName, QWidget *content)
{
    // The box carries the padding, so hiding the box takes the padding away along with the card.
    auto *box = new QWidget;
    box->setObjectName(objectName);
    QVBoxLayout *layout = StudioWidgets::column(box, 0, {16, 12, 16, 0});
    layout->addWidget(new VantoGlassCard(12, 12, content));
    return box;
}

// Wraps a pane so that it scrolls vertically only: the pane is resized to the viewport's width,
// and what is too tall is reached with the vertical bar.
QWidget *scrolled(QWidget *pane)
{
    auto *scroll = new QScrollArea;
    // The name is taken from the pane, so the pane must be named before it comes here: "x" gives
    // "xScroll".
    scroll->setObjectName(pane->objectName() + u"Scroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    StudioWidgets::clearGround(scroll);
    // The scroll area takes ownership of the pane and switches its background filling on, so the
    // filling has to be switched off after this call, not before.
    scroll->setWidget(pane);
    // The pane lies on the window's ground.
    pane->setAutoFillBackground(false);
    return scroll;
}

} // namespace

MainContentPane::MainContentPane(CloneStudioViewModel &viewModel, MainCloneUIState &uiState, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_uiState(uiState)
{
    setObjectName(u"mainContentPane"_s);
    QVBoxLayout *column = StudioWidgets::column(this, 0);
    m_migrationBanner = bannerCard(u"migrationBannerCard"_s, MainWindowParts::migrationGuidanceBanner(m_viewModel));
    column->addWidget(m_migrationBanner);
    m_reportContent = MainWindowParts::actionReportBanner(m_viewModel);
    m_reportBanner = bannerCard(u"reportBannerCard"_s, m_reportContent);
    column->addWidget(m_reportBanner);
    m_panes = new QStackedWidget;
    m_panes->setObjectName(u"sectionPanes"_s);
    // Only the stack stretches, so it takes the height that a hidden banner gives up.
    column->addWidget(m_panes, 1);

    connect(&m_viewModel, &CloneStudioViewModel::clonesChanged, this, &MainContentPane::showBanners);
    connect(&m_viewModel, &CloneStudioViewModel::activeActionReportChanged, this, &MainContentPane::showBanners);
    connect(&m_viewModel, &CloneStudioViewModel::selectedSectionChanged, this, &MainContentPane::showSection);
    // The signals report later changes only; these two calls show the state that already holds.
    showBanners();
    showSection();
}

QColor MainContentPane::reportTint(CloneStepOutcome outcome)
{
    switch (outcome) {
    case CloneStepOutcome::running: return VantoProductPalette(VantoProductPalette::deepCobalt).accentColor();
    case CloneStepOutcome::success: return VantoGlassTokens::success();
    case CloneStepOutcome::warning: return VantoGlassTokens::warning();
    case CloneStepOutcome::failure: return VantoGlassTokens::danger();
    }
    // Reached only by a value outside the enumerators. With no default case, the compiler can
    // point out an outcome added later.
    return VantoGlassTokens::textMuted();
}

void MainContentPane::showBanners()
{
    m_migrationBanner->setVisible(m_viewModel.protectedAppSupportCloneCount() > 0);
    const std::optional<CloneActionReport> &report = m_viewModel.activeActionReport();
    // Without a report the content keeps its last tint, which is not seen because the card is
    // hidden below.
    if (report)
        MainWindowParts::setReportTint(m_reportContent, reportTint(report->outcome));
    m_reportBanner->setVisible(report.has_value());
}

void MainContentPane::showSection()
{
    // Each pane is made when its section is first shown, then kept.
    QWidget *pane = nullptr;
    // The four clone sections share one pane, so moving from allClones to webApps leaves the same
    // widget current.
    switch (m_viewModel.selectedSection()) {
    case CloneSidebarSection::allClones:
    case CloneSidebarSection::appClones:
    case CloneSidebarSection::webApps:
    case CloneSidebarSection::runningNow:
        if (!m_clonesPane)
            m_clonesPane = MainWindowParts::clonesListPane(m_viewModel, m_uiState);
        pane = m_clonesPane;
        break;
    case CloneSidebarSection::installedApps:
        if (!m_catalogPane)
            m_catalogPane = MainWindowParts::installedAppsCatalogPane(m_viewModel);
        pane = m_catalogPane;
        break;
    case CloneSidebarSection::groups:
        if (!m_groupsPane)
            m_groupsPane = scrolled(MainWindowParts::workspaceGroupsPane(m_viewModel, m_uiState));
        pane = m_groupsPane;
        break;
    }
    // indexOf gives -1 for a pane just made; a kept pane is not added again.
    if (m_panes->indexOf(pane) < 0)
        m_panes->addWidget(pane);
    m_panes->setCurrentWidget(pane);
}
