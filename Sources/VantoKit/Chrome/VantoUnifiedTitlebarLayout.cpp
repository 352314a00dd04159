/*
 * Connects a window's measured titlebar to the margins of the widgets inside it. The root gets a
 * store and an observer; the observer's reports go into the store, whose signal reaches a follower
 * on each header bar or sidebar. Each follower looks up its store through the widget's ancestors,
 * so a widget may be set up before it is placed in the window: it uses the default record until a
 * show or parent change finds the store.
 */
#include "VantoKit/Chrome/VantoUnifiedTitlebarLayout.h"

#include "VantoKit/Chrome/VantoTitlebarMetricsStore.h"
#include "VantoKit/Chrome/VantoTitlebarObserver.h"
#include "VantoKit/Chrome/VantoWindowDragArea.h"

#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <QWidget>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Applies the metrics of the store a widget sits under, now and on every change, and finds
// that store again when the widget moves or shows; keeps a header bar's drag area filling the
// bar. Replaced by the next setup of the widget.
class MetricsFollower : public QObject {
public:
    using Apply = std::function<void(QWidget *, const VantoUnifiedTitlebarMetrics &)>;

    // The order matters: this object is already a child of the widget, so the old follower must be
    // found and deleted before this one takes the same name, or it could find itself. Deleting the
    // old one also ends its filter and its connection, so two sets of values never compete.
    MetricsFollower(QWidget *widget, const QString &name, Apply apply)
        : QObject(widget)
        , m_widget(widget)
        , m_apply(std::move(apply))
    {
        delete widget->findChild<QObject *>(name, Qt::FindDirectChildrenOnly);
        setObjectName(name);
        widget->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ParentChange:
        case QEvent::Show:
        case QEvent::LayoutDirectionChange:
            follow();
            break;
        case QEvent::Resize:
            // The drag area is in no layout, so it has to be resized by hand. A widget without
            // one, such as a sidebar, finds null here.
            if (auto *dragArea = m_widget->findChild<VantoWindowDragArea *>(QString(), Qt::FindDirectChildrenOnly))
                dragArea->setGeometry(m_widget->rect());
            break;
        default:
            break;
        }
        return false;
    }

private:
    void follow()
    {
        VantoTitlebarMetricsStore *store = VantoTitlebarMetricsStore::find(m_widget);
        if (store != m_store) {
            // Without this, a widget moved to another window would still take margins from the
            // store it left.
            if (m_store)
                disconnect(m_store, nullptr, this, nullptr);
            m_store = store;
            if (store)
                connect(store, &VantoTitlebarMetricsStore::metricsChanged, this,
                        [this](const VantoUnifiedTitlebarMetrics &metrics) { m_apply(m_widget, metrics); });
        }
        // Applied even when the store is the same, since a direction change swaps the sides; with
        // no store this gives the default record.
        m_apply(m_widget, VantoTitlebarMetricsStore::metricsFor(m_widget));
    }

    QWidget *m_widget;
    Apply m_apply;
    QPointer<VantoTitlebarMetricsStore> m_store;
};

// Rounds up, so that a clearance is never cut short: 71.2 becomes 72.
int whole(double length) { return int(std::ceil(length)); }

} // namespace

VantoTitlebarMetricsStore *vantoUnifiedTitlebarWindow(QWidget *root, VantoUnifiedTitlebarMode mode,
                                                     double fullscreenLeading, double trafficLightGap)
{
    auto *store = root->findChild<VantoTitlebarMetricsStore *>(QString(), Qt::FindDirectChildrenOnly);
    if (!store)
        store = new VantoTitlebarMetricsStore(root);
    auto *observer = root->findChild<VantoTitlebarObserver *>(QString(), Qt::FindDirectChildrenOnly);
    if (!observer)
        observer = new VantoTitlebarObserver(root);
    // All settings and the callback go in before attach(), which configures and measures at once.
    // A first report without a callback would be remembered as reported and never reach the store.
    observer->setMode(mode);
    observer->setFullscreenLeading(fullscreenLeading);
    observer->setTrafficLightGap(trafficLightGap);
    // The store and the observer are both children of the root, and the guarded pointer keeps a
    // report from touching a store already deleted.
    observer->setOnMetricsChange([store = QPointer(store)](const VantoUnifiedTitlebarMetrics &metrics) {
        if (store)
            store->setMetrics(metrics);
    });
    observer->attach(root->window());
    return store;
}

void vantoUnifiedHeaderBar(QWidget *bar, double minHeight, double trailingPadding, double verticalPadding,
                           const QColor &backgroundColor)
{
    bar->setMinimumHeight(whole(minHeight));
    // A fully transparent colour, the default, turns the fill off, so what lies behind the bar
    // shows through.
    bar->setAutoFillBackground(backgroundColor.alpha() > 0);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, backgroundColor);
    bar->setPalette(palette);

    auto *dragArea = bar->findChild<VantoWindowDragArea *>(QString(), Qt::FindDirectChildrenOnly);
    if (!dragArea)
        dragArea = new VantoWindowDragArea(bar);
    dragArea->setGeometry(bar->rect());
    dragArea->lower();   // behind the bar's own controls
    dragArea->show();
    bar->raise();

    // The bar owns the follower, which applies the margins right away and replaces the one from an
    // earlier call.
    new MetricsFollower(bar, u"vantoHeaderBarLayout"_s,
                        [trailingPadding, verticalPadding](QWidget *widget, const VantoUnifiedTitlebarMetrics &metrics) {
                            // Contents margins do not mirror: the clearance goes on the buttons' side.
                            const int leading = whole(metrics.leadingClearance);
                            const int trailing = whole(trailingPadding);
                            const bool rightToLeft = widget->layoutDirection() == Qt::RightToLeft;
                            // With a leading clearance of 80 and a trailing padding of 16, the
                            // left and right margins are 80 and 16, or 16 and 80 in right-to-left.
                            widget->setContentsMargins(rightToLeft ? trailing : leading, whole(verticalPadding),
                                                       rightToLeft ? leading : trailing, whole(verticalPadding));
                        });
}

void vantoSidebarTitlebarClearance(QWidget *sidebar, double extraTop)
{
    new MetricsFollower(sidebar, u"vantoSidebarLayout"_s, [extraTop](QWidget *widget, const VantoUnifiedTitlebarMetrics &metrics) {
        // Only the top is replaced, so the sidebar's other margins survive. It is set, not added
        // to, so repeated runs don't pile up: a clearance of 40.5 with 8 extra gives 49 each time.
        QMargins margins = widget->contentsMargins();
        margins.setTop(whole(metrics.sidebarTopClearance + extraTop));
        widget->setContentsMargins(margins);
    });
}
