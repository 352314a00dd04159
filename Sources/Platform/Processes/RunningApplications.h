#pragma once

#include "Platform/Processes/Processes.h"
#include "Platform/X11/WindowFocus.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace Platform {

// A process of this user that runs an application bundle's executable.
struct RunningApplication {
    qint32 pid = 0;
    QString bundlePath;
    // Empty when the bundle names none.
    QString bundleIdentifier;
    // The bundle's display name (Bundle::displayName).
    QString name;
    std::optional<QDateTime> launchDate;
};

// The running applications of this user. A process belongs to the bundle X when its
// executable lies in "X.app/Contents/MacOS/", or when it is an interpreter running a script
// that lies there.
namespace RunningApplications {

// In ascending process identifier order.
QList<RunningApplication> all(const ProcessTable &table);
// The same without a table: reads no more of a process than deciding whether it is one needs
// (for callers that only ask which applications run). Inside a SharedLook, the first call
// scans and the others of this thread answer from that scan.
QList<RunningApplication> all();

// The bundle the process runs, decided as `all` does (its executable, or the script an
// interpreter runs); nothing when it runs none or cannot be inspected.
std::optional<QString> bundleOf(qint32 pid);

// One evaluation that asks several times which applications run (whether this sibling runs,
// and that one…) shares one scan of the processes while it lives on the caller's stack.
class SharedLook {
public:
    SharedLook();
    ~SharedLook();
    SharedLook(const SharedLook &) = delete;
    SharedLook &operator=(const SharedLook &) = delete;

private:
    std::optional<QList<RunningApplication>> m_list;
    std::optional<QList<RunningApplication>> *m_outer;
};
// Brings the application's windows to the front; false when none came forward.
inline bool activate(const RunningApplication &application)
{
    return WindowFocus::activateWindowsOf(application.pid) > 0;
}

} // namespace RunningApplications
} // namespace Platform
