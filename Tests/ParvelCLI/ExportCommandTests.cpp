#include "ParvelCore/Builder/CloneArchiveManifest.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Formats/Json.h"
#include "Platform/Formats/ZipArchiveReader.h"
#include "Support/FileTesting.h"
#include "Support/Programs.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ExportCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        work.name = u"Work: Mail"_s;
        work.profileDirectoryPath = home.filePath(u"ParvelData/Work- Mail-1a2b3c4d"_s);
        FileTesting::writeFile(work.profileDirectoryPath + u"/Default/Cookies"_s, "cookies");
        FileTesting::writeFile(work.profileDirectoryPath + u"/Default/History"_s, "history");
        FileTesting::makeLink(home.filePath(u"Documents"_s), work.profileDirectoryPath + u"/Home/Documents"_s);
        ParvelStore(ParvelPaths::appSupportRoot()).saveClones({work});
        storeBefore = FileTesting::readFile(ParvelPaths::clonesManifestPath());
    }
    static VantoProcessResult cli(const QStringList &arguments) { return TestPrograms::run(u"parvel-cli"_s, arguments); }
    static QString report(const QString &path, int files, int links)
    {
        return u"Exported Work: Mail → %1 (%2, %3 files, %4 symlinks skipped)"_s.arg(
            path, Platform::formatByteCount(QFileInfo(path).size(), Platform::ByteCountStyle::File)).arg(files).arg(links);
    }

    TempHome home;
    CloneInstance work;
    QByteArray storeBefore;
};

} // namespace

TEST_F(ExportCommand, WritesToTheDesktopByDefault)
{
    const QString expected = home.filePath(u"Desktop/Work- Mail.parvel.zip"_s);
    // "--output" as the last argument has no value: a usage error, and nothing is written.
    const VantoProcessResult missing = cli({u"export"_s, u"Work"_s, u"--output"_s});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.stderrString(), u"Error: --output needs a value.\n"_s);
    EXPECT_FALSE(QFileInfo::exists(expected));
    const VantoProcessResult result = cli({u"export"_s, u"Work"_s});
    EXPECT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    EXPECT_EQ(result.stdoutString(), report(expected, 2, 1) + u'\n');
    EXPECT_TRUE(QFileInfo(expected).isFile());
    EXPECT_EQ(FileTesting::readFile(ParvelPaths::clonesManifestPath()), storeBefore) << "export never writes the store";
}

TEST_F(ExportCommand, JsonPayloadAndConfigOnly)
{
    const QString archive = home.filePath(u"backups/work.zip"_s);
    VantoProcessOptions options;
    options.captureFullStdout = true;
    options.workingDirectory = home.path();
    // A relative output path is taken against the current folder.
    const VantoProcessResult result = VantoProcessRunner::run(
        TestPrograms::path(u"parvel-cli"_s), {u"export"_s, u"--config-only"_s, u"--output"_s, u"backups/work.zip"_s, u"--json"_s, u"work"_s}, options);
    EXPECT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    const QJsonObject payload = Json::parse(result.standardOutput).toObject();
    EXPECT_EQ(payload, (QJsonObject{{u"summary"_s, report(archive, 0, 0)},
                                    {u"archivePath"_s, archive},
                                    {u"archiveBytes"_s, QFileInfo(archive).size()},
                                    {u"copiedFileCount"_s, 0},
                                    {u"skippedSymlinkCount"_s, 0}}));
    EXPECT_TRUE(result.stderrString().isEmpty());
}

TEST_F(ExportCommand, AFolderInTheWayIsNeverDeleted)
{
    const QString folder = home.filePath(u"Desktop/Work- Mail.parvel.zip"_s);
    FileTesting::writeFile(folder + u"/precious.txt"_s, "keep me");
    const VantoProcessResult result = cli({u"export"_s, u"Work"_s, u"--json"_s});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.standardOutput.isEmpty());
    EXPECT_EQ(result.stderrString(), u"Error: Failed to assemble the clone application bundle: Archive export failed: "_s + folder +
                                         u" is a folder; only a file there can be replaced by the archive.\n"_s);
    EXPECT_EQ(FileTesting::readFile(folder + u"/precious.txt"_s), "keep me");
    EXPECT_EQ(FileTesting::tree(home.filePath(u"Desktop"_s)), (QStringList{u"Work- Mail.parvel.zip/"_s, u"Work- Mail.parvel.zip/precious.txt"_s}));
}

TEST_F(ExportCommand, UsageAndUnknownClone)
{
    VantoProcessResult result = cli({u"export"_s, u"--output"_s, u"x.zip"_s});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.stderrString(),
              u"Error: Usage: parvel-cli export <id-or-name> [--output <Archive.zip>] [--config-only] [--json]\n"_s);
    result = cli({u"export"_s, u"Chat"_s});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.stderrString(), u"Error: No clone matched 'Chat'.\n"_s);
    EXPECT_TRUE(result.standardOutput.isEmpty());
}

// Two exports of two clones to one path at once: each writes its own partial archive, both
// succeed, and the file at the path is one whole archive of one clone (its manifest and all
// of its profile data, nothing of the other's), with no partial file left beside it.
TEST_F(ExportCommand, TwoExportsToOnePathAtOnceLeaveOneWholeArchive)
{
    CloneInstance chat;
    chat.name = u"Chat"_s;
    chat.profileDirectoryPath = home.filePath(u"ParvelData/Chat-5e6f7a8b"_s);
    for (int i = 0; i < 12; ++i) {
        FileTesting::writeFile(work.profileDirectoryPath + u"/Default/work%1.bin"_s.arg(i), QByteArray(1 << 20, 'w'));
        FileTesting::writeFile(chat.profileDirectoryPath + u"/Default/chat%1.bin"_s.arg(i), QByteArray(1 << 20, 'c'));
    }
    ParvelStore(ParvelPaths::appSupportRoot()).saveClones({work, chat});
    const QString archive = home.filePath(u"Shared/backup.zip"_s);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        QList<QProcess *> runs;
        for (const QString &name : {u"Work"_s, u"Chat"_s}) {
            auto *process = new QProcess;
            process->start(TestPrograms::path(u"parvel-cli"_s), {u"export"_s, name, u"--output"_s, archive, u"--json"_s});
            runs.append(process);
        }
        for (QProcess *process : std::as_const(runs)) {
            ASSERT_TRUE(process->waitForFinished(60000));
            EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
        }
        qDeleteAll(runs);
        EXPECT_EQ(QDir(home.filePath(u"Shared"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{u"backup.zip"_s});

        QTemporaryDir unpacked;
        Platform::ZipArchiveReader(archive).extractAll(unpacked.path());
        const QString top = unpacked.filePath(QDir(unpacked.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0));
        const CloneInstance inside =
            CloneArchiveService::CloneArchiveManifest::decode(FileTesting::readFile(top + u"/clone-manifest.json"_s)).clone;
        const QString prefix = inside.id == work.id ? u"work"_s : u"chat"_s;
        QStringList files = QDir(top + u"/profile-data/Default"_s).entryList(QDir::Files);
        files.removeAll(u"Cookies"_s);
        files.removeAll(u"History"_s);
        EXPECT_EQ(files.size(), 12) << files.join(u' ').toStdString();
        for (const QString &file : std::as_const(files))
            EXPECT_TRUE(file.startsWith(prefix)) << file.toStdString();
    }
}
