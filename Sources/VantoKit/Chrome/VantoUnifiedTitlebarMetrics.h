#pragma once

#include <QMetaType>

// How a unified-titlebar window shares its top band with its content.
enum class VantoUnifiedTitlebarMode {
    unifiedHeader,       // the kit's toolbar marks a 52-px band; a full-width header bar fills it
    fullHeightSidebar,   // no kit toolbar; a sidebar runs to the top edge, its content below the buttons
};

// The room the window buttons take, in logical pixels measured down from the window's top
// edge and right from its leading edge.
struct VantoUnifiedTitlebarMetrics {
    double leadingClearance = 93;      // where content may start beside the buttons (gap included)
    double trafficLightCenterY = 26;
    double trafficLightBottomY = 33;
    double sidebarTopClearance = 37;   // top inset that puts sidebar content below the buttons
    bool isFullScreen = false;

    static constexpr double standardHeight = 52;
    static constexpr double fallbackLeadingClearance = 93;
    static constexpr double fullscreenLeadingMargin = 16;
    static constexpr double trafficLightGap = 14;
    static constexpr double sidebarTrafficLightVerticalGap = 14;

    // The record views see before the first measurement and outside any window (a default
    // bottom of 33, where a failed measurement falls back to 23).
    static VantoUnifiedTitlebarMetrics defaultRecord() { return {}; }

    // Turns measured values into a record; values of 0 or below take the fallbacks.
    static VantoUnifiedTitlebarMetrics calculate(double trafficLightMaxX, double trafficLightCenterY,
                                                 double trafficLightBottomY, bool isFullScreen,
                                                 double fullscreenLeading, double gap, double sidebarVerticalGap);

    friend bool operator==(const VantoUnifiedTitlebarMetrics &, const VantoUnifiedTitlebarMetrics &) = default;
};

Q_DECLARE_METATYPE(VantoUnifiedTitlebarMetrics)
