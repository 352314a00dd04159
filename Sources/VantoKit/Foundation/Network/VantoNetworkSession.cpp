/*
 * Hands out one network access manager, created on first use and owned by the application object.
 */
#include "VantoKit/Foundation/Network/VantoNetworkSession.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThread>

QNetworkAccessManager &VantoNetworkSession::shared()
{
    Q_ASSERT(QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread());
    // Becomes null when the application deletes the manager, so a later call creates a new one.
    static QPointer<QNetworkAccessManager> session;
    if (!session)
        session = new QNetworkAccessManager(QCoreApplication::instance());
    return *session;
}
