/*
 * Gathers plain functions that forward to the module's session classes in one static table, and
 * exports a C entry that returns it under an unmangled name a loader can look up.
 */
#include "Platform/Session/SessionModule.h"

#include "Platform/Desktop/Dock.h"
#include "Platform/Messaging/DistributedNotifications.h"
#include "Platform/X11/WindowClose.h"
#include "Platform/X11/WindowFocus.h"

namespace {

void postNotification(const QString &name, const QString &object)
{
    Platform::DistributedNotificationCenter::post(name, object);
}

int activateWindowsOf(const QList<qint32> &pids)
{
    return Platform::WindowFocus::activateWindowsOf(pids);
}

int windowCountOf(const QList<qint32> &pids)
{
    return Platform::WindowFocus::windowCountOf(pids);
}

Platform::Dock *desktopDock()
{
    return &Platform::Dock::current();
}

} // namespace

extern "C" __attribute__((visibility("default"))) const PlatformSessionInterface *parvel_session_interface()
{
    // The initializers go by position and must follow the struct's field order; three of these
    // functions share one signature, so swapping them would still compile.
    static const PlatformSessionInterface interface{Platform::SessionModule::interfaceVersion, postNotification,
                                                    activateWindowsOf, Platform::WindowClose::requestClose,
                                                    desktopDock, windowCountOf};
    return &interface;
}
