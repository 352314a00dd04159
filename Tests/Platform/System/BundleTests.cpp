#include "Platform/Formats/PropertyList.h"
#include "Platform/System/Bundle.h"
#include "Support/Programs.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

void writeInfo(const QString &bundle, const QString &identifier)
{
    Platform::PropertyList::writeFile(bundle + u"/Contents/Info.plist"_s,
                                      QVariantMap{{u"CFBundleExecutable"_s, u"probe"_s}, {u"CFBundleIdentifier"_s, identifier}});
}

// What the running probe finds as its own bundle now: "<path>\t<identifier>".
QString askBundle(QProcess &probe)
{
    probe.write("\n");
    const QDeadlineTimer deadline(30'000);
    while (!probe.canReadLine() && !deadline.hasExpired() && probe.state() == QProcess::Running)
        probe.waitForReadyRead(100);
    return QString::fromUtf8(probe.readLine()).chopped(1);
}

} // namespace

// A program that keeps running while its bundle is moved or renamed (a launcher that stays
// beside its application) finds the bundle where it is now, each time it asks.
TEST(MainBundle, FollowsItsBundleMovedOrRenamedWhileItRuns)
{
    QTemporaryDir dir;
    const QString base = QDir(dir.path()).canonicalPath();
    const QString first = base + u"/Work.app"_s;
    ASSERT_TRUE(QDir().mkpath(first + u"/Contents/MacOS"_s));
    ASSERT_TRUE(QFile::copy(TestPrograms::path(u"bundle-probe"_s), first + u"/Contents/MacOS/probe"_s));
    writeInfo(first, u"com.example.work"_s);

    QProcess probe;
    probe.start(first + u"/Contents/MacOS/probe"_s, {});
    ASSERT_TRUE(probe.waitForStarted());
    EXPECT_EQ(askBundle(probe), first + u"\tcom.example.work"_s);
    EXPECT_EQ(askBundle(probe), first + u"\tcom.example.work"_s);

    // Renamed in place, then moved into another folder; each place says what it holds.
    const QString renamed = base + u"/Work Renamed.app"_s;
    ASSERT_TRUE(QDir().rename(first, renamed));
    writeInfo(renamed, u"com.example.renamed"_s);
    EXPECT_EQ(askBundle(probe), renamed + u"\tcom.example.renamed"_s);
    const QString moved = base + u"/Elsewhere/Work.app"_s;
    ASSERT_TRUE(QDir().mkpath(base + u"/Elsewhere"_s));
    ASSERT_TRUE(QDir().rename(renamed, moved));
    EXPECT_EQ(askBundle(probe), moved + u"\tcom.example.renamed"_s);

    // Back where it started, as it was at first.
    ASSERT_TRUE(QDir().rename(moved, first));
    writeInfo(first, u"com.example.work"_s);
    EXPECT_EQ(askBundle(probe), first + u"\tcom.example.work"_s);

    probe.closeWriteChannel();
    ASSERT_TRUE(probe.waitForFinished(30'000));
    EXPECT_EQ(probe.exitCode(), 0);
}
