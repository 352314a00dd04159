#pragma once

#include "VantoKit/Suite/VantoSuiteApp.h"
#include "VantoKit/Suite/VantoSuiteCommandEnvelope.h"
#include "VantoKit/Suite/VantoSuiteCommandResult.h"

#include <QString>
#include <QStringList>

#include <optional>

// A run of a sibling's command-line tool: which tool, with which arguments.
struct VantoSuiteCLIInvocation {
    // The kind's owner, whatever the envelope's target.
    VantoSuiteApp targetApp;
    // Without the executable.
    QStringList arguments;

    friend bool operator==(const VantoSuiteCLIInvocation &, const VantoSuiteCLIInvocation &) = default;
};

// Runs a sibling's command-line tool for a command: builds its arguments, finds it, runs it
// under a watchdog and condenses its output into one line. The runs are synchronous: call them
// on a worker thread.
namespace VantoSuiteCLIBridge {

// "com.tavenmoor.suite.datachanged." + the application's lower-case identifier.
QString dataChangedNotificationName(VantoSuiteApp app);
// Tells every suite process that the application's data changed.
void postDataChanged(VantoSuiteApp app);

// The kind's tool invocation for the envelope, or none (no rule for the kind, a value the rule
// needs is missing, or free text that would read as an option of the tool).
std::optional<VantoSuiteCLIInvocation> invocation(const VantoSuiteCommandEnvelope &envelope);

// None when the kind has no invocation or the owner's tool is not found.
std::optional<VantoSuiteCommandResult> runCLI(const VantoSuiteCommandEnvelope &envelope,
                                              const QStringList &extraSearchDirectories, double timeoutSeconds);
// Exit 127 when the application's tool is not found.
VantoSuiteCommandResult runRawCLI(VantoSuiteApp app, const QStringList &arguments,
                                  const QStringList &extraSearchDirectories, double timeoutSeconds);

// The tool's own "summary", "message" or "error" when it printed a JSON object, an item count
// for a JSON array, else the first non-blank line, else a sentence about the exit.
QString extractSummary(const QString &standardOutput, const QString &standardError, const QString &binaryName,
                       qint32 exitCode);

} // namespace VantoSuiteCLIBridge
