#pragma once

#include "ParvelCore/Model/AppearanceOverride.h"
#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/ParvelStore.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// The command-line tool: one namespace of static operations over the clone engine.
namespace ParvelCLI {

struct DrawingCommands;

// Runs one command from the argument vector (without the program path) and returns the
// process's exit status. Without the drawing commands (parvel-cli), a command that draws
// icons fails.
int main(const QString &programPath, const QStringList &arguments, const DrawingCommands *drawing = nullptr);

QString resolvedVersionString(const QString &programPath);
QString usageText(const QString &programPath);

std::optional<QString> positionalArg(const QStringList &args);
std::optional<QString> flagValue(const QString &option, const QStringList &args);
bool hasFlag(const QString &flag, const QStringList &args);
// An "--appearance" value: light, dark, anything else follows the system.
AppearanceOverride parseAppearance(const std::optional<QString> &value);

// Standard output, one line ended by a line feed.
void printLine(const QString &line);
// One JSON document, pretty-printed with sorted keys.
void printJSON(const QJsonValue &payload);

// Posts ParvelPaths::distributedDataChangedNotification after a command saved the clone list.
void postDataChanged();

// Thrown by a command to end the run: "Error: " + message on standard error, then the status.
struct CommandFailure {
    QString message;
    int status = 1;
};
[[noreturn]] void fail(const QString &message);

// The store as every command opens it: the Application Support root, no other folders.
ParvelStore openStore();
// The lookup of commands that name one clone: the main argument, matched in the store. Fails
// with the usage line when there is none or it is blank, and with the clone-not-found
// description when nothing matches.
CloneInstance requireClone(const QStringList &args, const QString &usageLine, const ParvelStore &store);

} // namespace ParvelCLI
