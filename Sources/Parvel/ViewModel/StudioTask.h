#pragma once

#include "VantoKit/Foundation/Async/VantoTask.h"

#include <QFutureWatcher>
#include <QObject>

#include <utility>

// The studio's operations are the kit's main-thread tasks.
template <class T>
using StudioTaskOf = VantoTask<T>;
using StudioTask = VantoTask<>;

// Hands the task's result to `apply` on the main thread, while `owner` (a state object that a
// closed sheet takes with it) still exists; a task dropped without a result calls nothing.
template <class T, class Apply>
void whenFinished(QObject &owner, const StudioTaskOf<T> &task, Apply apply)
{
    auto *watcher = new QFutureWatcher<T>(&owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, &owner, [watcher, apply = std::move(apply)] {
        watcher->deleteLater();
        if (watcher->future().resultCount() > 0)
            apply(watcher->result());
    });
    watcher->setFuture(task);
}
