#pragma once

#include "VantoKit/Foundation/Hotkeys/VantoHotkeyDescriptor.h"

#include "Platform/Desktop/HotkeyGrabber.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

// System-wide hot keys, each with an action that runs on the main thread. Identifiers count
// up from 1 for the life of the manager and are never given out twice, not even after
// unregisterAll(). Use it on the main thread only; one manager per process.
class VantoGlobalHotkeyManager {
public:
    // The four characters "VANT" as a big-endian number: the owner of every registration.
    static constexpr quint32 signature = 0x56414E54;

    // The desktop session's hot keys; without an X server every registration fails.
    VantoGlobalHotkeyManager();
    // Hot keys through the given grabber (none: every registration fails).
    explicit VantoGlobalHotkeyManager(std::unique_ptr<Platform::HotkeyGrabber> grabber);
    ~VantoGlobalHotkeyManager();
    VantoGlobalHotkeyManager(const VantoGlobalHotkeyManager &) = delete;
    VantoGlobalHotkeyManager &operator=(const VantoGlobalHotkeyManager &) = delete;

    // The new identifier, or nothing when the system refuses the key (another program
    // holds it, it is held here already, or there is no X server). A refusal uses up its
    // identifier all the same.
    std::optional<quint32> registerHotkey(const VantoHotkeyDescriptor &descriptor, std::function<void()> action);
    // An identifier that is not registered is ignored.
    void unregister(quint32 id);
    void unregisterAll();

private:
    bool handlePress(Platform::HotkeyGrabber::Identity identity);

    quint32 m_nextID = 1;
    QSet<quint32> m_hotKeyRefs;
    QHash<quint32, std::function<void()>> m_handlers;
    // Actions wait on the event loop under this object, so they die with the manager.
    QObject m_actionContext;
    std::unique_ptr<Platform::HotkeyGrabber> m_grabber;
};
