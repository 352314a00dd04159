/*
 * Sets up a main window's unified titlebar and measures where its buttons ended up. The
 * configuring function can run repeatedly: it looks for the frameless flag, the named toolbar and
 * the sink before adding them. Whether the kit toolbar exists afterwards decides the height of the
 * button band. Measuring changes nothing and reduces the visible buttons to a reach, a bottom and
 * a centre, from which the metrics are calculated.
 */
#include "VantoKit/Chrome/VantoUnifiedTitlebar.h"

#include "VantoKit/Chrome/VantoFramelessWindowFrame.h"
#include "VantoKit/Chrome/VantoInitialFocusSink.h"
#include "VantoKit/Chrome/VantoWindowButtons.h"

#include <QAbstractButton>
#include <QAction>
#include <QMainWindow>
#include <QToolBar>

#include <algorithm>

namespace {

constexpr double barelyTitledBand = 28;   // the buttons' band without the kit toolbar

} // namespace

void vantoConfigureUnifiedTitlebar(QMainWindow *window, VantoUnifiedTitlebarMode mode)
{
    if (!window)
        return;
    if (!window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        // Read before the flag changes, because a window that was hidden must stay hidden.
        const bool wasVisible = window->isVisible();
        window->setWindowFlag(Qt::FramelessWindowHint);
        if (wasVisible)
            window->show();   // changing the flags hides a shown window
    }

    auto *kitToolbar = window->findChild<QToolBar *>(vantoUnifiedTitlebarToolbarIdentifier, Qt::FindDirectChildrenOnly);
    if (mode == VantoUnifiedTitlebarMode::fullHeightSidebar) {
        if (kitToolbar) {
            // removeToolBar only takes the bar out of the layout and hides it. Without the delete,
            // the next call would still find it by name; the null then selects the lower band
            // below.
            window->removeToolBar(kitToolbar);
            delete kitToolbar;
            kitToolbar = nullptr;
        }
    } else if (!kitToolbar) {
        // The other toolbars leave the layout but stay alive as the window's children. This
        // happens only when the kit toolbar is being made, so one added later is left alone.
        for (QToolBar *other : window->findChildren<QToolBar *>(Qt::FindDirectChildrenOnly)) {
            if (window->toolBarArea(other) != Qt::NoToolBarArea)
                window->removeToolBar(other);
        }
        kitToolbar = new QToolBar(window);
        kitToolbar->setObjectName(vantoUnifiedTitlebarToolbarIdentifier);
        kitToolbar->setMovable(false);
        kitToolbar->setFloatable(false);
        kitToolbar->toggleViewAction()->setVisible(false);   // never offered in the toolbar menu
        window->addToolBar(Qt::TopToolBarArea, kitToolbar);
        // Hidden, it takes no room in the layout; its presence as a child is what counts.
        kitToolbar->hide();
    }

    VantoWindowButtons::install(window);
    VantoFramelessWindowFrame::install(window, kitToolbar ? VantoUnifiedTitlebarMetrics::standardHeight : barelyTitledBand);
    vantoInstallInitialFocusSinkIfNeeded(window);
}

VantoInitialFocusSink *vantoInstallInitialFocusSinkIfNeeded(QWidget *window)
{
    if (!window)
        return nullptr;
    if (auto *sink = window->findChild<VantoInitialFocusSink *>(QString(), Qt::FindDirectChildrenOnly))
        return sink;
    auto *sink = new VantoInitialFocusSink(window);
    // A child added to a window already on screen stays invisible until it is shown explicitly.
    sink->show();
    return sink;
}

VantoUnifiedTitlebarMetrics vantoMeasureTitlebarMetrics(const QWidget *window, double fullscreenLeading, double gap)
{
    constexpr double verticalGap = VantoUnifiedTitlebarMetrics::sidebarTrafficLightVerticalGap;
    // In full screen the buttons are not looked at, so zeros stand for their geometry.
    if (window && window->isFullScreen())
        return VantoUnifiedTitlebarMetrics::calculate(0, 0, 0, true, fullscreenLeading, gap, verticalGap);
    double maxX = 0;
    double bottom = 0;
    double centre = 0;
    for (const auto kind : {VantoStandardWindowButton::close, VantoStandardWindowButton::miniaturize,
                            VantoStandardWindowButton::zoom}) {
        const QAbstractButton *button = vantoStandardWindowButton(window, kind);
        // isHidden() ignores the ancestors, so a button that was shown inside a window not yet on
        // screen is still measured.
        if (!button || button->isHidden())
            continue;
        const QRectF frame(button->mapTo(window, QPointF(0, 0)), QSizeF(button->size()));
        if (frame.width() <= 0 || frame.height() <= 0)
            continue;
        // How far the buttons reach in from the leading edge, the right one in right-to-left.
        const double reach = window->layoutDirection() == Qt::RightToLeft ? window->width() - frame.left() : frame.right();
        // In a window 1000 wide, a right-to-left button whose left edge is at 928 reaches 1000 -
        // 928 = 72, the same as a left-to-right one whose right edge is at 72.
        maxX = std::max(maxX, reach);
        bottom = std::max(bottom, frame.bottom());
        centre = frame.center().y();   // the last measured button gives the centre
    }
    return VantoUnifiedTitlebarMetrics::calculate(maxX, centre, bottom, false, fullscreenLeading, gap, verticalGap);
}
