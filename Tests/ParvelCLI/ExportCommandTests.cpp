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
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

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
        // Whole counts: "1 file", "1 symlink".
        return u"Exported Work: Mail → %1 (%2, %3 file%4, %5 symlink%6 skipped)"_s
            .arg(path, Platform::formatByteCount(QFileInfo(path).size(), Platform::ByteCountStyle::File))
            .arg(files)
            .arg(files == 1 ? u""_s : u"s"_s)
            .arg(links)
            .arg(links == 1 ? u""_s : u"s"_s);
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
    EXPECT_EQ(missing.stderrString(), u"Error: The option --output of export needs a value. Usage: parvel-cli export "
                                      "<id-or-name> [--output <Archive.zip>] [--config-only] [--json]\n"_s);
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

namespace {

// The command run by `script`, so its standard error is a terminal; standard output goes to
// `stdoutFile`. What the terminal showed (standard error alone), or nothing when `script` failed.
std::optional<QByteArray> runOnTerminal(const QStringList &arguments, const QString &stdoutFile)
{
    auto quoted = [](const QString &word) { return u"'"_s + QString(word).replace(u"'"_s, u"'\\''"_s) + u"'"_s; };
    QString command = u"exec "_s + quoted(TestPrograms::path(u"parvel-cli"_s));
    for (const QString &argument : arguments)
        command += u' ' + quoted(argument);
    command += u" > "_s + quoted(stdoutFile);
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"SHELL"_s, u"/bin/sh"_s);
    script.setProcessEnvironment(environment);
    script.setStandardInputFile(QProcess::nullDevice());
    script.start(u"script"_s, {u"-qec"_s, command, u"/dev/null"_s});
    if (!script.waitForFinished(120000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        return std::nullopt;
    return script.readAllStandardOutput();
}

} // namespace

// On a terminal the export redraws one line on standard error with the bytes packed of the
// total, and clears it at the end; with --json, or through a pipe, standard error stays empty
// and standard output holds byte for byte what it holds without a terminal.
TEST_F(ExportCommand, ProgressOnATerminalOnly)
{
    // Random bytes, so packing takes long enough for the line to be redrawn.
    QByteArray data(40 * 1000 * 1000, Qt::Uninitialized);
    QRandomGenerator(67).fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    FileTesting::writeFile(work.profileDirectoryPath + u"/Default/Cache.bin"_s, data);
    const QString archive = home.filePath(u"backup.zip"_s);
    const QString captured = home.filePath(u"stdout.txt"_s);

    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "--json" : "plain");
        QStringList arguments{u"export"_s, u"Work"_s, u"--output"_s, archive};
        if (json)
            arguments.append(u"--json"_s);
        // Each export stamps its own time into the archive, so two archives may differ in
        // size by a byte: each output's own size is taken out before they are compared.
        const auto withoutOwnSize = [&](QByteArray output) {
            return output.replace(QByteArray::number(QFileInfo(archive).size()), "<archive size>");
        };
        const VantoProcessResult piped = cli(arguments);
        ASSERT_EQ(piped.exitCode, 0) << piped.stderrString().toStdString();
        EXPECT_TRUE(piped.standardError.isEmpty());
        const QByteArray pipedOutput = withoutOwnSize(piped.standardOutput);

        const std::optional<QByteArray> terminal = runOnTerminal(arguments, captured);
        ASSERT_TRUE(terminal.has_value());
        EXPECT_EQ(withoutOwnSize(FileTesting::readFile(captured)), pipedOutput);
        if (json) {
            EXPECT_EQ(*terminal, QByteArray());
            continue;
        }
        EXPECT_TRUE(terminal->startsWith("\r\x1b[KExporting: ")) << terminal->left(80).toStdString();
        EXPECT_TRUE(terminal->endsWith("%)\r\x1b[K")) << terminal->right(80).toStdString();
        const QList<QByteArray> lines = terminal->chopped(4).mid(4).split('\r');
        EXPECT_GE(lines.size(), 2) << "the line is redrawn while the archive is packed";
        // Each redraw after the first begins by erasing the line it replaces.
        static const QRegularExpression line(u"^(?:\\x1b\\[K)?Exporting: [0-9.]+ (?:bytes|KB|MB) of 40 MB \\((\\d+)%\\)$"_s);
        int lastPercent = -1;
        for (const QByteArray &shown : lines) {
            const QRegularExpressionMatch match = line.match(QString::fromUtf8(shown));
            ASSERT_TRUE(match.hasMatch()) << shown.toStdString();
            const int percent = match.captured(1).toInt();
            EXPECT_GE(percent, lastPercent) << "never goes back";
            EXPECT_LE(percent, 100);
            lastPercent = percent;
        }
    }
}
