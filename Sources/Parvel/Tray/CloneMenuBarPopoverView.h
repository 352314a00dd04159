#pragma once

#include "VantoKit/Foundation/Design/VantoProductPalette.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QUuid>
#include <QWidget>

#include <functional>

class CloneStudioViewModel;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;
class VantoLazyCardList;

// The menu-bar popover's quick controls, 340 × 420: counts and "Open Studio", the workspace
// groups with launch and stop, one row per clone with its live state (made as it comes into
// view), an empty state that leads to the creation wizard, and a footer with "New Clone",
// stop-all and "Quit". It follows every change the view model publishes while it is open.
class CloneMenuBarPopoverView : public QWidget {
    Q_OBJECT
public:
    CloneMenuBarPopoverView(CloneStudioViewModel &viewModel, std::function<void()> onOpenStudio,
                            std::function<void()> onClosePopover, VantoProductPalette palette, QWidget *parent = nullptr);

    // "2 running · 5 clones" / "2 çalışıyor · 5 klon".
    static QString countsLine(int running, qsizetype clones, VantoLanguage language);

private:
    void rebuild();
    // Shows the counts, the footer and the rows made again, in place.
    void refresh();
    // The footer's stop-all, while a clone runs.
    void showStopAll();
    QWidget *makeHeader();
    QWidget *makeBody();
    // The row of the clone at `row` of the model's list.
    QWidget *makeCloneRow(qsizetype row);
    // Shows the clone's preview, made since its row was, in that row.
    void showPreview(const QUuid &cloneID);
    QWidget *makeEmptyState();
    QWidget *makeFooter();
    QString text(const QString &en, const QString &tr) const;

    CloneStudioViewModel &m_viewModel;
    const std::function<void()> m_onOpenStudio;
    const std::function<void()> m_onClosePopover;
    QWidget *m_content = nullptr;
    QLabel *m_counts = nullptr;
    QHBoxLayout *m_footer = nullptr;
    QToolButton *m_stopAll = nullptr;
    // The clones' rows; none while the empty state shows.
    VantoLazyCardList *m_rows = nullptr;
    bool m_refreshPending = false;
    bool m_rebuildWhole = false;
};
