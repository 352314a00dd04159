/*
 * Ties an observation of a distributed notification to a fresh object that the caller owns as its
 * token.
 */
#include "VantoKit/Suite/VantoSuiteObservation.h"

#include "Platform/Messaging/DistributedNotifications.h"

#include <QCoreApplication>

VantoSuiteObserverToken vantoSuiteObserve(const QString &name, std::function<void(const QString &object)> handler)
{
    auto token = std::make_unique<QObject>();
    // Without an application object the token stays on the calling thread.
    if (QCoreApplication *application = QCoreApplication::instance())
        token->moveToThread(application->thread());
    Platform::DistributedNotificationCenter::instance().observe(name, token.get(), std::move(handler));
    return token;
}
