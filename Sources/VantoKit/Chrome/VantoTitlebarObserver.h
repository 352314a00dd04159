#pragma once

#include "VantoKit/Chrome/VantoUnifiedTitlebarMetrics.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

// Watches a unified-titlebar window: configures it for its mode when it starts observing (a
// main window; any other is only measured), measures its buttons again after every resize
// and window-state change and reports a changed record, and at the first activation of each
// showing moves a focus the toolkit put on a non-text widget to the focus sink. Every piece of work runs on a later turn of the
// event loop, never inside the window's event and never after the observer is gone.
// Made with a widget as parent, it follows that widget into whatever window it enters.
class VantoTitlebarObserver : public QObject {
    Q_OBJECT
public:
    explicit VantoTitlebarObserver(QObject *parent = nullptr);

    void setMode(VantoUnifiedTitlebarMode mode) { m_mode = mode; }
    void setFullscreenLeading(double leading) { m_fullscreenLeading = leading; }
    void setTrafficLightGap(double gap) { m_trafficLightGap = gap; }
    void setOnMetricsChange(std::function<void(const VantoUnifiedTitlebarMetrics &)> callback)
    {
        m_onMetricsChange = std::move(callback);
    }

    // Starts observing `window` (configuring it), stops (null), or only measures again when
    // it already observes that window, so a changed mode does not reach it.
    void attach(QWidget *window);
    void reportCurrentMetrics();
    void clearObservers();
    void clearSpuriousInitialFocusIfNeeded();

    QWidget *observedWindow() const { return m_window; }
    std::optional<VantoUnifiedTitlebarMetrics> lastReported() const { return m_lastReported; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void later(std::function<void()> work);

    VantoUnifiedTitlebarMode m_mode = VantoUnifiedTitlebarMode::unifiedHeader;
    double m_fullscreenLeading = VantoUnifiedTitlebarMetrics::fullscreenLeadingMargin;
    double m_trafficLightGap = VantoUnifiedTitlebarMetrics::trafficLightGap;
    std::function<void(const VantoUnifiedTitlebarMetrics &)> m_onMetricsChange;
    QPointer<QWidget> m_window;
    std::optional<VantoUnifiedTitlebarMetrics> m_lastReported;
    bool m_hasClearedInitialFocus = false;
};
