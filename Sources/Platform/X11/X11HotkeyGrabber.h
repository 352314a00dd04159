#pragma once

#include "Platform/Desktop/HotkeyGrabber.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QString>

#include <memory>

struct xcb_connection_t;
class QSocketNotifier;

namespace Platform {

// Hot keys as passive key grabs on the root window. Each combination is grabbed four times,
// with and without Caps Lock and Num Lock, so it works whatever lock is on.
class X11HotkeyGrabber final : public HotkeyGrabber, private QAbstractNativeEventFilter {
public:
    // Shares the application's connection; nothing unless the application runs on xcb.
    static std::unique_ptr<X11HotkeyGrabber> forApplication();
    // A connection of its own (an empty name means $DISPLAY), read through a socket
    // notifier; nothing when the display cannot be opened.
    static std::unique_ptr<X11HotkeyGrabber> open(const QString &displayName = {});

    ~X11HotkeyGrabber() override;
    X11HotkeyGrabber(const X11HotkeyGrabber &) = delete;
    X11HotkeyGrabber &operator=(const X11HotkeyGrabber &) = delete;

    bool grab(quint32 keyCode, quint32 modifierMask, Identity identity) override;
    void ungrab(Identity identity) override;
    void setPressHandler(PressHandler handler) override { m_handler = std::move(handler); }

    // False once the server has gone away; every later grab then fails.
    bool isConnected() const;

private:
    struct Grab {
        Identity identity;
        quint8 keycode = 0;
        quint16 modifiers = 0;
        // The lock combinations that were grabbed, so the same ones are released.
        QList<quint16> lockVariants;
    };

    X11HotkeyGrabber(xcb_connection_t *connection, int screen, bool ownsConnection);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    void readOwnEvents();
    bool handleKeyPress(quint8 keycode, quint16 state);
    void releaseGrab(quint8 keycode, quint16 modifiers, const QList<quint16> &lockVariants);
    void readQueuedEventsLater();

    xcb_connection_t *m_connection;
    bool m_ownsConnection;
    quint32 m_root = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QList<Grab> m_grabs;
    PressHandler m_handler;
};

} // namespace Platform
