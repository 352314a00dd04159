/*
 * Supplies the real time: UTC for timestamps, and a steady reading for durations that changes to
 * the system clock do not disturb.
 */
#include "Parvel/ViewModel/Clock.h"

namespace {

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    std::chrono::steady_clock::time_point steadyNow() const override { return std::chrono::steady_clock::now(); }
};

} // namespace

std::shared_ptr<Clock> Clock::system()
{
    return std::make_shared<SystemClock>();
}
