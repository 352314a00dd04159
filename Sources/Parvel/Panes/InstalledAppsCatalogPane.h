#pragma once

#include "ParvelCore/Model/InstalledApp.h"

#include <QList>
#include <QWidget>

class CloneStudioViewModel;
class QLabel;
class VantoLazyCardList;
class VantoStyledButton;

// The installed applications the last scan found, narrowed by the search text: one card each
// (made as it comes into view) with its icon, engine, recommended isolation and note, and the
// ×1, ×2, ×3 and customize buttons; above them, browsing for any bundle and a new scan. The
// pane scrolls itself.
class InstalledAppsCatalogPane : public QWidget {
    Q_OBJECT
public:
    explicit InstalledAppsCatalogPane(CloneStudioViewModel &viewModel, QWidget *parent = nullptr);

private:
    // The apps the search leaves; `remake` makes every card again (their texts changed).
    void showApps(bool remake);
    void refreshHeader();
    QWidget *appCard(const InstalledApp &app);

    CloneStudioViewModel &m_viewModel;
    QList<InstalledApp> m_apps;
    QLabel *m_title;
    QLabel *m_subtitle;
    VantoStyledButton *m_browse;
    VantoStyledButton *m_rescan;
    VantoLazyCardList *m_cards;
};
