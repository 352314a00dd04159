#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <type_traits>

// Runs `work` on the main thread and waits for its result; at once when already there (or
// when there is no application object, hence no other thread to hand it to).
template <class Work>
auto vantoOnMainThread(Work work) -> decltype(work())
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread())
        return work();
    if constexpr (std::is_void_v<decltype(work())>) {
        QMetaObject::invokeMethod(application, [&] { work(); }, Qt::BlockingQueuedConnection);
    } else {
        decltype(work()) result{};
        QMetaObject::invokeMethod(application, [&] { result = work(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}
