// The main executable of the fixture application bundles that tests make (Support/FixtureApps).
// It records how it was started, then waits until it is asked to terminate.
//
// Record: one file "<pid>.launch" per start, written atomically into the folder named by
// PARVEL_FIXTURE_RECORD_DIR, else into "Contents/Resources/launches" of its own bundle. The
// file is a list of NUL-terminated fields, each one letter followed by text: "P" process id,
// "X" executable path, "C" working folder, "A" one argument (in order), "E" one "KEY=VALUE".
//
// With PARVEL_FIXTURE_EXIT set to a number it exits with that status right after recording;
// otherwise SIGTERM or SIGINT ends it with status 0.
//
// With PARVEL_FIXTURE_APPLICATION_ID set to a bus name it behaves as a desktop application
// that takes files while it runs (PARVEL_FIXTURE_EXIT is not read): it owns that name on the
// session bus before it records its launch, and
// answers org.freedesktop.Application.Open, writing each call as "<pid>-<n>.open" (fields "P"
// and one "A" per URI) beside its launch record.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

extern char **environ;

namespace {

void onTerminate(int)
{
    _exit(0);
}

std::string executablePath()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

void add(std::string &record, char kind, const std::string &text)
{
    record += kind;
    record += text;
    record += '\0';
}

bool writeRecord(const std::filesystem::path &folder, const std::string &name, const std::string &record)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path target = folder / name;
    const std::filesystem::path partial = folder / (name + ".partial");
    FILE *file = std::fopen(partial.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(record.data(), 1, record.size(), file) == record.size();
    if (std::fclose(file) != 0 || !written)
        return false;
    std::filesystem::rename(partial, target, error);
    return !error;
}

class OpenRecorder : public QDBusVirtualObject {
public:
    explicit OpenRecorder(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    QString introspect(const QString &) const override
    {
        return QStringLiteral("<interface name=\"org.freedesktop.Application\"><method name=\"Open\">"
                              "<arg type=\"as\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"in\"/>"
                              "</method></interface>");
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.Application") || message.member() != QLatin1String("Open"))
            return false;
        std::string record;
        add(record, 'P', std::to_string(getpid()));
        for (const QString &uri : message.arguments().value(0).toStringList())
            add(record, 'A', uri.toStdString());
        const std::string name = std::to_string(getpid()) + "-" + std::to_string(++m_calls) + ".open";
        connection.send(writeRecord(m_folder, name, record) ? message.createReply()
                                                            : message.createErrorReply(QDBusError::Failed, QStringLiteral("not recorded")));
        return true;
    }

private:
    std::filesystem::path m_folder;
    int m_calls = 0;
};

// Serves Open under the name until a signal ends the process; the launch is recorded once
// the name is served.
int runAsDesktopApplication(int argc, char **argv, const QString &name, const std::filesystem::path &folder,
                            const std::string &launch)
{
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    OpenRecorder recorder(folder);
    QString path = QLatin1Char('/') + name;
    path.replace(QLatin1Char('.'), QLatin1Char('/')).replace(QLatin1Char('-'), QLatin1Char('_'));
    if (!bus.registerVirtualObject(path, &recorder) || !bus.registerService(name)) {
        std::fprintf(stderr, "fixture-app: cannot serve %s on the session bus\n", qPrintable(name));
        return 3;
    }
    writeRecord(folder, std::to_string(getpid()) + ".launch", launch);
    return application.exec();
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGTERM, onTerminate);
    std::signal(SIGINT, onTerminate);

    const std::string executable = executablePath();
    const char *recordFolder = std::getenv("PARVEL_FIXTURE_RECORD_DIR");
    const std::filesystem::path folder = recordFolder && *recordFolder
        ? std::filesystem::path(recordFolder)
        : std::filesystem::path(executable).parent_path().parent_path() / "Resources" / "launches";

    std::string record;
    add(record, 'P', std::to_string(getpid()));
    add(record, 'X', executable);
    char cwd[PATH_MAX];
    add(record, 'C', getcwd(cwd, sizeof cwd) ? cwd : "");
    for (int i = 1; i < argc; ++i)
        add(record, 'A', argv[i]);
    for (char **variable = environ; *variable; ++variable)
        add(record, 'E', *variable);

    if (const char *name = std::getenv("PARVEL_FIXTURE_APPLICATION_ID"); name && *name)
        return runAsDesktopApplication(argc, argv, QString::fromLocal8Bit(name), folder, record);
    writeRecord(folder, std::to_string(getpid()) + ".launch", record);
    if (const char *status = std::getenv("PARVEL_FIXTURE_EXIT"); status && *status)
        return std::atoi(status);
    for (;;)
        pause();
}
