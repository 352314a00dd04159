/*
 * Judges a record by its age and by whether its sender still exists, asking a replaceable probe
 * or, when none is set, the platform's.
 */
#include "VantoKit/Suite/VantoSuiteLiveness.h"

#include <cmath>
#include <mutex>

namespace VantoSuiteLiveness {
namespace {

std::mutex probeLock;

Probe &currentProbe()
{
    static Probe probe;
    return probe;
}

} // namespace

void setProbe(Probe probe)
{
    std::lock_guard lock(probeLock);
    currentProbe() = std::move(probe);
}

bool isPIDAlive(qint32 pid)
{
    if (pid <= 0)
        return false;
    Probe probe;
    {
        // Copied out so that the probe runs without the lock and may itself call setProbe.
        std::lock_guard lock(probeLock);
        probe = currentProbe();
    }
    return (probe ? probe(pid) : Platform::probeProcess(pid)) != Platform::ProcessProbe::gone;
}

bool isFresh(const QDateTime &timestamp, qint32 senderPID, const QDateTime &now, double maxAgeSeconds)
{
    const double age = std::abs(double(timestamp.msecsTo(now))) / 1000.0;
    return age <= maxAgeSeconds && isPIDAlive(senderPID);
}

} // namespace VantoSuiteLiveness
