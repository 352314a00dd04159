/*
 * Holds the helpers the launcher tests share: polling for a condition, writing configurations,
 * reading back runtime records and running programs in the background. Waiting and process output
 * are tied together, since waitUntil serves the event loop through which QProcess reports new
 * output and the end of a program. Tests should therefore wait with these helpers and not with a
 * bare sleep.
 */
#include "LauncherTesting.h"

#include "Platform/Files/Files.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/Formats/Json.h"
#include "Support/Programs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>

namespace LauncherTesting {

bool waitUntil(const std::function<bool()> &condition, int limitMilliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tried before the clock is read, so one that already holds succeeds even
    // with a limit of zero.
    while (!condition()) {
        if (timer.elapsed() > limitMilliseconds)
            return false;
        // With no events pending this returns at once, and the short sleep after it keeps the loop
        // from using a whole processor core.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void writeConfig(const QString &path, const CloneLaunchConfig &config)
{
    Platform::writeFileAtomically(path, Json::encodePretty(config.toJson()));
}

CloneLaunchConfig webClone(const TempHome &home, const QString &name, const QString &address)
{
    CloneLaunchConfig config;
    config.kind = CloneKind::webApp;
    config.displayName = name;
    // Even a null string makes the optional hold a value; a caller that wants no address must
    // reset the field.
    config.webURL = address;
    config.profileDirectoryPath = home.filePath(QStringLiteral("ParvelData/") + name);
    config.runtimeDirectoryPath = home.filePath(QStringLiteral("run"));
    return config;
}

QJsonObject jsonOf(const VantoProcessResult &result)
{
    // Output that is not JSON, or whose top level is not an object, gives an empty object.
    return QJsonDocument::fromJson(result.stdoutString().toUtf8()).object();
}

std::optional<CloneRuntimeRecord> readRecord(const CloneLaunchConfig &config)
{
    QFile file(ParvelPaths::runtimeFile(config.cloneID, config.runtimeDirectoryPath));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        return CloneRuntimeRecord::fromJson(Json::Reader::of(Json::parse(file.readAll())));
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

BackgroundProcess::BackgroundProcess(QString program, QStringList arguments, QMap<QString, QString> environment)
{
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    // The given variables are added to the test's own environment and replace those of the same
    // name.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    m_process.setProcessEnvironment(env);
    // Standard output is discarded, and only standard error is collected.
    m_process.setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { m_stderr += m_process.readAllStandardError(); });
}

BackgroundProcess::~BackgroundProcess()
{
    // A test that fails early leaves no program running behind it.
    if (isRunning()) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool BackgroundProcess::start()
{
    m_process.start();
    return m_process.waitForStarted(30000);
}

void BackgroundProcess::signal(int signalNumber)
{
    // After the end the process id is 0, and kill with 0 would signal the test's whole process
    // group.
    if (isRunning())
        ::kill(pid_t(pid()), signalNumber);
}

bool BackgroundProcess::waitForExit(int limitMilliseconds)
{
    return waitUntil([this] { return !isRunning(); }, limitMilliseconds);
}

QString BackgroundProcess::standardError()
{
    // Picks up what has not been collected yet and returns all the text since the start, so
    // repeated calls can search it again.
    m_stderr += m_process.readAllStandardError();
    return QString::fromUtf8(m_stderr);
}

QString launcherPath() { return TestPrograms::path(QStringLiteral("parvel-launcher")); }

QStringList xdotool(const QByteArray &display, const QStringList &arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    // The exit code is not looked at: a search without a match and a failed run that prints
    // nothing both give an empty list.
    tool.waitForFinished(30000);
    return QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace LauncherTesting
