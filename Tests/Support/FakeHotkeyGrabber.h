#pragma once

#include "Platform/Desktop/HotkeyGrabber.h"

#include <QList>

#include <functional>

#include <utility>

// Grants or refuses grabs as told, remembers them, and lets the test press a key through the
// handler the manager installed. The state outlives the grabber, which the manager owns.
class FakeHotkeyGrabber : public Platform::HotkeyGrabber {
public:
    struct Grab {
        quint32 keyCode = 0;
        quint32 modifierMask = 0;
        Identity identity;
    };
    struct State {
        QList<Grab> grabbed;
        QList<Identity> ungrabbed;
        bool refuseNext = false;
        PressHandler handler;
        // Told of every grab granted.
        std::function<void(const Grab &)> onGrab;

        // Presses the key of the latest grab with this key code and modifiers.
        bool press(quint32 keyCode, quint32 modifierMask) const
        {
            for (qsizetype i = grabbed.size() - 1; i >= 0; --i)
                if (grabbed.at(i).keyCode == keyCode && grabbed.at(i).modifierMask == modifierMask)
                    return handler && handler(grabbed.at(i).identity);
            return false;
        }
    };

    explicit FakeHotkeyGrabber(State &state) : m_state(state) {}
    ~FakeHotkeyGrabber() override { m_state.handler = {}; }

    bool grab(quint32 keyCode, quint32 modifierMask, Identity identity) override
    {
        if (std::exchange(m_state.refuseNext, false))
            return false;
        m_state.grabbed.append({keyCode, modifierMask, identity});
        if (m_state.onGrab)
            m_state.onGrab(m_state.grabbed.last());
        return true;
    }
    void ungrab(Identity identity) override { m_state.ungrabbed.append(identity); }
    void setPressHandler(PressHandler handler) override { m_state.handler = std::move(handler); }

private:
    State &m_state;
};
