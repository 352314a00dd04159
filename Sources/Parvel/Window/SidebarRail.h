#pragma once

#include "Parvel/ViewModel/CloneSidebarSection.h"

#include <QAbstractButton>
#include <QWidget>

class CloneStudioViewModel;
class VantoElidedLabel;
class QLabel;
class VantoStyledButton;

// One entry of the sidebar: symbol, title and, from 1 up, its count on a capsule; green while
// it counts running clones; highlighted while its section is selected.
class SidebarButton : public QAbstractButton {
    Q_OBJECT
    // The painted badge's figure; 0 when none shows.
    Q_PROPERTY(int count READ count)
public:
    SidebarButton(CloneSidebarSection section, const QString &symbol, QWidget *parent = nullptr);

    CloneSidebarSection section() const { return m_section; }
    int count() const { return m_count; }
    bool isGreen() const { return m_green; }
    bool isSelected() const { return m_selected; }
    void setState(const QString &title, int count, bool green, bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QFont countFont() const;
    // Where the count's capsule and the title go, in left-to-right terms.
    QRectF countCapsule() const;
    QRect titleArea() const;
    // The title's font, a little smaller where that lets it fit.
    QFont titleFont() const;
    // A cut title shows whole as the tooltip.
    void updateToolTip();

    CloneSidebarSection m_section;
    QString m_symbol;
    int m_count = 0;
    bool m_green = false;
    bool m_selected = false;
};

// The studio window's left column: the six sections in two groups with their live counts,
// and at the bottom the shortcuts-folder card.
class SidebarRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 226;

    explicit SidebarRail(CloneStudioViewModel &viewModel, QWidget *parent = nullptr);

    // The folder card's name of a default shortcuts folder: its last real path component.
    static QString folderName(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    CloneStudioViewModel &m_viewModel;
    QList<SidebarButton *> m_buttons;
    QLabel *m_workspaceHeader = nullptr;
    QLabel *m_discoverHeader = nullptr;
    QLabel *m_folderHeading = nullptr;
    VantoElidedLabel *m_folderName = nullptr;
    VantoStyledButton *m_openFolder = nullptr;
    VantoStyledButton *m_importBackup = nullptr;
};
