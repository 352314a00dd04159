#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

// The command operations of parvel-cli, one source file per command group.
namespace ParvelCLI {

using Command = std::function<void(const QStringList &)>;

void runList(const QStringList &args);
void runCreateApp(const QStringList &args);
void runCreateWeb(const QStringList &args);
void runDetect(const QStringList &args);
void runLaunch(const QStringList &args);
void runStop(const QStringList &args);
void runDockPin(const QStringList &args, bool add);
void runExport(const QStringList &args);
void runCleanCache(const QStringList &args);
void runDelete(const QStringList &args);
void runDoctor(const QStringList &args);

// The commands that compose icons need QtGui, which parvel-cli never loads so that it starts
// quickly. Their operations (Drawing/) are only in parvel-cli-graphics, the same tool built
// with QtGui, which parvel-cli runs in its own place for them. Creation draws its icons in
// that program too, started before the claims and the copy (iconDrawingArgument).
struct DrawingCommands {
    Command rebuild;
    Command migrateProfiles;
    Command import;
};
inline constexpr const char *graphicsProgramName = "parvel-cli-graphics";
// parvel-cli-graphics <this> <parent process> <request>: draws one clone's icon as the JSON
// request (CloneIconRequest) asks, writes the icon file's bytes to standard output and ends;
// a failure is its message alone on standard error.
inline constexpr const char *iconDrawingArgument = "--draw-icon";

struct CommandEntry {
    const char *word;
    // What follows the word in the command's usage line: its main argument and its options.
    const char *synopsis;
    // The options whose value is the argument after them. The options of every command are
    // stepped over whenever a command looks for its main argument.
    QList<QLatin1StringView> valueOptions;
    // The options without a value the command takes; any other word that begins with "-" is
    // refused before the command runs.
    QList<QLatin1StringView> flags;
    // Whether a word that is no option may follow (the main argument); a second one never may.
    bool takesMainArgument = true;
    // The operation, or for a command that draws icons, where parvel-cli-graphics has it.
    std::variant<Command, Command DrawingCommands::*> run;

    bool drawsIcons() const { return std::holds_alternative<Command DrawingCommands::*>(run); }
    // "parvel-cli <word> <synopsis>".
    QString usageLine() const;
};

// Every command, in the order the dispatch compares their words.
const std::vector<CommandEntry> &commandTable();
// The entry of the word; nothing for a word that is no command.
const CommandEntry *findCommand(QStringView word);
// The usage line of the command of that word (one of the table's).
QString usageLine(QLatin1StringView word);

// What the arguments ask beyond the command: its usage ("--help" or "-h" wherever an option
// may stand), or nothing at all when a word is one the command does not take (a misspelt
// option, a second main argument) or a value option ends them without its value; the
// problem then says which, with the usage line. Checked before the command does anything, so
// a typo never does something else than asked.
struct ArgumentCheck {
    bool helpAsked = false;
    std::optional<QString> problem;

    bool runsCommand() const { return !helpAsked && !problem; }
};
ArgumentCheck checkArguments(const CommandEntry &entry, const QStringList &args);

} // namespace ParvelCLI
