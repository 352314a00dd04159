#pragma once

#include "ParvelCore/Builder/CloneBundleBuilder.h"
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
// "Usage: " and the usage line of the command of that word, in the interface language.
QString usage(QLatin1StringView word);

std::optional<QString> positionalArg(const QStringList &args);
// An option's value is the argument after it, whatever it looks like ("--name --json" names a
// clone "--json"), and no value is itself an option or a flag.
std::optional<QString> flagValue(const QString &option, const QStringList &args);
bool hasFlag(const QString &flag, const QStringList &args);
// An "--appearance" value: light, dark, anything else follows the system.
AppearanceOverride parseAppearance(const std::optional<QString> &value);

// Outside text made fit for a terminal: control characters, line separators and direction
// characters escaped ("\x1b", "\n", "\u2028", "\u202e"), so a name can neither move the cursor,
// fake a line nor turn text around, and the password of a web address left out. The marks the
// text function sets around the values of a sentence are text and stay. With `keepLineBreaks`,
// line feeds stay (for messages that quote a program's own lines).
QString printableText(const QString &text, bool keepLineBreaks = false);
// A count with its noun, whole: "1 clone", "3 clones".
QString counted(qsizetype count, const QString &one, const QString &many);

// Standard output, one line ended by a line feed; its text made printable.
void printLine(const QString &line);
// Standard output, one line made fit for a terminal by its caller.
void printRawLine(const QString &line);
// Standard error, one line: a remark beside a command's result.
void printNote(const QString &line);
// Pins new shortcuts in the desktop's dock; where it has none, or refuses the change, says so
// on standard error: the shortcuts themselves were made.
// A desktop without a dock is mentioned only when the user asked for pinning (`asked`).
void pinNewShortcuts(const QStringList &shortcutPaths, bool asked);
// One JSON document, pretty-printed with sorted keys.
void printJSON(const QJsonValue &payload);

// Posts ParvelPaths::distributedDataChangedNotification after a command saved the clone list.
void postDataChanged();
// Why a command that draws cannot run: parvel-cli-graphics is not beside this program.
QString drawingProgramMissing(QLatin1StringView commandWord);
// Whether a create or create-web makes several copies. Such a batch runs in
// parvel-cli-graphics, which draws every icon on threads of its own: the copies share the
// decoded picture and one start of the drawing program. One copy is made by parvel-cli, which
// starts the drawing program beside its copy.
bool createsSeveral(const QStringList &commandArguments);
// Creation draws its icons with this drawer (the drawing program's own threads) instead.
void drawIconsInThisProcess(CloneBundleBuilder::IconDrawer drawer);

// Thrown by a command to end the run: "Error: " + message on standard error, then the status.
struct CommandFailure {
    QString message;
    int status = 1;
};
[[noreturn]] void fail(const QString &message);
// Thrown by a command that has printed its report, to end the run with another status than 0.
struct CommandStatus {
    int status = 0;
};
// The status of a stop after which the clone still runs.
inline constexpr int stillRunningStatus = 3;

// The store as every command opens it: the Application Support root, no other folders.
ParvelStore openStore();
// The shortcut paths the stored clones name, which no new clone may take.
QStringList storedShortcutPaths(const ParvelStore &store);
// The lookup of commands that name one clone: the main argument, matched in the store. Fails
// with the usage line when there is none or it is blank, and with the clone-not-found
// description when nothing matches.
CloneInstance requireClone(const QStringList &args, const QString &usageLine, const ParvelStore &store);
// Why the clone's shortcut would not start it as its record stands (it is another clone's,
// or names another profile folder than the record: a run cut short between storing the record
// and building the shortcut); nothing when it would.
std::optional<QString> shortcutMismatch(const CloneInstance &clone);
// Builds the clone's shortcut again through the drawing program's rebuild and returns the
// record as stored then; fails with the rebuild's error.
CloneInstance rebuildInDrawingProgram(const CloneInstance &clone, const ParvelStore &store);
// The clone's profile folder made its own when it still carries the marker of the id the
// record lost (CloneProcessCoordinator::adoptOrphanedProfile), said on standard error.
void adoptOrphanedProfile(const CloneInstance &clone, const ParvelStore &store);

} // namespace ParvelCLI
