#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// System-wide hot keys. A hot key is named the way the kit stores it (a Mac virtual key code
// and a Carbon modifier mask) and registered under an identity of two 32-bit numbers; a press
// reports that identity. Everything happens on the thread that created the grabber.
namespace Platform {

class HotkeyGrabber {
public:
    struct Identity {
        quint32 signature = 0;
        quint32 id = 0;
        friend bool operator==(const Identity &, const Identity &) = default;
    };
    // Returns whether the press was taken; a press that is not taken goes on to other clients.
    using PressHandler = std::function<bool(Identity)>;

    virtual ~HotkeyGrabber() = default;

    // False when the key cannot be grabbed: no such key, another client holds the
    // combination, or the display is gone.
    virtual bool grab(quint32 keyCode, quint32 modifierMask, Identity identity) = 0;
    // An identity that holds no grab is ignored.
    virtual void ungrab(Identity identity) = 0;
    virtual void setPressHandler(PressHandler handler) = 0;

    // The grabber of this desktop session: X11 through the application's own display
    // connection when it runs on xcb, else a connection of its own to $DISPLAY. Nothing
    // when there is no X server to talk to.
    static std::unique_ptr<HotkeyGrabber> createForSession();
};

} // namespace Platform
