/*
 * Runs the notify-probe program as separate processes and judges them from outside, by the lines
 * the observer prints and by the exit code of a poster that has no bus address.
 */
#include "Support/Programs.h"

#include <QProcess>

#include <gtest/gtest.h>

// One process observes, another posts: the observer sees only its own name.
TEST(DistributedNotifications, ReachAnObserverInAnotherProcess)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    QProcess observer;
    observer.start(TestPrograms::path(QStringLiteral("notify-probe")),
                   {QStringLiteral("observe"), QStringLiteral("com.tavenmoor.test.ping"), QStringLiteral("5000")});
    ASSERT_TRUE(observer.waitForReadyRead(5000));
    // Posting has to wait for this line, or the notification could go out before the observer
    // listens.
    ASSERT_EQ(observer.readLine().trimmed(), QByteArray("ready"));

    // The other name is posted first, so if it got through, "no" would be the next line read
    // instead of "hello".
    TestPrograms::run(QStringLiteral("notify-probe"), {QStringLiteral("post"), QStringLiteral("com.tavenmoor.test.other"), QStringLiteral("no")});
    TestPrograms::run(QStringLiteral("notify-probe"), {QStringLiteral("post"), QStringLiteral("com.tavenmoor.test.ping"), QStringLiteral("hello")});
    ASSERT_TRUE(observer.waitForReadyRead(5000));
    EXPECT_EQ(observer.readLine().trimmed(), QByteArray("hello"));
    observer.kill();
    observer.waitForFinished();
}

TEST(DistributedNotifications, PostingWithoutABusIsANoOp)
{
    const VantoProcessResult result = TestPrograms::run(
        QStringLiteral("notify-probe"), {QStringLiteral("post"), QStringLiteral("x")},
        {{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString()}});
    EXPECT_EQ(result.exitCode, 0);
}
