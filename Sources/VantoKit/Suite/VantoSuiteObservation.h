#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// Keeps one observation of a distributed notification alive; destroying it ends the
// observation. It lives on the main thread, where the handlers run.
using VantoSuiteObserverToken = std::unique_ptr<QObject>;

// Calls the handler on the main thread with the object of every notification of that name.
// Without a session bus nothing arrives, but the token is made all the same.
VantoSuiteObserverToken vantoSuiteObserve(const QString &name, std::function<void(const QString &object)> handler);
