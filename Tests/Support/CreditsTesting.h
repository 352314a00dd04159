#pragma once

#include "Platform/Desktop/UrlOpener.h"
#include "Support/EventLoopWait.h"
#include "Support/LanguageEnvironment.h"
#include "Support/LocalHttpServer.h"
#include "VantoKit/Credits/VantoCreditsAccountStore.h"
#include "VantoKit/Foundation/Async/VantoClock.h"
#include "VantoKit/Foundation/Async/VantoSleeper.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFuture>
#include <QHostAddress>
#include <QPromise>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

// What the credits tests share: waiting on the main thread's event loop, playing the
// browser against the sign-in's loopback port, and counting this process's descriptors.
namespace CreditsTesting {

inline bool waitUntil(const std::function<bool()> &condition, int limitMilliseconds = 20000)
{
    return runEventsUntil(condition, QDeadlineTimer(limitMilliseconds));
}

template <class T>
bool finished(const QFuture<T> &future, int limitMilliseconds = 20000)
{
    return waitUntil([&] { return future.isFinished(); }, limitMilliseconds);
}

// A JSON answer of the test server.
inline LocalHttpServer::Response json(int status, const QByteArray &body, QList<QPair<QByteArray, QByteArray>> headers = {})
{
    return {.status = status, .contentType = "application/json", .body = body, .headers = std::move(headers)};
}

// Sends `request` as it is to the port and returns all it answered before closing; empty
// when it closed without an answer. `hangUp` closes this side once the request is sent.
inline QByteArray sendRaw(quint16 port, const QByteArray &request, bool hangUp = false)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(10000))
        return "not connected";
    socket.write(request);
    socket.waitForBytesWritten(10000);
    if (hangUp) {
        socket.disconnectFromHost();
        return {};
    }
    QByteArray answer;
    QDeadlineTimer deadline(20000);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(200);
        answer += socket.readAll();
    }
    return answer + socket.readAll();
}

// A browser's request for the target.
inline QByteArray browse(quint16 port, const QByteArray &target)
{
    return sendRaw(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: test\r\n\r\n");
}

inline bool refusesConnections(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return !socket.waitForConnected(5000) && socket.error() == QAbstractSocket::ConnectionRefusedError;
}

inline qsizetype openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

// Time the test controls: a pause moves the clock by its length and is over at once, unless
// the test holds pauses; a held pause waits until release().
class FakeTime : public VantoClock, public VantoSleeper {
public:
    QDateTime now() const override { return m_wall; }
    std::chrono::steady_clock::time_point steadyNow() const override { return m_steady; }
    void advance(std::chrono::milliseconds duration)
    {
        m_steady += duration;
        m_wall = m_wall.addMSecs(duration.count());
    }

    QFuture<void> sleep(std::chrono::milliseconds duration) override
    {
        pauses.append(duration);
        if (!holdPauses) {
            advance(duration);
            return QtFuture::makeReadyFuture();
        }
        m_held = std::make_shared<QPromise<void>>();
        m_held->start();
        return m_held->future();
    }
    bool isPaused() const { return m_held != nullptr; }
    void release()
    {
        if (const std::shared_ptr<QPromise<void>> held = std::exchange(m_held, nullptr))
            held->finish();
    }

    bool holdPauses = false;
    QList<std::chrono::milliseconds> pauses;

private:
    QDateTime m_wall = QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC);
    std::chrono::steady_clock::time_point m_steady{std::chrono::hours(1)};
    std::shared_ptr<QPromise<void>> m_held;
};

// An account store in English over a scripted gateway, on the test's clock, with the
// browser's openings recorded instead of made.
struct CreditsAccountTest : ::testing::Test {
    LanguageEnvironment environment{"en"};
    LocalHttpServer gateway;
    std::shared_ptr<FakeTime> time = std::make_shared<FakeTime>();
    std::shared_ptr<VantoCreditsAccountManager> manager;
    std::unique_ptr<VantoCreditsAccountStore> store;
    QList<QUrl> opened;
    std::optional<Platform::UrlOpener::ScopedHandler> recorder;

    void SetUp() override
    {
        environment.set("TAVENMOOR_ACCOUNT_DIR", std::nullopt);
        environment.set("GLENVAR_ACCOUNT_DIR", std::nullopt);
        environment.set("TAVENMOOR_API_URL", gateway.baseUrl().toUtf8());
        manager = std::make_shared<VantoCreditsAccountManager>();
        store = std::make_unique<VantoCreditsAccountStore>(manager, time, time);
        recorder.emplace([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
    }
};

} // namespace CreditsTesting
