#pragma once

#include "VantoKit/Chrome/VantoUnifiedTitlebarMetrics.h"

#include <QColor>

class QWidget;
class VantoTitlebarMetricsStore;

// Setting widgets up for a unified-titlebar window. Each can be called again with new values.

// On the window's root widget (the main window itself, or its central widget): keeps the
// titlebar metrics of the window the root is in, in a store on the root that the header bars
// and sidebars below it follow; observes that window (configuring it for `mode`). Returns
// the store, made once per root.
VantoTitlebarMetricsStore *vantoUnifiedTitlebarWindow(QWidget *root,
                                                     VantoUnifiedTitlebarMode mode = VantoUnifiedTitlebarMode::unifiedHeader,
                                                     double fullscreenLeading = VantoUnifiedTitlebarMetrics::fullscreenLeadingMargin,
                                                     double trafficLightGap = VantoUnifiedTitlebarMetrics::trafficLightGap);

// A full-width bar in the titlebar band: its content starts right of the window buttons
// (the metrics' leading clearance, following them), ends `trailingPadding` from its trailing
// edge, has `verticalPadding` above and below, and the bar is at least `minHeight` high,
// filled with `backgroundColor`, raised above its siblings. Wherever its controls leave it
// empty, a drag area moves the window.
void vantoUnifiedHeaderBar(QWidget *bar, double minHeight = VantoUnifiedTitlebarMetrics::standardHeight,
                           double trailingPadding = 16, double verticalPadding = 8,
                           const QColor &backgroundColor = Qt::transparent);

// A full-height sidebar: its content starts below the window buttons (the metrics' sidebar
// clearance plus `extraTop`).
void vantoSidebarTitlebarClearance(QWidget *sidebar, double extraTop = 0);
