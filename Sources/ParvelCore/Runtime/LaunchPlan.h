#pragma once

#include "ParvelCore/Model/CloneLaunchConfig.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace CloneProcessCoordinator {

// Every plan puts the clone's UUID (upper case) in this variable of the application's
// environment, where its processes carry it on to theirs: that is how a clone's processes are
// found when their executables lie outside its bundle.
inline constexpr const char *cloneIdentityVariable = "PARVEL_ID";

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
    // The clone's variables whose names are no variable name (isVariableName): left out.
    QStringList refusedVariables;

    bool operator==(const LaunchPlan &) const = default;
};

// The plan for an app clone's configuration, starting from `baseEnvironment`. Reads only the
// bundle; creates nothing. Throws ParvelError::targetAppNotFound when nothing is at the
// application path, ParvelError::targetExecutableNotFound when the bundle names no main
// executable or it is missing.
LaunchPlan buildLaunchPlan(const CloneLaunchConfig &config, const QMap<QString, QString> &baseEnvironment);

// This process's environment, as a plan's base.
QMap<QString, QString> processEnvironment();

// The word as a POSIX shell reads it back: unchanged when plain, else in single quotes.
QString shellQuote(const QString &text);

// A command for a POSIX shell that starts what the launch starts: the program (the in-place copy
// in the shortcut `shortcutBundlePath` when it is one), its arguments and the plan's overrides
// computed from `baseEnvironment` as the launcher computes them from its own. Values whose name
// holds a secret's word, or that look like a secret, show as "***"; control and bidirectional
// characters are written as printf escapes, so the line reads in the order it runs. Variables
// the launch refuses are named on a comment line before it. The application's path when there
// is no plan. A web app is started by the launcher in its shortcut with nothing more; without
// one the line describes the web app's window. Never fails.
QString shellPreviewCommand(const CloneLaunchConfig &config, const QString &shortcutBundlePath = {},
                            const QMap<QString, QString> &baseEnvironment = processEnvironment());

// Whether the preview hides the variable's value.
bool hidesValue(const QString &name, const QString &value);

} // namespace CloneProcessCoordinator
