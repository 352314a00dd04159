#pragma once

#include "ParvelCore/Model/CloneLaunchConfig.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace CloneProcessCoordinator {

// Every plan puts the clone's UUID (upper case) in this variable of the application's
// environment, and its name in the next, replacing what the launcher inherited: its processes
// carry them on to theirs, which tells a clone's processes from another clone's started inside
// it.
inline constexpr const char *cloneIdentityVariable = "PARVEL_ID";
inline constexpr const char *cloneNameVariable = "PARVEL_NAME";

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

    bool operator==(const LaunchPlan &) const = default;
};

// The plan for an app clone's configuration, starting from `baseEnvironment`. Reads only the
// bundle; creates nothing. Throws ParvelError::targetAppNotFound when nothing is at the
// application path, ParvelError::targetExecutableNotFound when the bundle names no main
// executable or it is missing.
LaunchPlan buildLaunchPlan(const CloneLaunchConfig &config, const QMap<QString, QString> &baseEnvironment);

// The word as a POSIX shell reads it back: unchanged when plain, else in single quotes.
QString shellQuote(const QString &text);

// One line for a POSIX shell that starts the plan's program with its arguments and overrides
// (secrets masked), the application's path when there is no plan. A web app is started by the
// launcher in its shortcut, `shortcutBundlePath`, with nothing more; without one the line
// describes the web app's window. Never fails.
QString shellPreviewCommand(const CloneLaunchConfig &config, const QString &shortcutBundlePath = {});

} // namespace CloneProcessCoordinator
