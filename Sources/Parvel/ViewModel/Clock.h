#pragma once

#include <QDateTime>

#include <chrono>
#include <memory>

// The studio's time: the wall clock for the dates it records and a steady clock, finer than a
// millisecond, for how long a step took. Tests give the model one they move by hand.
class Clock {
public:
    virtual ~Clock() = default;

    // UTC.
    virtual QDateTime now() const = 0;
    virtual std::chrono::steady_clock::time_point steadyNow() const = 0;

    // The system's clocks.
    static std::shared_ptr<Clock> system();
};
