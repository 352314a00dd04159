/*
 * Ties system-wide key grabs to actions that run from the event loop. A grab carries the signature
 * and a fresh id, and a press brings both back through the handler set in the constructor, which
 * queues the lookup of the action under that id. Ids and actions are added and removed together,
 * so a queued press finds no action once its key is unregistered.
 */
#include "VantoKit/Foundation/Hotkeys/VantoGlobalHotkeyManager.h"

VantoGlobalHotkeyManager::VantoGlobalHotkeyManager()
    : VantoGlobalHotkeyManager(Platform::HotkeyGrabber::createForSession())
{
}

VantoGlobalHotkeyManager::VantoGlobalHotkeyManager(std::unique_ptr<Platform::HotkeyGrabber> grabber)
    : m_grabber(std::move(grabber))
{
    if (m_grabber)
        m_grabber->setPressHandler([this](Platform::HotkeyGrabber::Identity identity) { return handlePress(identity); });
}

VantoGlobalHotkeyManager::~VantoGlobalHotkeyManager()
{
    unregisterAll();
    // The handler captures this object, so it is taken out before the members are destroyed.
    if (m_grabber)
        m_grabber->setPressHandler({});
}

std::optional<quint32> VantoGlobalHotkeyManager::registerHotkey(const VantoHotkeyDescriptor &descriptor,
                                                                std::function<void()> action)
{
    const quint32 id = m_nextID++;
    // The id is spent before the grab because the grab needs it; nothing is stored unless the grab
    // succeeds.
    if (!m_grabber || !m_grabber->grab(descriptor.keyCode, descriptor.modifierMask, {signature, id}))
        return std::nullopt;
    m_hotKeyRefs.insert(id);
    m_handlers.insert(id, std::move(action));
    return id;
}

void VantoGlobalHotkeyManager::unregister(quint32 id)
{
    // An id gets into the set only after a successful grab, so the grabber is not null here.
    if (m_hotKeyRefs.remove(id))
        m_grabber->ungrab({signature, id});
    m_handlers.remove(id);
}

void VantoGlobalHotkeyManager::unregisterAll()
{
    for (quint32 id : std::as_const(m_hotKeyRefs))
        m_grabber->ungrab({signature, id});
    m_hotKeyRefs.clear();
    m_handlers.clear();
}

bool VantoGlobalHotkeyManager::handlePress(Platform::HotkeyGrabber::Identity identity)
{
    // A press with another signature is reported as not handled, and nothing is queued for it.
    if (identity.signature != signature)
        return false;
    // The action runs later in its own turn of the event loop, never inside the press; a
    // hot key unregistered in between does nothing.
    QMetaObject::invokeMethod(
        &m_actionContext,
        [this, id = identity.id] {
            // A copy: the action may unregister its own hot key.
            if (const std::function<void()> action = m_handlers.value(id))
                action();
        },
        Qt::QueuedConnection);
    return true;
}
