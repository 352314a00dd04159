#pragma once

#include <QList>
#include <QString>

namespace Platform {
class Dock;
}

// The desktop session's services that need the session bus, the X server or GSettings, as
// libparvel-session.so offers them to a program that loads it on first use (parvel-cli): the
// module and the program are built together, so Qt types cross between them as they are.
extern "C" {

struct PlatformSessionInterface {
    int version;
    // DistributedNotificationCenter::post
    void (*postNotification)(const QString &name, const QString &object);
    // WindowFocus::activateWindowsOf
    int (*activateWindowsOf)(const QList<qint32> &pids);
    // WindowClose::requestClose
    int (*requestClose)(const QList<qint32> &pids);
    // The desktop's dock (Dock::current() of the module).
    Platform::Dock *(*dock)();
    // WindowFocus::windowCountOf
    int (*windowCountOf)(const QList<qint32> &pids);
};

using PlatformSessionEntry = const PlatformSessionInterface *(*)();

} // extern "C"

namespace Platform::SessionModule {

inline constexpr int interfaceVersion = 2;
inline constexpr const char *file = "libparvel-session.so";
inline constexpr const char *entryName = "parvel_session_interface";

} // namespace Platform::SessionModule
