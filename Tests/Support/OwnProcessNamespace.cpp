/*
 * Runs the current test again in a copy of the test program inside a new PID namespace and carries
 * its outcome back. After enter() a test goes on only if it returned true; on false the copy has
 * had its turn and the caller must return.
 */
#include "Support/OwnProcessNamespace.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace OwnProcessNamespace {
namespace {

constexpr const char *kInsideVariable = "PARVEL_OWN_PROCESS_NAMESPACE";

// The new namespace holds only for children, hence the fork; a fresh /proc shows its processes
// alone.
QStringList unshareArguments() { return {u"--pid"_s, u"--fork"_s, u"--mount-proc"_s, u"--kill-child"_s}; }

bool namespacesAvailable()
{
    // Tried once per process. If unshare cannot start or fails, tests run in the namespace they
    // are in.
    static const bool available = [] {
        QProcess probe;
        probe.start(u"unshare"_s, unshareArguments() << u"true"_s);
        return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }();
    return available;
}

} // namespace

bool enter()
{
    // The variable marks the copy, which would otherwise start copies of itself without end.
    if (qEnvironmentVariableIsSet(kInsideVariable) || !namespacesAvailable())
        return true;
    // Null outside a running test, so enter() belongs in a test's body.
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess copy;
    copy.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kInsideVariable), u"1"_s);
    copy.setProcessEnvironment(environment);
    copy.start(u"unshare"_s, unshareArguments() << QCoreApplication::applicationFilePath()
                                                  << u"--gtest_filter=%1.%2"_s.arg(QLatin1String(test->test_suite_name()),
                                                                                   QLatin1String(test->name())));
    const bool finished = copy.waitForFinished(240000);
    const QString output = QString::fromUtf8(copy.readAll());
    // Status 0 also comes from a skipped test or a filter that matched none, so the output
    // decides.
    if (finished && copy.exitCode() == 0 && output.contains(u"[  SKIPPED ] 1 test"_s))
        GTEST_MESSAGE_AT_(__FILE__, __LINE__, "skipped in its own process namespace", ::testing::TestPartResult::kSkip);
    else if (!finished || copy.exitStatus() != QProcess::NormalExit || copy.exitCode() != 0 ||
             !output.contains(u"[  PASSED  ] 1 test"_s))
        ADD_FAILURE() << "in its own process namespace:\n" << output.toStdString();
    return false;
}

} // namespace OwnProcessNamespace
