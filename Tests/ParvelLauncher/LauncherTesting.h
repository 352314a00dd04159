#pragma once

#include "ParvelCore/Model/CloneLaunchConfig.h"
#include "ParvelCore/Model/CloneRuntimeRecord.h"
#include "Support/LocalHttpServer.h"
#include "Support/TempHome.h"
#include "VantoKit/Foundation/Process/VantoProcessResult.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace LauncherTesting {

// Runs the event loop until the condition holds; false when it still does not after the
// limit (a safety net against a hang, not a measurement).
bool waitUntil(const std::function<bool()> &condition, int limitMilliseconds = 90000);

// Writes a configuration as its shortcut carries it.
void writeConfig(const QString &path, const CloneLaunchConfig &config);

// A web clone named `name` showing `address`, its profile and runtime folder in the home.
CloneLaunchConfig webClone(const TempHome &home, const QString &name, const QString &address);

// The JSON object a command printed.
QJsonObject jsonOf(const VantoProcessResult &result);
// The clone's runtime record in the configuration's runtime folder; nothing when there is
// none or it does not read.
std::optional<CloneRuntimeRecord> readRecord(const CloneLaunchConfig &config);

// A launcher (or any program) run in the background while the test's event loop goes on.
class BackgroundProcess {
public:
    explicit BackgroundProcess(QString program, QStringList arguments = {}, QMap<QString, QString> environment = {});
    ~BackgroundProcess();

    bool start();
    qint64 pid() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    void signal(int signalNumber);
    // Waits (serving the event loop) for the end; false when it does not end in time.
    bool waitForExit(int limitMilliseconds = 90000);
    int exitCode() const { return m_process.exitCode(); }
    bool crashed() const { return m_process.exitStatus() == QProcess::CrashExit; }
    QString standardError();

private:
    QProcess m_process;
    QByteArray m_stderr;
};

QString launcherPath();

// Runs xdotool against the X server `display`; the lines it printed.
QStringList xdotool(const QByteArray &display, const QStringList &arguments);

} // namespace LauncherTesting
