#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <variant>
#include <vector>

// The command operations of parvel-cli, one source file per command group.
namespace ParvelCLI {

using Command = std::function<void(const QStringList &)>;

void runList(const QStringList &args);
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
// with QtGui, which parvel-cli runs in its own place for them.
struct DrawingCommands {
    Command createApp;
    Command createWeb;
    Command rebuild;
    Command migrateProfiles;
    Command import;
};
inline constexpr const char *graphicsProgramName = "parvel-cli-graphics";

struct CommandEntry {
    const char *word;
    // The options whose value is the argument after them. The options of every command are
    // stepped over whenever a command looks for its main argument.
    QList<QLatin1StringView> valueOptions;
    // The operation, or for a command that draws icons, where parvel-cli-graphics has it.
    std::variant<Command, Command DrawingCommands::*> run;

    bool drawsIcons() const { return std::holds_alternative<Command DrawingCommands::*>(run); }
};

// Every command, in the order the dispatch compares their words.
const std::vector<CommandEntry> &commandTable();
// The entry of the word; nothing for a word that is no command.
const CommandEntry *findCommand(QStringView word);

} // namespace ParvelCLI
