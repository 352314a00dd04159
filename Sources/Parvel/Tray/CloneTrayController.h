#pragma once

#include "Parvel/Tray/TrayHost.h"

#include <QImage>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include <functional>
#include <memory>

class CloneStudioViewModel;
class QWidget;

// The studio's optional menu-bar extra: the product's emblem in the desktop's tray and, on a
// click, a popover with the quick controls, made anew for each opening; a right click opens a
// menu with the tray's actions.
class CloneTrayController : public QObject {
    Q_OBJECT
public:
    static constexpr QSize popoverSize{340, 420};
    // How often a desktop without a tray is asked again whether one has come.
    static constexpr int trayWatchMilliseconds = 2000;

    CloneTrayController(CloneStudioViewModel &viewModel, std::function<void()> onOpenStudio,
                           std::shared_ptr<TrayHost> tray, QObject *parent = nullptr);
    ~CloneTrayController() override;

    // Shown: one icon in the tray (made when missing; without a tray, made as soon as one
    // comes). Hidden: the popover closed and the icon removed.
    void setVisible(bool visible);
    // The tray icon, `pixels` square: the white emblem on a disc of the studio's accent with a
    // light rim, so it reads on light and dark panels alike (Linux trays do not tint masks).
    static QImage trayImage(int pixels);
    // The icon's action: closes an open popover, else opens a new one under the icon.
    void togglePopover();
    // The open popover's window; null when none is open.
    QWidget *popover() const { return m_popover; }
    // The right-click menu: Open Studio, New Clone, stop all (while any clone runs) and Quit,
    // in the studio's language, filled again each time it opens.
    QMenu *menu() { return &m_menu; }

private:
    void ensureStatusItem();
    // Asks the desktop whether it has a tray, tells the model, and adds the icon when it is wanted.
    void checkTray();
    void closePopover();
    QPoint popoverOrigin() const;
    void applyLanguage();
    void fillMenu();

    CloneStudioViewModel &m_viewModel;
    const std::function<void()> m_onOpenStudio;
    // Before the icon, which refers to it until it goes.
    QMenu m_menu;
    std::shared_ptr<TrayHost> m_tray;
    std::unique_ptr<TrayHost::Item> m_statusItem;
    QPointer<QWidget> m_popover;
    bool m_wanted = false;
    QTimer m_trayWatch;
};
