#pragma once

#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/CloneRuntimeStatus.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QWidget>

class CloneStudioViewModel;
class VantoElidedLabel;
class VantoCapsuleTag;
class QAbstractButton;
class QBoxLayout;
class QLabel;
class TintedGlassButton;
class VantoDot;
class VantoStyledButton;

// What the clone list shows of one clone: icon with its status dot, name, favourite star, hot
// key, source and property tags, notes, run controls, live status, disk use and five icon
// buttons. A click selects the clone, a right click opens its menu. refresh() redraws it from
// the model in place.
class CloneRowCard : public QWidget {
    Q_OBJECT
public:
    CloneRowCard(CloneStudioViewModel &viewModel, const CloneInstance &clone, QWidget *parent = nullptr);

    const CloneInstance &clone() const { return m_clone; }
    void setClone(const CloneInstance &clone);
    // Shows the record: filled in again when it is another, else refreshed.
    void showRecord(const CloneInstance &clone);
    // Reads the status, sizes, missing bundle, selection, Dock pin and language again.
    void refresh();
    // Reads only the selection again.
    void refreshSelection();
    // How often it was filled in from the model: what a change of the list cost in cards.
    qsizetype fills() const { return m_fills; }

    // "Running", then the PID, the memory and the process count when known.
    static QString liveText(const CloneRuntimeStatus &status, VantoLanguage language);
    // The tags after the source text, in their order, with their colours.
    static QList<std::pair<QString, QColor>> metaTags(const CloneInstance &clone, bool bundleMissing, VantoLanguage language);
    // Takes the drawn grounds and icons out of the pixmap cache except the grounds the visible
    // `cards` draw and the icons of all `cards`: a ground is half a megabyte, one per width and
    // selection the list has had, and an icon is drawn again for each preview made again.
    static void letGoOfPicturesNotShown(const QList<QWidget *> &cards);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QString groundKey() const;
    class CardIcon;

    void build();
    QString text(const QString &en, const QString &tr) const;

    CloneStudioViewModel &m_viewModel;
    CloneInstance m_clone;
    bool m_selected = false;
    qsizetype m_fills = 0;
    CardIcon *m_icon = nullptr;
    VantoElidedLabel *m_name = nullptr;
    QAbstractButton *m_favorite = nullptr;
    VantoCapsuleTag *m_hotkey = nullptr;
    VantoElidedLabel *m_source = nullptr;
    QBoxLayout *m_tags = nullptr;
    // The tags shown: made again only when they change (a status publish refreshes every card
    // in view, and new tags lay the card out and paint it again).
    QList<std::pair<QString, QColor>> m_shownTags;
    VantoElidedLabel *m_notes = nullptr;
    VantoStyledButton *m_focus = nullptr;
    VantoStyledButton *m_stop = nullptr;
    VantoStyledButton *m_launch = nullptr;
    VantoDot *m_statusDot = nullptr;
    QLabel *m_live = nullptr;
    QWidget *m_disk = nullptr;
    QLabel *m_diskText = nullptr;
    TintedGlassButton *m_dock = nullptr;
    VantoStyledButton *m_duplicate = nullptr;
    VantoStyledButton *m_folder = nullptr;
    VantoStyledButton *m_dataFolder = nullptr;
    VantoStyledButton *m_delete = nullptr;
};
