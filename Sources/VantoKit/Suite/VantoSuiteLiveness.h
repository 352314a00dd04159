#pragma once

#include "Platform/Processes/Processes.h"

#include <QDateTime>

#include <functional>

// The freshness rule of every live-status record and live tile: written recently enough, by a
// process that still exists.
namespace VantoSuiteLiveness {

using Probe = std::function<Platform::ProcessProbe(qint32 pid)>;
// Replaces how a process is asked whether it exists (tests: a process of another user); none
// restores the signal-0 probe.
void setProbe(Probe probe);

// False for 0 and below; otherwise whether the process exists, one of another user included.
bool isPIDAlive(qint32 pid);
// The timestamp lies at most maxAgeSeconds from now, either way (a maximum that is negative or
// not a number admits nothing), and the sender is alive.
bool isFresh(const QDateTime &timestamp, qint32 senderPID, const QDateTime &now, double maxAgeSeconds);

} // namespace VantoSuiteLiveness
