#pragma once

#include "VantoKit/Chrome/VantoUnifiedTitlebarMetrics.h"

#include <QObject>

class QWidget;

// The titlebar metrics that the widgets inside a unified-titlebar window lay themselves out
// by. It lives on the window's root widget; a widget finds the store of the nearest ancestor
// that has one, and sees the default record where there is none.
class VantoTitlebarMetricsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(VantoUnifiedTitlebarMetrics metrics READ metrics NOTIFY metricsChanged)
public:
    explicit VantoTitlebarMetricsStore(QWidget *root);

    const VantoUnifiedTitlebarMetrics &metrics() const { return m_metrics; }
    void setMetrics(const VantoUnifiedTitlebarMetrics &metrics);   // announces only a change

    static VantoTitlebarMetricsStore *find(const QWidget *widget);
    static VantoUnifiedTitlebarMetrics metricsFor(const QWidget *widget);

signals:
    void metricsChanged(const VantoUnifiedTitlebarMetrics &metrics);

private:
    VantoUnifiedTitlebarMetrics m_metrics;
};
