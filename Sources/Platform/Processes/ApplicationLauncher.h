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

// Opens the bundle as a new instance, even when it already runs: starts its
// Contents/MacOS/<CFBundleExecutable> with the arguments, in a session of its own, detached
// from the caller (standard streams on the null device, not the caller's child), with the
// caller's environment and the overrides laid over it. Returns once the program has started,
// with its process identifier; throws ApplicationLaunchError when it could not be started.
qint32 openAsNewInstance(const QString &bundlePath, const QStringList &arguments = {},
                         const QMap<QString, QString> &environmentOverrides = {});

} // namespace ApplicationLauncher
} // namespace Platform
