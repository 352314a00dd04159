#pragma once

#include <QFuture>

#include <chrono>
#include <memory>

// Every pause an operation makes between two steps goes through one of these, so tests
// decide when a pause is over instead of waiting for it.
class VantoSleeper {
public:
    virtual ~VantoSleeper() = default;

    // Finishes once the duration has passed; call on the main thread. Nothing cancels it:
    // whoever waits checks afterwards whether it still wants to go on.
    virtual QFuture<void> sleep(std::chrono::milliseconds duration) = 0;

    // Timers on the main thread's event loop.
    static std::shared_ptr<VantoSleeper> timers();
};
