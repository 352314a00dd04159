#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace Platform {

// An application bundle that could not be started; the message names the bundle and the reason.
class ApplicationLaunchError : public std::runtime_error {
public:
    ApplicationLaunchError(const QString &bundlePath, const QString &reason);
    QString bundlePath() const { return m_bundlePath; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    QString m_bundlePath;
};

namespace ApplicationLauncher {

struct OpenedInstance {
    qint32 pid = 0;
    // The process that keeps the start of the program's standard error, and the program's
    // parent; 0 without a log.
    qint32 logWriterPID = 0;
};

// The start of a program's standard error that a log keeps.
inline constexpr qint64 standardErrorLogLimit = 64 * 1024;
inline constexpr int standardErrorLogSeconds = 10;

// Opens the bundle as a new instance, even when it already runs: starts its
// Contents/MacOS/<CFBundleExecutable> with the arguments, in a session of its own, detached
// from the caller (standard streams on the null device, not the caller's child), with the
// caller's environment and the overrides laid over it, in `workingDirectory` ("/" when empty;
// a folder it cannot enter fails the start). With `standardErrorLog`, the program's
// standard error goes instead to a pipe that a small detached process reads: it keeps the
// first standardErrorLogLimit bytes of the first standardErrorLogSeconds in that file
// (replaced, owner-only, never through a link) and drops the rest, so the program never
// blocks on it. The log stays while the program runs; when it has ended and nothing writes
// to the pipe any more, the log is removed unless the run ended in an error (an exit status
// other than 0, or a signal other than SIGTERM, SIGINT or SIGHUP) and left words in it.
// Returns once the program has started; throws ApplicationLaunchError when it could not be
// started.
OpenedInstance openAsNewInstance(const QString &bundlePath, const QStringList &arguments = {},
                                 const QMap<QString, QString> &environmentOverrides = {},
                                 const QString &standardErrorLog = {}, const QString &workingDirectory = {});

} // namespace ApplicationLauncher
} // namespace Platform
