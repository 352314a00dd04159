/*
 * Turns measured window-button positions into the clearances of the title band, with fixed values
 * in full screen and fallbacks where a measurement is 0 or below.
 */
#include "VantoKit/Chrome/VantoUnifiedTitlebarMetrics.h"

#include <cmath>

VantoUnifiedTitlebarMetrics VantoUnifiedTitlebarMetrics::calculate(double trafficLightMaxX, double trafficLightCenterY,
                                                                   double trafficLightBottomY, bool isFullScreen,
                                                                   double fullscreenLeading, double gap,
                                                                   double sidebarVerticalGap)
{
    if (isFullScreen)
        return {fullscreenLeading, 26, 0, fullscreenLeading, true};
    const double bottom = trafficLightBottomY > 0 ? trafficLightBottomY : 23;
    // A bottom of 33 and a gap of 14 give a sidebar clearance of 47; without a bottom it is 23 +
    // 14 = 37.
    return {
        trafficLightMaxX > 0 ? std::ceil(trafficLightMaxX + gap) : fallbackLeadingClearance,
        trafficLightCenterY > 0 ? trafficLightCenterY : 26,
        bottom,
        std::ceil(bottom + sidebarVerticalGap),
        false,
    };
}
