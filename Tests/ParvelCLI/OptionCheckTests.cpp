/*
 * Checks that the tool examines its arguments before it does any work, by comparing a digest of
 * the whole temporary home before and after each run. One clone, a file in its profile and an
 * exported archive are prepared first, and the snapshot is taken after that. Refused command
 * lines, help requests and a few direct calls to the argument check follow, none of which may
 * change the home. The real delete comes last because it erases what the earlier comparisons rely
 * on.
 */
#include "CliTesting.h"

#include "ParvelCLI/Commands.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "Support/FileTesting.h"
#include "Support/TempHome.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace CliTesting {

namespace {

// Every file and folder below the root with a digest of its bytes: the store, the profile
// folders, the shortcuts, their menu entries, the claims of runs, the dock's settings.
QStringList snapshot(const QString &root)
{
    // One entry per item: its path relative to the root and, for a regular file, a space and the
    // 40 hex digits of its SHA-1. An added, removed, renamed or altered file changes the list; a
    // new time stamp does not.
    QStringList entries;
    // Hidden covers the dot folders, where much of the state lies, and System covers links whose
    // target is missing. Linked folders are listed but not entered, so a link back to the home
    // cannot cause a loop.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        QString entry = QDir(root).relativeFilePath(info.filePath());
        // Links and folders are recorded by path alone. Reading through a link would record its
        // target's bytes as though they were the link's own.
        if (info.isFile() && !info.isSymLink())
            entry += u' ' + QString::fromLatin1(
                                QCryptographicHash::hash(FileTesting::readFile(info.filePath()), QCryptographicHash::Sha1).toHex());
        entries.append(entry);
    }
    // A directory iterator promises no order, so two listings of the same tree can be compared
    // only once they are sorted.
    entries.sort();
    return entries;
}

// Like the maintenance fixture, it starts from an empty clone list; home comes first because the
// other members build their paths from it.
struct OptionChecks : ::testing::Test {
    TempHome home;
    QString cli = installCli(home.filePath(u"bin"_s));
    QString launcher = writeLauncher(home.filePath(u"bin/parvel-launcher"_s));
    QString output = home.filePath(u"Out"_s);

    VantoProcessResult tool(const QStringList &arguments) const { return run(cli, arguments); }
};

} // namespace

