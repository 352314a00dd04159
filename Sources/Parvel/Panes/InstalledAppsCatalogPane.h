#pragma once

#include "ParvelCore/Model/InstalledMacApp.h"

#include <QWidget>

class CloneStudioViewModel;
class QBoxLayout;
class QLabel;
class VantoStyledButton;

// The installed applications the last scan found, narrowed by the search text: one card each
// with its icon, engine, recommended isolation and note, and the ×1, ×2, ×3 and customize
// buttons; above them, browsing for any bundle and a new scan.
class InstalledAppsCatalogPane : public QWidget {
    Q_OBJECT
public:
    explicit InstalledAppsCatalogPane(CloneStudioViewModel &viewModel, QWidget *parent = nullptr);

private:
    void refresh();
    QWidget *appCard(const InstalledMacApp &app);

    CloneStudioViewModel &m_viewModel;
    QLabel *m_title;
    QLabel *m_subtitle;
    VantoStyledButton *m_browse;
    VantoStyledButton *m_rescan;
    QBoxLayout *m_cards;
};
