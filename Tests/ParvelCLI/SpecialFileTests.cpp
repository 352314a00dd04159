// A pipe or a device where a command reads a file: the command ends at once with an error
// that names the file, instead of waiting forever or filling its memory.
#include "ParvelCore/Model/ParvelPaths.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/Programs.h"
#include "Support/TempHome.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

enum class Special { pipe, device };

void plant(Special kind, const QString &path)
{
    QFile::remove(path);
    FileTesting::makeFolder(QFileInfo(path).absolutePath());
    if (kind == Special::pipe)
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        FileTesting::makeLink(u"/dev/zero"_s, path);
}

struct Outcome {
    bool finished = false;
    int exitCode = -1;
    QString standardError;
};

// The command, given ten seconds: a hang shows as an unfinished run.
Outcome runGuarded(const QStringList &arguments)
{
    QProcess process;
    process.start(TestPrograms::path(u"parvel-cli"_s), arguments);
    Outcome outcome;
    outcome.finished = process.waitForFinished(10000);
    if (!outcome.finished) {
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.standardError = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

} // namespace

TEST(SpecialFiles, APipeOrDeviceInPlaceOfTheStoreOrAnInfoPlistEndsTheCommandWithAClearError)
{
    TempHome home;
    const QString store = ParvelPaths::clonesManifestPath();
    const QString app = FixtureApps::make(home.path(), FixtureApps::plain(u"Notes"_s));
    const QString infoPlist = app + u"/Contents/Info.plist"_s;
    const QByteArray plist = FileTesting::readFile(infoPlist);
    const struct {
        QString file;
        QStringList arguments;
    } cases[] = {
        {store, {u"list"_s}},
        {store, {u"launch"_s, u"Notes"_s}},
        {infoPlist, {u"detect"_s, app}},
        {infoPlist, {u"create"_s, app, u"--no-dock"_s}},
    };
    for (const auto &c : cases) {
        for (const Special kind : {Special::pipe, Special::device}) {
            plant(kind, c.file);
            const Outcome outcome = runGuarded(c.arguments);
            const std::string what = c.arguments.join(u' ').toStdString() + (kind == Special::pipe ? " (pipe)" : " (device)");
            ASSERT_TRUE(outcome.finished) << what << " still runs after ten seconds";
            EXPECT_EQ(outcome.exitCode, 1) << what;
            EXPECT_TRUE(outcome.standardError.startsWith(u"Error: "_s)) << what << ": " << outcome.standardError.toStdString();
            EXPECT_TRUE(outcome.standardError.contains(c.file)) << what << ": " << outcome.standardError.toStdString();
            EXPECT_TRUE(outcome.standardError.contains(kind == Special::pipe ? u"named pipe"_s : u"device"_s))
                << what << ": " << outcome.standardError.toStdString();
        }
        QFile::remove(c.file);
    }
    FileTesting::writeFile(infoPlist, plist);
    // Nothing was made of the application whose Info.plist could not be read.
    EXPECT_FALSE(QFileInfo::exists(home.filePath(u"Applications/Parvel Apps"_s)));
}
