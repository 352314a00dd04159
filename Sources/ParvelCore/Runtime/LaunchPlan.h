#pragma once

#include "ParvelCore/Model/CloneLaunchConfig.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace CloneProcessCoordinator {

// Every plan puts the clone's UUID (upper case) in this variable of the application's
// environment, and its name in the next, replacing what the launcher inherited: its processes
// carry them on to theirs, which tells a clone's processes from another clone's started inside
// it.
inline constexpr const char *cloneIdentityVariable = "PARVEL_ID";
inline constexpr const char *cloneNameVariable = "PARVEL_NAME";
// The clone's key (CloneProcessCoordinator::makeCloneKey), which its launcher puts into the
// environment of what it starts: with the identity it makes a process the clone's. A plan never
// takes it from the clone's own variables.
inline constexpr const char *cloneKeyVariable = "PARVEL_CLONE_KEY";
// Where a program finds its session bus. A clone with a bus of its own gets its address; its
// bus daemon and every service that bus starts also carry the next variable, naming the clone
// (upper-case UUID), which tells them from the program's own processes.
inline constexpr const char *sessionBusVariable = "DBUS_SESSION_BUS_ADDRESS";
inline constexpr const char *sessionBusServiceVariable = "PARVEL_SESSION_BUS";

// Info.plist keys of a bundle made from a desktop entry: the entry file, the folder its program
// runs in (the entry's Path=), and that its executable takes the clone's arguments and the
// opened documents as two lists (argumentsWithDocuments).
inline constexpr const char *desktopEntryInfoKey = "ParvelDesktopEntry";
inline constexpr const char *workingFolderInfoKey = "ParvelWorkingDirectory";
inline constexpr const char *documentsApartInfoKey = "ParvelDocumentsApart";
// The word before the clone's arguments, with their count, for such an executable.
inline constexpr const char *entryArgumentsOption = "--parvel-entry-arguments=";

// How to start one app clone so that the application keeps its data in the clone's profile.
struct LaunchPlan {
    // The application bundle.
    QString targetAppPath;
    // The program to start: the bundle's main executable.
    QString executablePath;
    // Without the program itself.
    QStringList arguments;
    // The whole environment of the child: the base with every override laid over it.
    QMap<QString, QString> environment;
    // Only the variables this plan sets.
    QMap<QString, QString> environmentOverrides;
    // True for systemLaunch: the bundle is opened as a new instance of itself, with the
    // arguments and the overrides, rather than run as a child with a prepared profile.
    bool usesSystemOpen = false;
    // The folder the program starts in: the one its bundle names, else the home it runs with.
    QString workingDirectory;
    // The executable tells the clone's arguments from documents by a count (documentsApartInfoKey).
    bool documentsApart = false;

    // The program's arguments when it is opened with `documents` (files and addresses): after
    // the plan's own, and marked apart from them where the executable reads that.
    QStringList argumentsWithDocuments(const QStringList &documents) const;
    // Why the program cannot start in its working folder (English, naming the bundle and the
    // folder), when it cannot.
    std::optional<QString> workingFolderProblem() const;
    // The clone's variables whose names are no variable name (isVariableName): left out.
    QStringList refusedVariables;
    // The program runs on a session bus of the clone's own, which the launcher starts (a
    // native program with a virtual home, the clone's ownSessionBus on): a new instance with its
    // own settings and keyring.
    bool ownSessionBus = false;
    // The clone's own variables the plan sets otherwise (its bus address, with a bus of its own).
    QStringList replacedVariables;

    // Points the program at the clone's own bus.
    void useSessionBus(const QString &address);

    bool operator==(const LaunchPlan &) const = default;
};

// Whether the plan points HOME and the XDG folders at the profile's "Home" folder, which
// profile preparation then makes.
bool usesVirtualHome(const CloneLaunchConfig &config);

// The plan for an app clone's configuration, starting from `baseEnvironment`. Reads only the
// bundle; creates nothing. Throws ParvelError::targetAppNotFound when nothing is at the
// application path, ParvelError::targetExecutableNotFound when the bundle names no main
// executable or it is missing.
LaunchPlan buildLaunchPlan(const CloneLaunchConfig &config, const QMap<QString, QString> &baseEnvironment);

// This process's environment, as a plan's base.
QMap<QString, QString> processEnvironment();

// The word as a POSIX shell reads it back: unchanged when plain, else in single quotes.
QString shellQuote(const QString &text);
// shellQuote with every control and bidirectional character (line breaks and tabs too)
// written as printf escapes, so the word shows as plain text in one line, in the order it
// runs, and the shell still reads back its exact bytes. Nothing for a word that cannot be
// written so: one ending in a line break (a command substitution drops it) or holding
// characters a file name could not be read as.
std::optional<QString> shellQuoteVisibly(const QString &text);

// A command for a POSIX shell that starts what the launch starts: the program (the in-place copy
// in the shortcut `shortcutBundlePath` when it is one), its arguments and the plan's overrides
// computed from `baseEnvironment` as the launcher computes them from its own. Values whose name
// holds a secret's word, or that look like a secret, show as "***"; control and bidirectional
// characters are written as printf escapes, so the line reads in the order it runs. Variables
// the launch refuses are named on a comment line before it, in the language given. The
// application's path when there is no plan. A web app is started by the launcher in its
// shortcut with nothing more; without one the line describes the web app's window. Never fails.
QString shellPreviewCommand(const CloneLaunchConfig &config, VantoLanguage language, const QString &shortcutBundlePath = {},
                            const QMap<QString, QString> &baseEnvironment = processEnvironment());

// Whether the preview hides the variable's value.
bool hidesValue(const QString &name, const QString &value);

} // namespace CloneProcessCoordinator
