#pragma once

#include <QDateTime>

#include <chrono>
#include <memory>

// Time as the kit's operations read it: the wall clock for the dates they record and a steady
// clock, finer than a millisecond, for how long something took and when it is due. Tests
// give an operation one they move by hand.
class VantoClock {
public:
    virtual ~VantoClock() = default;

    // UTC.
    virtual QDateTime now() const = 0;
    virtual std::chrono::steady_clock::time_point steadyNow() const = 0;

    // The system's clocks.
    static std::shared_ptr<VantoClock> system();
};
