/*
 * Turns single-shot Qt timers into futures that finish when the time is up.
 */
#include "VantoKit/Foundation/Async/VantoSleeper.h"

#include <QCoreApplication>
#include <QPromise>
#include <QTimer>

namespace {

class TimerSleeper final : public VantoSleeper {
public:
    QFuture<void> sleep(std::chrono::milliseconds duration) override
    {
        // Shared with the timer's lambda, which keeps the promise alive after return; destroying
        // it unfinished would cancel the future.
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        QTimer::singleShot(duration, QCoreApplication::instance(), [promise] { promise->finish(); });
        return promise->future();
    }
};

} // namespace

std::shared_ptr<VantoSleeper> VantoSleeper::timers()
{
    return std::make_shared<TimerSleeper>();
}
