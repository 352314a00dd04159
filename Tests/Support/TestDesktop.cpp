#include "Support/TestDesktop.h"

#include "Platform/Desktop/Dock.h"
#include "Support/TestFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <utility>

namespace TestDesktop {
namespace {

// The process's own desktop folder, removed when the process that made it ends (not when a
// forked child does).
class DesktopFolder {
public:
    bool exists() const { return !m_folder.path().isEmpty(); }
    QString path(const QString &relative) const { return m_folder.filePath(relative); }

private:
    TestFolder m_folder{QStringLiteral("desktop")};
};

// What the tests legitimately share with the machine: how files are typed and drawn, and the
// settings schemas. Its applications, their icons and its D-Bus services stay out.
constexpr const char *sharedData[] = {"mime", "icons", "fonts", "glib-2.0"};
// The desktop folder a test program made, for itself and the test programs it starts.
constexpr const char *madeVariable = "PARVEL_TEST_DESKTOP";

// Makes the process's own desktop and points the environment at it.
void makeOwnDesktop()
{
    static const DesktopFolder folder;
    if (!folder.exists())
        qFatal("No temporary folder for the tests' desktop");
    qputenv(madeVariable, QFile::encodeName(folder.path({})));
    const QString home = folder.path(QStringLiteral("home"));
    const std::pair<const char *, QString> folders[] = {
        {"HOME", home},
        {"XDG_DATA_HOME", home + QStringLiteral("/.local/share")},
        {"XDG_CONFIG_HOME", home + QStringLiteral("/.config")},
        {"XDG_CACHE_HOME", home + QStringLiteral("/.cache")},
        {"XDG_DATA_DIRS", dataFolder()},
        {"XDG_CONFIG_DIRS", folder.path(QStringLiteral("etc-xdg"))},
    };
    for (const auto &[variable, path] : folders) {
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
    }
    for (const char *name : sharedData)
        if (const QString machine = QStringLiteral("/usr/share/") + QLatin1String(name); QFileInfo::exists(machine))
            QFile::link(machine, dataFolder() + QLatin1Char('/') + QLatin1String(name));
    // Which desktop this is decides which entries show and which defaults apply.
    qunsetenv("XDG_CURRENT_DESKTOP");
}

} // namespace

void install()
{
    // A test program a test starts (a studio it kills, say) stays on the desktop that test set.
    if (!qEnvironmentVariableIsSet(madeVariable))
        makeOwnDesktop();
    qputenv("PATH", QByteArray(PARVEL_TEST_DESKTOP_DIR) + ':' + qgetenv("PATH"));
    if (qEnvironmentVariableIsEmpty("GSETTINGS_SCHEMA_DIR"))
        qputenv("GSETTINGS_SCHEMA_DIR", PARVEL_TEST_DESKTOP_DIR "/schemas");
    if (qEnvironmentVariableIsEmpty("GSETTINGS_BACKEND"))
        qputenv("GSETTINGS_BACKEND", "keyfile");
}

QString schemaFolder() { return QStringLiteral(PARVEL_TEST_DESKTOP_DIR "/schemas"); }

QString dataFolder() { return qEnvironmentVariable(madeVariable) + QStringLiteral("share"); }

QString crowdedFolder()
{
    const QString named = qEnvironmentVariable("PARVEL_TEST_CROWDED_DESKTOP");
    return named.isEmpty() ? QStringLiteral(PARVEL_TEST_DESKTOP_DIR "/crowded") : named;
}

QStringList favorites()
{
    return Platform::Dock::current().favorites().value_or(QStringList{QStringLiteral("unreadable")});
}

OpenerLog::OpenerLog() : m_saved(qgetenv("PARVEL_TEST_OPENER_LOG"))
{
    qputenv("PARVEL_TEST_OPENER_LOG", QFile::encodeName(m_dir.filePath(QStringLiteral("opened"))));
}

OpenerLog::~OpenerLog()
{
    if (m_saved.isEmpty())
        qunsetenv("PARVEL_TEST_OPENER_LOG");
    else
        qputenv("PARVEL_TEST_OPENER_LOG", m_saved);
}

QStringList OpenerLog::opened(int count, int milliseconds) const
{
    const QDeadlineTimer deadline(milliseconds);
    QStringList lines;
    do {
        QFile file(m_dir.filePath(QStringLiteral("opened")));
        if (file.open(QIODevice::ReadOnly)) {
            lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (lines.size() >= count)
                return lines;
        }
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return lines;
}

} // namespace TestDesktop
