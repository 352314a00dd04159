/*
 * Holds a window's titlebar metrics on its root widget, announces changes by signal, and lets
 * widgets below look them up.
 */
#include "VantoKit/Chrome/VantoTitlebarMetricsStore.h"

#include "VantoKit/Foundation/State/VantoAssign.h"

#include <QWidget>

VantoTitlebarMetricsStore::VantoTitlebarMetricsStore(QWidget *root)
    : QObject(root)
{
}

void VantoTitlebarMetricsStore::setMetrics(const VantoUnifiedTitlebarMetrics &metrics)
{
    vantoAssign(m_metrics, metrics, this, &VantoTitlebarMetricsStore::metricsChanged);
}

VantoTitlebarMetricsStore *VantoTitlebarMetricsStore::find(const QWidget *widget)
{
    // The walk starts at the widget itself and crosses window borders: a dialog without a store
    // finds the one above its parent widget.
    for (; widget; widget = widget->parentWidget()) {
        if (auto *store = widget->findChild<VantoTitlebarMetricsStore *>(QString(), Qt::FindDirectChildrenOnly))
            return store;
    }
    return nullptr;
}

VantoUnifiedTitlebarMetrics VantoTitlebarMetricsStore::metricsFor(const QWidget *widget)
{
    const VantoTitlebarMetricsStore *store = find(widget);
    return store ? store->metrics() : VantoUnifiedTitlebarMetrics::defaultRecord();
}