// A word a command does not take ends the run before anything is done: a misspelt option, one
// of another command, a value option without its value, a second main argument. "--help" after
// a command prints that command's usage and does nothing else. The home (store, profile folders,
// shortcuts, menu entries, claims) holds the same bytes after each.
TEST_F(OptionChecks, EveryCommandRefusesWhatItDoesNotTakeAndDoesNothing)
{
    // The name contains a space on purpose. Given without quotes it reaches the tool as two words,
    // which is the "Unexpected argument Test2" case below.
    const VantoProcessResult made = tool({u"create-web"_s, u"https://example.org"_s, u"--name"_s, u"Typo Test2"_s,
                                          u"--output"_s, output, u"--no-dock"_s, u"--json"_s});
    ASSERT_EQ(made.exitCode, 0) << made.stderrString().toStdString();
    const QString profile =
        jsonOf(made).value(u"created"_s).toArray().first().toObject().value(u"profileDirectoryPath"_s).toString();
    FileTesting::writeFile(profile + u"/Documents/thesis.txt"_s, "the user's own file");
    const QString archive = home.filePath(u"Typo.zip"_s);
    // Exported before the snapshot, so the archive belongs to the expected state and the import
    // cases name a file that exists.
    ASSERT_EQ(tool({u"export"_s, u"Typo Test2"_s, u"--output"_s, archive}).exitCode, 0);
    const QStringList before = snapshot(home.path());
    // This test does not create the app, so the detect and create cases also show that the
    // arguments are checked before the app is looked for.
    const QString app = home.filePath(u"Apps/Notes.app"_s);

    // Takes the expected usage text from the program's own table. The first case below spells its
    // line out in full, so the table is checked against fixed text at least once.
    const auto usageOf = [](const char *word) { return ParvelCLI::usageLine(QLatin1StringView(word)); };
    const struct {
        QStringList arguments;
        QString error;
    } refused[] = {
        // The delete the user meant with --keep-data.
        {{u"delete"_s, u"Typo Test2"_s, u"--keepdata"_s},
         u"Unknown option --keepdata for delete. Usage: parvel-cli delete <id-or-name> [--keep-data] [--json]"_s},
        {{u"delete"_s, u"--keep-data"_s, u"Typo Test2"_s, u"--bogus"_s}, u"Unknown option --bogus for delete. Usage: "_s + usageOf("delete")},
        {{u"delete"_s, u"Typo"_s, u"Test2"_s}, u"Unexpected argument Test2 for delete. Usage: "_s + usageOf("delete")},
        {{u"list"_s, u"--bogus"_s}, u"Unknown option --bogus for list. Usage: "_s + usageOf("list")},
        {{u"list"_s, u"--runing"_s}, u"Unknown option --runing for list. Usage: "_s + usageOf("list")},
        {{u"list"_s, u"all"_s}, u"Unexpected argument all for list. Usage: "_s + usageOf("list")},
        {{u"detect"_s, app, u"--jsn"_s}, u"Unknown option --jsn for detect. Usage: "_s + usageOf("detect")},
        {{u"create"_s, app, u"--nmae"_s, u"X"_s}, u"Unknown option --nmae for create. Usage: "_s + usageOf("create")},
        {{u"create"_s, app, u"--name"_s}, u"The option --name of create needs a value. Usage: "_s + usageOf("create")},
        {{u"create"_s, app, u"--dest"_s, output}, u"Unknown option --dest for create. Usage: "_s + usageOf("create")},
        {{u"create-web"_s, u"https://example.org"_s, u"--strategy"_s, u"home"_s},
         u"Unknown option --strategy for create-web. Usage: "_s + usageOf("create-web")},
        {{u"create-web"_s, u"https://example.org"_s, u"--count"_s}, u"The option --count of create-web needs a value. Usage: "_s + usageOf("create-web")},
        {{u"launch"_s, u"Typo Test2"_s, u"--force"_s}, u"Unknown option --force for launch. Usage: "_s + usageOf("launch")},
        {{u"stop"_s, u"Typo Test2"_s, u"--forse"_s}, u"Unknown option --forse for stop. Usage: "_s + usageOf("stop")},
        {{u"rebuild"_s, u"Typo Test2"_s, u"--reset"_s}, u"Unknown option --reset for rebuild. Usage: "_s + usageOf("rebuild")},
        {{u"rebuild"_s, u"Typo Test2"_s, u"--reset-data"_s, u"Other"_s}, u"Unexpected argument Other for rebuild. Usage: "_s + usageOf("rebuild")},
        {{u"migrate-profiles"_s, u"--dest"_s}, u"The option --dest of migrate-profiles needs a value. Usage: "_s + usageOf("migrate-profiles")},
        {{u"migrate-profiles"_s, u"--destination"_s, output}, u"Unknown option --destination for migrate-profiles. Usage: "_s + usageOf("migrate-profiles")},
        {{u"migrate-profiles"_s, output}, u"Unexpected argument "_s + output + u" for migrate-profiles. Usage: "_s + usageOf("migrate-profiles")},
        {{u"dock-add"_s, u"Typo Test2"_s, u"--all"_s}, u"Unknown option --all for dock-add. Usage: "_s + usageOf("dock-add")},
        {{u"dock-remove"_s, u"Typo Test2"_s, u"-j"_s}, u"Unknown option -j for dock-remove. Usage: "_s + usageOf("dock-remove")},
        {{u"export"_s, u"Typo Test2"_s, u"--config"_s}, u"Unknown option --config for export. Usage: "_s + usageOf("export")},
        {{u"export"_s, u"Typo Test2"_s, u"--output"_s}, u"The option --output of export needs a value. Usage: "_s + usageOf("export")},
        {{u"import"_s, archive, u"--nodock"_s}, u"Unknown option --nodock for import. Usage: "_s + usageOf("import")},
        {{u"import"_s, archive, u"--output"_s}, u"The option --output of import needs a value. Usage: "_s + usageOf("import")},
        {{u"clean-cache"_s, u"--al"_s}, u"Unknown option --al for clean-cache. Usage: "_s + usageOf("clean-cache")},
        {{u"doctor"_s, u"--JSON"_s}, u"Unknown option --JSON for doctor. Usage: "_s + usageOf("doctor")},
        {{u"doctor"_s, u"extra"_s}, u"Unexpected argument extra for doctor. Usage: "_s + usageOf("doctor")},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const VantoProcessResult result = tool(c.arguments);
        // Exit code 2 marks a command line that was not accepted, apart from the 1 that a command
        // returns when it ran and failed.
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.stderrString(), u"Error: "_s + c.error + u'\n');
        EXPECT_TRUE(result.standardOutput.isEmpty());
        // Compared inside the loop, so the trace names the first command line that changed
        // something.
        EXPECT_EQ(snapshot(home.path()), before);
    }

    // "--help" (or "-h") wherever an option may stand: the command's usage, nothing done.
    for (const ParvelCLI::CommandEntry &entry : ParvelCLI::commandTable()) {
        // Goes through the program's command table, so a command added there is tested without a
        // change here.
        const QString word = QLatin1StringView(entry.word);
        // Help wins over other mistakes: after an unknown option, and after a main argument even
        // for commands such as list and doctor that take none.
        for (const QStringList &arguments : {QStringList{word, u"--help"_s}, QStringList{word, u"Typo Test2"_s, u"-h"_s},
                                             QStringList{word, u"--bogus"_s, u"--help"_s}}) {
            SCOPED_TRACE(arguments.join(u' ').toStdString());
            const VantoProcessResult result = tool(arguments);
            EXPECT_EQ(result.exitCode, 0);
            EXPECT_EQ(result.stdoutString(), u"Usage: "_s + entry.usageLine() + u'\n');
            EXPECT_TRUE(result.standardError.isEmpty()) << result.stderrString().toStdString();
            EXPECT_EQ(snapshot(home.path()), before);
        }
    }
    // A value that looks like an option is the option's value, not "--help" nor an option.
    const ParvelCLI::CommandEntry &create = *ParvelCLI::findCommand(u"create"_s);
    // Calls the check directly, since running an accepted create would go on to do the work. Here
    // --name takes "--help" as its value, so no request for help is left.
    EXPECT_TRUE(ParvelCLI::checkArguments(create, {app, u"--name"_s, u"--help"_s}).runsCommand());
    // --badge takes "--bogus" as its value, and reading then goes on normally, so --json is still
    // seen as an option.
    EXPECT_TRUE(ParvelCLI::checkArguments(create, {app, u"--badge"_s, u"--bogus"_s, u"--json"_s}).runsCommand());
    // "Work" belongs to --name, which leaves the app as the one main argument although it comes
    // last.
    EXPECT_TRUE(ParvelCLI::checkArguments(create, {u"--name"_s, u"Work"_s, app}).runsCommand());

    // What the user meant erases the profile, and says which folder before and after.
    EXPECT_EQ(FileTesting::readFile(profile + u"/Documents/thesis.txt"_s), "the user's own file");
    const VantoProcessResult deleted = tool({u"delete"_s, u"Typo Test2"_s});
    EXPECT_EQ(deleted.exitCode, 0) << deleted.stderrString().toStdString();
    // The notice goes to standard error, apart from the result on standard output, and names the
    // same folder as the closing words of the summary.
    EXPECT_EQ(deleted.stderrString(), u"Erasing the profile data of Typo Test2 in "_s + profile + u'\n');
    EXPECT_TRUE(deleted.stdoutString().endsWith(u" — erased "_s + profile + u'\n')) << deleted.stdoutString().toStdString();
    EXPECT_FALSE(QFileInfo::exists(profile));
}

} // namespace CliTesting
