/*
 * Supplies the clock backed by real system time; it keeps no state, so separate instances from
 * system() are interchangeable.
 */
#include "VantoKit/Foundation/Async/VantoClock.h"

namespace {

class SystemClock final : public VantoClock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    std::chrono::steady_clock::time_point steadyNow() const override { return std::chrono::steady_clock::now(); }
};

} // namespace

std::shared_ptr<VantoClock> VantoClock::system()
{
    return std::make_shared<SystemClock>();
}
