#pragma once

#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

// The command operations of parvel-cli, one source file per command group.
namespace ParvelCLI {

void runList(const QStringList &args);
void runDetect(const QStringList &args);
void runCreateApp(const QStringList &args);
void runCreateWeb(const QStringList &args);
void runLaunch(const QStringList &args);
void runStop(const QStringList &args);
void runRebuild(const QStringList &args);
void runMigrateProfiles(const QStringList &args);
void runDockPin(const QStringList &args, bool add);
void runExport(const QStringList &args);
void runImport(const QStringList &args);
void runCleanCache(const QStringList &args);
void runDelete(const QStringList &args);
void runDoctor(const QStringList &args);

using Command = std::function<void(const QStringList &)>;
struct CommandEntry {
    const char *word;
    Command run;
};

// The command words in the order the dispatch compares them, with their operations.
const std::vector<CommandEntry> &commandTable();

// Commands that compose icons need QtGui, which parvel-cli itself never loads so that it
// starts quickly: it hands them to parvel-cli-graphics, the same tool built with QtGui.
bool drawsIcons(QStringView word);
inline constexpr const char *graphicsProgramName = "parvel-cli-graphics";

} // namespace ParvelCLI
