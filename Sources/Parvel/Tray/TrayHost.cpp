/*
 * Puts icons in the desktop's tray through QSystemTrayIcon, behind the TrayHost interface. The
 * host hands out an item only while the desktop reports a tray, and the item owns its icon, which
 * leaves the tray with it.
 */
#include "Parvel/Tray/TrayHost.h"

#include <QSystemTrayIcon>

namespace {

class SystemTrayItem : public TrayHost::Item {
public:
    SystemTrayItem(const QIcon &icon, const QString &toolTip, std::function<void()> onClick) : m_icon(icon)
    {
        m_icon.setToolTip(toolTip);
        QObject::connect(&m_icon, &QSystemTrayIcon::activated, &m_icon,
                         [onClick = std::move(onClick)](QSystemTrayIcon::ActivationReason reason) {
                             // Other reasons, such as Context or DoubleClick, are dropped, so a
                             // right click opens the menu without also calling onClick.
                             if (reason == QSystemTrayIcon::Trigger)
                                 onClick();
                         });
        m_icon.show();
    }
    QRect geometry() const override { return m_icon.geometry(); }
    void setToolTip(const QString &toolTip) override { m_icon.setToolTip(toolTip); }
    void setMenu(QMenu *menu) override { m_icon.setContextMenu(menu); }

private:
    QSystemTrayIcon m_icon;
};

class SystemTrayHost : public TrayHost {
public:
    std::unique_ptr<Item> addItem(const QIcon &icon, const QString &toolTip, std::function<void()> onClick) override
    {
        // Asked at each call, since a tray can come or go while the program runs.
        if (!isAvailable())
            return nullptr;
        return std::make_unique<SystemTrayItem>(icon, toolTip, std::move(onClick));
    }

    bool isAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
};

} // namespace

std::shared_ptr<TrayHost> TrayHost::system() { return std::make_shared<SystemTrayHost>(); }
