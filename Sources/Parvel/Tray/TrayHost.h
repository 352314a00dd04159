#pragma once

#include <QIcon>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QMenu;

// The desktop's tray, where the studio's menu-bar extra lives: the system tray where the
// desktop has one; tests give a fake.
class TrayHost {
public:
    // One icon in the tray; it leaves the tray when destroyed.
    class Item {
    public:
        virtual ~Item() = default;
        // Where the icon is on screen; empty when the tray does not say.
        virtual QRect geometry() const = 0;
        virtual void setToolTip(const QString &toolTip) = 0;
        // The menu a right click on the icon opens; the caller keeps it.
        virtual void setMenu(QMenu *menu) = 0;
    };

    virtual ~TrayHost() = default;
    // A new icon that calls `onClick` when clicked; none when the desktop has no tray.
    virtual std::unique_ptr<Item> addItem(const QIcon &icon, const QString &toolTip, std::function<void()> onClick) = 0;
    // Whether the desktop shows tray icons now.
    virtual bool isAvailable() const = 0;

    // The desktop's system tray (QSystemTrayIcon).
    static std::shared_ptr<TrayHost> system();
};
