// The window chrome's values: titlebar metrics, calculated and measured, and where a centred
// floating panel goes.
#include "ProbeCommands.h"

#include "VantoKit/PanelsUI/VantoFloatingPanelController.h"
#include "VantoKit/Chrome/VantoUnifiedTitlebar.h"
#include "VantoKit/Chrome/VantoWindowButtons.h"

#include <QAbstractButton>
#include <QMainWindow>

#include <optional>

namespace ProbeCommands {
using namespace Qt::StringLiterals;

namespace {

// Prints window geometry as plain numbers, for three commands that end with 0 on success and 2 on
// bad arguments. One calculates titlebar metrics from seven given numbers, one measures them on a
// window it configures, and both print through this function, so their output can be compared word
// by word. The third prints the origin of a centred panel. Arguments are parsed strictly and
// checked before the kit is called. The commands are registered during static initialisation.
void printMetrics(const VantoUnifiedTitlebarMetrics &metrics)
{
    print(QStringList{number(metrics.leadingClearance), number(metrics.trafficLightCenterY),
                      number(metrics.trafficLightBottomY), number(metrics.sidebarTopClearance),
                      metrics.isFullScreen ? u"true"_s : u"false"_s}
              .join(u' '));
}

std::optional<double> parseNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// "A,B,..." with exactly `count` numbers.
std::optional<QList<double>> parseNumbers(const QString &text, qsizetype count)
{
    // For a count of 4, "0, 0,800,600" passes because each part is trimmed. "0,0,800" fails on the
    // count and "0,,800,600" on its empty part; there is no partial result.
    const QStringList parts = text.split(u',');
    if (parts.size() != count)
        return std::nullopt;
    QList<double> values;
    for (const QString &part : parts) {
        const std::optional<double> value = parseNumber(part.trimmed());
        if (!value)
            return std::nullopt;
        values.append(*value);
    }
    return values;
}

int titlebarCalc(const QStringList &arguments)
{
    QList<double> values;
    for (const QString &argument : arguments) {
        const std::optional<double> value = parseNumber(argument);
        if (!value) {
            fail(u"not a number: "_s + argument);
            return 2;
        }
        values.append(*value);
    }
    // The size is tested first, so at(3) is read only when there are seven values. FULLSCREEN must
    // be exactly 0 or 1; 0.5 is refused.
    if (values.size() != 7 || (values.at(3) != 0 && values.at(3) != 1)) {
        fail(u"titlebar-calc needs MAXX CENTRE BOTTOM FULLSCREEN(0|1) FSLEADING GAP VGAP"_s);
        return 2;
    }
    printMetrics(VantoUnifiedTitlebarMetrics::calculate(values.at(0), values.at(1), values.at(2), values.at(3) == 1,
                                                        values.at(4), values.at(5), values.at(6)));
    return 0;
}

int titlebarMeasure(const QStringList &arguments)
{
    const QString modeName = option(arguments, u"--mode"_s, u"unifiedHeader"_s);
    if (modeName != u"unifiedHeader"_s && modeName != u"fullHeightSidebar"_s) {
        fail(u"unknown mode: "_s + modeName);
        return 2;
    }
    // The window lives on the stack and show() isn't called on it here; the metrics are taken from
    // its configured state.
    QMainWindow window;
    window.resize(900, 600);
    vantoConfigureUnifiedTitlebar(&window, modeName == u"unifiedHeader"_s ? VantoUnifiedTitlebarMode::unifiedHeader
                                                                          : VantoUnifiedTitlebarMode::fullHeightSidebar);
    // Comes after the titlebar is configured and before the measurement, so the metrics are taken
    // with all three buttons hidden.
    if (flag(arguments, u"--hide-buttons"_s)) {
        for (const auto kind : {VantoStandardWindowButton::close, VantoStandardWindowButton::miniaturize,
                                VantoStandardWindowButton::zoom})
            vantoStandardWindowButton(&window, kind)->hide();
    }
    // Only sets the state flag on the window, again before measuring.
    if (flag(arguments, u"--fullscreen"_s))
        window.setWindowState(Qt::WindowFullScreen);
    printMetrics(vantoMeasureTitlebarMetrics(&window, VantoUnifiedTitlebarMetrics::fullscreenLeadingMargin,
                                             VantoUnifiedTitlebarMetrics::trafficLightGap));
    return 0;
}

int panelOrigin(const QStringList &arguments)
{
    // Both options are parsed before either is judged, so one message covers a missing, short or
    // unreadable value in --frame or --size.
    const std::optional<QList<double>> frame = parseNumbers(option(arguments, u"--frame"_s), 4);
    const std::optional<QList<double>> size = parseNumbers(option(arguments, u"--size"_s), 2);
    if (!frame || !size) {
        fail(u"panel-origin needs --frame X,Y,W,H --size W,H"_s);
        return 2;
    }
    const QPointF origin = vantoCenteredPanelOrigin(QRectF(frame->at(0), frame->at(1), frame->at(2), frame->at(3)),
                                                    QSizeF(size->at(0), size->at(1)));
    print(number(origin.x()) + u' ' + number(origin.y()));
    return 0;
}

// Only titlebar-measure asks for Widgets, because it creates a QMainWindow, which needs a
// QApplication. The other two just calculate and run with Core.
const bool windowChromeCommandsRegistered = [] {
    add(u"titlebar-calc"_s, Needs::Core,
        u"titlebar-calc MAXX CENTRE BOTTOM FULLSCREEN(0|1) FSLEADING GAP VGAP   the titlebar metrics for measured values"_s,
        titlebarCalc);
    add(u"titlebar-measure"_s, Needs::Widgets,
        u"titlebar-measure [--mode unifiedHeader|fullHeightSidebar] [--hide-buttons] [--fullscreen]   a configured window's metrics"_s,
        titlebarMeasure);
    add(u"panel-origin"_s, Needs::Core,
        u"panel-origin --frame X,Y,W,H --size W,H   the top-left corner of a panel centred on that available geometry"_s,
        panelOrigin);
    return true;
}();

} // namespace

} // namespace ProbeCommands
