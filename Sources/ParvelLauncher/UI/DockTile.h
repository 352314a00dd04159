#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <optional>

class QSystemTrayIcon;

// The launcher's tile, the stand-in for its Dock icon: one picture with an optional badge,
// shown as the icon of the launcher's windows and, while enabled and the desktop has a
// tray, as a tray icon.
class DockTile : public QObject {
    Q_OBJECT
public:
    explicit DockTile(QString toolTip, QObject *parent = nullptr);
    ~DockTile() override;

    void setImage(const QImage &image);
    QImage image() const { return m_image; }
    // Nothing clears the badge.
    void setBadgeLabel(const std::optional<QString> &label);
    std::optional<QString> badgeLabel() const { return m_badge; }
    // The picture with the badge drawn in its top right corner, as shown.
    QImage displayedImage() const;

    // Returns whether a tray icon is shown now.
    bool setShowsTrayIcon(bool shows);

signals:
    // The tray icon was clicked.
    void activated();

private:
    void refresh();

    QString m_toolTip;
    QImage m_image;
    std::optional<QString> m_badge;
    QSystemTrayIcon *m_tray = nullptr;
};
