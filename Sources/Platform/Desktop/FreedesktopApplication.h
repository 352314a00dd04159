#pragma once

#include <QStringList>

// The desktop's way to hand files and addresses to an application that already runs: the
// org.freedesktop.Application interface that the application exports on the session bus
// under its well-known name.
namespace Platform::FreedesktopApplication {

// Calls Open on every well-known name that the process `pid` owns until one takes the items
// (absolute paths go as file URIs, anything else as given). False without a session bus,
// when the process owns no such name, or when it refused them.
// `busAddress` names the bus the application runs on when it is not this process's session bus.
bool open(qint32 pid, const QStringList &items, const QString &busAddress = {});

} // namespace Platform::FreedesktopApplication
