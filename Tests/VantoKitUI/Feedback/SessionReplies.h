#pragma once

#include "VantoKit/Foundation/Network/VantoNetworkSession.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTest>

// Counts the replies of the shared network session that finish while it lives, so a test
// can wait for a request whose sender has gone.
class SessionReplies {
public:
    SessionReplies()
        : m_counting(QObject::connect(&VantoNetworkSession::shared(), &QNetworkAccessManager::finished,
                                      [this] { ++m_finished; }))
    {
    }
    ~SessionReplies() { QObject::disconnect(m_counting); }
    SessionReplies(const SessionReplies &) = delete;
    SessionReplies &operator=(const SessionReplies &) = delete;

    // Waits until `count` replies have finished and their completions have run.
    bool waitFor(int count)
    {
        const bool arrived = QTest::qWaitFor([&] { return m_finished >= count; }, 60000);
        QCoreApplication::processEvents();
        return arrived;
    }

private:
    int m_finished = 0;
    QMetaObject::Connection m_counting;
};
