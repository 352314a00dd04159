#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>

// The one way of running an operation that waits for workers and pauses: a member function of
// a QObject written as a coroutine that returns VantoTask<T> (VantoTask<> for no result).
//
//     VantoTask<> Model::refresh()
//     {
//         const QFuture<Snapshot> work = QtConcurrent::run(...); // on a worker
//         const Snapshot snapshot = co_await work;
//         publish(snapshot);                                     // back on the main thread
//     }
//
// Await named futures only: GCC 12 destroys the captures of a lambda twice when the lambda
// is a temporary of the co_await expression.
//
// It starts at once, on the main thread. Each `co_await` of a QFuture that has not finished
// suspends it; when the future finishes it resumes on the main thread through the event loop,
// but only while its object exists: once the object is gone it is destroyed instead and runs
// nothing more. The task is the operation's future, finished with its `co_return` value after
// its last statement (and cancelled when the operation was dropped that way), so callers and
// tests wait on it.
namespace VantoTaskDetail {

template <class T>
struct FutureAwaiter {
    QFuture<T> future;
    QPointer<QObject> owner;

    bool await_ready() const { return future.isFinished(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        auto *watcher = new QFutureWatcher<T>();
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, handle, owner = owner] {
            watcher->deleteLater();
            if (owner)
                handle.resume();
            else
                handle.destroy();
        });
        watcher->setFuture(future);
    }
    T await_resume() const
    {
        if constexpr (!std::is_void_v<T>)
            return future.result();
    }
};

template <class T>
struct PromiseBase {
    // Only member functions of QObject classes: the first argument is the object itself.
    template <class Owner, class... Arguments>
    explicit PromiseBase(Owner &owner, const Arguments &...) : owner(&owner)
    {
        static_assert(std::is_base_of_v<QObject, std::remove_cvref_t<Owner>>, "a VantoTask is a member function of a QObject");
    }

    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    // Kept in the task's future; it never reaches the event loop.
    void unhandled_exception()
    {
        promise.setException(std::current_exception());
        promise.finish();
    }

    template <class U>
    FutureAwaiter<U> await_transform(QFuture<U> future)
    {
        return {std::move(future), owner};
    }

    QPromise<T> promise;
    QPointer<QObject> owner;
};

template <class T>
struct Promise : PromiseBase<T> {
    using PromiseBase<T>::PromiseBase;
    void return_value(T value)
    {
        this->promise.addResult(std::move(value));
        this->promise.finish();
    }
};

template <>
struct Promise<void> : PromiseBase<void> {
    using PromiseBase<void>::PromiseBase;
    void return_void() { promise.finish(); }
};

} // namespace VantoTaskDetail

template <class T = void>
class VantoTask : public QFuture<T> {
public:
    struct promise_type : VantoTaskDetail::Promise<T> {
        using VantoTaskDetail::Promise<T>::Promise;
        VantoTask get_return_object()
        {
            this->promise.start();
            return VantoTask(this->promise.future());
        }
    };

    explicit VantoTask(QFuture<T> future) : QFuture<T>(std::move(future)) {}
};

// Finishes on a later turn of the event loop. Awaited between the parts of a long change, it
// lets the window paint and take input in between, instead of doing all of it in one turn.
inline QFuture<void> vantoNextTurn()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> turn = promise->future();
    QTimer::singleShot(0, QCoreApplication::instance(), [promise] { promise->finish(); });
    return turn;
}
