#include "EndToEndTesting.h"

#include "Platform/Files/Files.h"
#include "Platform/Processes/Processes.h"
#include "Support/FileTesting.h"
#include "Support/PrivateKeyring.h"
#include "Support/PrivateXServer.h"
#include "Support/TrayWatcher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;
namespace EndToEnd {

namespace {

using Env = QMap<QString, QString>;

// Real programs take their time to start and end on a busy machine; the event loop goes on
// meanwhile (the test's notification server answers from it).
template <class Condition>
bool servingWithin(std::chrono::seconds limit, Condition condition)
{
    const QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
    return true;
}

Env environmentOf(qint32 pid)
{
    Env environment;
    QFile file(u"/proc/%1/environ"_s.arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return environment;
    for (const QByteArray &entry : file.readAll().split('\0')) {
        const qsizetype equals = entry.indexOf('=');
        if (equals > 0)
            environment.insert(QString::fromLocal8Bit(entry.left(equals)), QString::fromLocal8Bit(entry.mid(equals + 1)));
    }
    return environment;
}

Env ownEnvironment()
{
    Env environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString &key : system.keys())
        environment.insert(key, system.value(key));
    return environment;
}

struct ToolRun {
    int exitCode = -1;
    QString output;
};

// Runs a program in the given environment (a clone's, read from its process, or the user's),
// serving the event loop while it runs.
ToolRun runIn(const Env &environment, const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    QProcessEnvironment variables;
    for (auto it = environment.begin(); it != environment.end(); ++it)
        variables.insert(it.key(), it.value());
    process.setProcessEnvironment(variables);
    process.start(program, arguments);
    if (!process.waitForStarted(20000))
        return {};
    process.write(input);
    process.closeWriteChannel();
    servingWithin(std::chrono::seconds(60), [&] { return process.state() == QProcess::NotRunning; });
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed()};
}

QString executableNameOf(qint32 pid)
{
    return QFileInfo(QFileInfo(u"/proc/%1/exe"_s.arg(pid)).symLinkTarget()).fileName();
}

// The live processes that carry the clone's identity: its program and, while it runs, its bus.
QList<qint32> carryingIdentity(const QUuid &id, bool busToo = true)
{
    const Platform::ProcessTable table = Platform::ProcessTable::snapshot();
    const QHash<qint32, QByteArray> identities = table.environmentValues("PARVEL_ID");
    const QHash<qint32, QByteArray> bus = table.environmentValues("PARVEL_SESSION_BUS");
    QList<qint32> found;
    for (auto it = identities.begin(); it != identities.end(); ++it)
        if (QUuid(QString::fromLatin1(it.value())) == id && (busToo || !bus.contains(it.key())) && Platform::isProcessAlive(it.key()))
            found.append(it.key());
    return found;
}

// The clone's processes running the program itself (by its executable's name).
QList<qint32> programsOf(const QUuid &id, const QString &program)
{
    QList<qint32> found = carryingIdentity(id, false);
    found.removeIf([&](qint32 pid) { return executableNameOf(pid) != program; });
    return found;
}

// The program's processes that no clone started: the original.
QList<qint32> originals(const QString &program)
{
    QList<qint32> found;
    const Platform::ProcessTable table = Platform::ProcessTable::snapshot();
    const QHash<qint32, QByteArray> identities = table.environmentValues("PARVEL_ID");
    for (const Platform::ProcessInfo &info : table.processes())
        if (!identities.contains(info.pid) && info.pid != Platform::currentProcessID() && executableNameOf(info.pid) == program &&
            Platform::isProcessAlive(info.pid))
            found.append(info.pid);
    return found;
}

QList<CloneInstance> createClones(const QString &entryID, const QString &name, int count)
{
    const VantoProcessResult created =
        cli({u"create"_s, entryID, u"--name"_s, name, u"--count"_s, QString::number(count), u"--no-dock"_s, u"--json"_s});
    EXPECT_EQ(created.exitCode, 0) << created.stderrString().toStdString();
    QList<CloneInstance> clones;
    for (const QJsonValue &clone : jsonOf(created).value(u"created"_s).toArray())
        clones.append(CloneInstance::fromJson(Json::Reader::of(clone)));
    return clones;
}

// A notification server on the user's bus that keeps what it was sent.
class NotificationServer : public QDBusVirtualObject {
public:
    explicit NotificationServer(const QString &address)
        : m_bus(QDBusConnection::connectToBus(address, u"test-notification-server"_s))
    {
        m_bus.registerVirtualObject(u"/org/freedesktop/Notifications"_s, this);
        m_owned = m_bus.registerService(u"org.freedesktop.Notifications"_s);
    }
    ~NotificationServer() override
    {
        m_bus.unregisterObject(u"/org/freedesktop/Notifications"_s);
        QDBusConnection::disconnectFromBus(m_bus.name());
    }
    bool owned() const { return m_owned; }
    const QStringList &summaries() const { return m_summaries; }

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        QDBusMessage reply;
        if (message.member() == u"Notify"_s) {
            m_summaries.append(message.arguments().value(3).toString());
            reply = message.createReply(QVariantList{uint(m_summaries.size())});
        } else if (message.member() == u"GetCapabilities"_s) {
            reply = message.createReply(QVariantList{QStringList{u"body"_s}});
        } else if (message.member() == u"GetServerInformation"_s) {
            reply = message.createReply(QVariantList{u"test"_s, u"parvel"_s, u"1"_s, u"1.2"_s});
        } else {
            reply = message.createErrorReply(QDBusError::UnknownMethod, message.member());
        }
        QDBusConnection(connection).send(reply);
        return true;
    }

private:
    QDBusConnection m_bus;
    bool m_owned = false;
    QStringList m_summaries;
};

// A desktop of the test's own: an X server with a window manager, a user's session bus with
// an unlocked keyring, and GSettings on dconf (as a user's desktop has it, not the test
// desktop's keyfile). Every process it started ends with it.
class OwnSessionBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *program : {"dbus-daemon", "gnome-keyring-daemon", "secret-tool", "gsettings", "openbox", "xdotool", "gio"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                GTEST_SKIP() << program << " is not installed";
        if (!PrivateXServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        for (const char *name : {"GSETTINGS_BACKEND", "GSETTINGS_SCHEMA_DIR", "XDG_DATA_DIRS"}) {
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
            qunsetenv(name);
        }
        // The machine's own programs, named by their entries' ids, and the services their buses
        // start (dconf, the keyring): the machine's data folder and only it.
        qputenv("XDG_DATA_DIRS", "/usr/share");
        m_keyring = std::make_unique<PrivateKeyring>();
        ASSERT_TRUE(m_keyring->isRunning());
        m_xserver = std::make_unique<PrivateXServer>();
        ASSERT_FALSE(m_xserver->display().isEmpty());
        m_xserver->makeCurrent();
        m_windowManager.start(u"openbox"_s, {u"--sm-disable"_s});
        ASSERT_TRUE(m_windowManager.waitForStarted());
    }

    void TearDown() override
    {
        for (const qint32 pid : std::as_const(m_originals))
            Platform::sendSignal(pid, SIGKILL);
        for (const QUuid &id : std::as_const(m_clones))
            for (const qint32 pid : carryingIdentity(id))
                Platform::sendSignal(pid, SIGKILL);
        m_windowManager.kill();
        m_windowManager.waitForFinished();
        m_xserver.reset();
        m_keyring.reset();
        for (auto it = m_saved.begin(); it != m_saved.end(); ++it)
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
    }

    QList<CloneInstance> clonesOf(const QString &entryID, const QString &name, int count)
    {
        const QList<CloneInstance> clones = createClones(entryID, name, count);
        for (const CloneInstance &clone : clones)
            m_clones.append(clone.id);
        return clones;
    }

    // Launches the clone and waits for its program; its process identifier.
    qint32 launch(const CloneInstance &clone, const QString &program)
    {
        const VantoProcessResult launched = cli({u"launch"_s, clone.name});
        EXPECT_EQ(launched.exitCode, 0) << launched.stdoutString().toStdString() << launched.stderrString().toStdString();
        EXPECT_TRUE(servingWithin(std::chrono::seconds(60), [&] { return programsOf(clone.id, program).size() == 1; }));
        const QList<qint32> programs = programsOf(clone.id, program);
        return programs.isEmpty() ? 0 : programs.first();
    }

    QStringList shownWindows(qint32 pid) const
    {
        QProcess search;
        search.start(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(pid)});
        search.waitForFinished(20000);
        return QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    bool hasWindow(qint32 pid) const { return !shownWindows(pid).isEmpty(); }

    static bool xdotool(const QStringList &arguments)
    {
        QProcess run;
        run.start(u"xdotool"_s, arguments);
        return run.waitForFinished(20000) && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
    }

    // Opens a menu of the program's window from the keyboard and, once it shows, chooses an
    // entry: the keys that open it, then the entry's own key. A key is sent only when its menu
    // shows, so none lands in the document.
    bool chooseFromMenu(qint32 pid, const QStringList &keys) const
    {
        const QStringList windows = shownWindows(pid);
        if (windows.size() != 1 || !xdotool({u"windowactivate"_s, u"--sync"_s, windows.first()}))
            return false;
        return xdotool({u"key"_s, keys.first()}) &&
               servingWithin(std::chrono::seconds(20), [&] { return shownWindows(pid).size() > 1; }) &&
               xdotool({u"key"_s, keys.last()});
    }

    bool isRunning(const CloneInstance &clone) const { return listedRow(clone.id).value(u"isRunning"_s).toBool(); }

    // Stops the clone as a user does, and waits until nothing of it runs, its bus included.
    void stop(const CloneInstance &clone, bool force)
    {
        QStringList arguments{u"stop"_s, clone.name};
        if (force)
            arguments.append(u"--force"_s);
        const VantoProcessResult stopped = cli(arguments);
        EXPECT_EQ(stopped.exitCode, 0) << stopped.stdoutString().toStdString() << stopped.stderrString().toStdString();
        EXPECT_TRUE(servingWithin(std::chrono::seconds(30), [&] { return carryingIdentity(clone.id).isEmpty(); }))
            << carryingIdentity(clone.id).size() << " processes left";
        EXPECT_FALSE(isRunning(clone));
        EXPECT_FALSE(QFileInfo::exists(ParvelPaths::sessionBusFolder(clone.id, ParvelPaths::runtimeRoot())));
    }

    const TempHome &home() const { return m_keyring->home(); }

    QProcess m_windowManager;
    std::unique_ptr<PrivateKeyring> m_keyring;
    std::unique_ptr<PrivateXServer> m_xserver;
    QList<QUuid> m_clones;
    // The originals this test started; the desktop may run others.
    QList<qint32> m_originals;
    QMap<QByteArray, std::optional<QByteArray>> m_saved;
};

} // namespace

// Single-instance programs: two clones and the original are three instances with three
// windows, each clone with settings of its own that outlive its restart and reach neither the
// other clone nor the user's; a stop of one leaves the others, and leaves nothing of its own.
TEST_F(OwnSessionBus, TwoClonesAndTheOriginalAreThreeInstancesWithTheirOwnSettings)
{
    const struct {
        const char *entry;
        const char *program;
        const char *schema;
        const char *key;
        // A switch of the program's own menu: the keys that open the menu and toggle it, and
        // the setting it turns on.
        QStringList menuKeys;
        const char *menuKey;
    } programs[] = {
        {"org.xfce.mousepad", "mousepad", "org.xfce.mousepad.preferences.view", "tab-width", {u"alt+v"_s, u"u"_s}, "show-line-numbers"},
        {"org.gnome.gedit", "gedit", "org.gnome.gedit.preferences.editor", "tabs-size", {}, nullptr},
    };
    for (const auto &entry : programs) {
        const QString program = QString::fromLatin1(entry.program);
        SCOPED_TRACE(entry.program);
        if (QStandardPaths::findExecutable(program).isEmpty() ||
            !QFileInfo::exists(u"/usr/share/applications/"_s + QLatin1String(entry.entry) + u".desktop"_s)) {
            ADD_FAILURE() << entry.program << " is not installed (scripts/setup installs it)";
            continue;
        }
        const QList<CloneInstance> clones = clonesOf(QString::fromLatin1(entry.entry) + u".desktop"_s, program + u" Bus"_s, 2);
        ASSERT_EQ(clones.size(), 2);
        const qint32 first = launch(clones.at(0), program);
        const qint32 second = launch(clones.at(1), program);
        const QList<qint32> before = originals(program);
        const ToolRun original = runIn(ownEnvironment(), u"gio"_s,
                                   {u"launch"_s, u"/usr/share/applications/"_s + QLatin1String(entry.entry) + u".desktop"_s});
        EXPECT_EQ(original.exitCode, 0);
        const auto started = [&] {
            QList<qint32> now = originals(program);
            now.removeIf([&](qint32 pid) { return before.contains(pid); });
            return now;
        };
        ASSERT_TRUE(servingWithin(std::chrono::seconds(60), [&] { return started().size() == 1; }));
        const qint32 originalPID = started().first();
        m_originals.append(originalPID);
        ASSERT_NE(first, 0);
        ASSERT_NE(second, 0);
        EXPECT_TRUE(servingWithin(std::chrono::seconds(60), [&] { return hasWindow(first) && hasWindow(second) && hasWindow(originalPID); }));
        EXPECT_TRUE(isRunning(clones.at(0)));
        EXPECT_TRUE(isRunning(clones.at(1)));

        // A setting changed in the first clone stays there.
        const QString userDatabase = home().configHome() + u"/dconf/user"_s;
        const QStringList key{QString::fromLatin1(entry.schema), QString::fromLatin1(entry.key)};
        const ToolRun set = runIn(environmentOf(first), u"gsettings"_s, QStringList{u"set"_s, key.at(0), key.at(1), u"7"_s});
        EXPECT_EQ(set.exitCode, 0);
        EXPECT_TRUE(runIn(environmentOf(first), u"gsettings"_s, QStringList{u"get"_s, key.at(0), key.at(1)}).output.endsWith(u'7'));
        EXPECT_FALSE(runIn(environmentOf(second), u"gsettings"_s, QStringList{u"get"_s, key.at(0), key.at(1)}).output.endsWith(u'7'));
        EXPECT_FALSE(runIn(ownEnvironment(), u"gsettings"_s, QStringList{u"get"_s, key.at(0), key.at(1)}).output.endsWith(u'7'));
        EXPECT_TRUE(QFileInfo::exists(clones.at(0).profileDirectoryPath + u"/Home/.config/dconf/user"_s));
        // The original keeps its own state there (its window's size); the key stays out.
        EXPECT_FALSE(FileTesting::readFile(userDatabase).contains(entry.key));

        // A switch turned on through the program's own menu, as a user does it, stays there too.
        const QStringList menuSetting{QString::fromLatin1(entry.schema), QString::fromLatin1(entry.menuKey)};
        const auto menuSettingIn = [&](const Env &environment) {
            return runIn(environment, u"gsettings"_s, QStringList{u"get"_s} + menuSetting).output;
        };
        if (entry.menuKey) {
            ASSERT_EQ(menuSettingIn(environmentOf(first)), u"false"_s);
            EXPECT_TRUE(chooseFromMenu(first, entry.menuKeys));
            EXPECT_TRUE(servingWithin(std::chrono::seconds(30), [&] { return menuSettingIn(environmentOf(first)) == u"true"_s; }));
            EXPECT_EQ(menuSettingIn(environmentOf(second)), u"false"_s);
            EXPECT_EQ(menuSettingIn(ownEnvironment()), u"false"_s);
            EXPECT_FALSE(FileTesting::readFile(userDatabase).contains(entry.menuKey));
        }

        // A polite stop of the first leaves the second and the original.
        stop(clones.at(0), false);
        EXPECT_TRUE(Platform::isProcessAlive(second));
        EXPECT_TRUE(Platform::isProcessAlive(originalPID));
        EXPECT_TRUE(isRunning(clones.at(1)));

        // Its setting is there after it starts again.
        const qint32 again = launch(clones.at(0), program);
        ASSERT_NE(again, 0);
        EXPECT_TRUE(runIn(environmentOf(again), u"gsettings"_s, QStringList{u"get"_s, key.at(0), key.at(1)}).output.endsWith(u'7'));
        if (entry.menuKey) {
            EXPECT_EQ(menuSettingIn(environmentOf(again)), u"true"_s);
        }

        stop(clones.at(0), true);
        stop(clones.at(1), false);
        EXPECT_TRUE(Platform::isProcessAlive(originalPID));
        Platform::sendSignal(originalPID, SIGTERM);
        EXPECT_TRUE(servingWithin(std::chrono::seconds(30), [&] { return !Platform::isProcessAlive(originalPID); }));
    }
}

// Full Account Isolation keeps the clone's secrets in a keyring of its own, in its home;
// without it the clone reaches the user's keyring.
TEST_F(OwnSessionBus, TheClonesSecretsAreItsOwnOnlyWithFullAccountIsolation)
{
    if (QStandardPaths::findExecutable(u"mousepad"_s).isEmpty())
        GTEST_SKIP() << "mousepad is not installed";
    const QList<CloneInstance> clones = clonesOf(u"org.xfce.mousepad.desktop"_s, u"Mousepad Secrets"_s, 1);
    ASSERT_EQ(clones.size(), 1);
    const CloneInstance &clone = clones.first();
    const QStringList attributes{u"service"_s, u"parvel-test"_s, u"account"_s, u"mine"_s};

    const qint32 isolated = launch(clone, u"mousepad"_s);
    ASSERT_NE(isolated, 0);
    EXPECT_EQ(runIn(environmentOf(isolated), u"secret-tool"_s, QStringList{u"store"_s, u"--label=clone"_s} + attributes,
                    "from the clone")
                  .exitCode,
              0);
    EXPECT_EQ(runIn(environmentOf(isolated), u"secret-tool"_s, QStringList{u"lookup"_s} + attributes).output, u"from the clone"_s);
    EXPECT_NE(runIn(ownEnvironment(), u"secret-tool"_s, QStringList{u"lookup"_s} + attributes).output, u"from the clone"_s);
    EXPECT_TRUE(QFileInfo::exists(clone.profileDirectoryPath + u"/Home/.local/share/keyrings/login.keyring"_s));
    stop(clone, false);

    // Full Account Isolation off, as a rebuild writes it into the shortcut.
    const QString config = clone.shortcutBundlePath + u"/Contents/Resources/clone-config.json"_s;
    QJsonObject settings = QJsonDocument::fromJson(FileTesting::readFile(config)).object();
    settings.insert(u"isolateHomeAndKeychain"_s, false);
    Platform::writeFileAtomically(config, QJsonDocument(settings).toJson());
    EXPECT_EQ(runIn(ownEnvironment(), u"secret-tool"_s, QStringList{u"store"_s, u"--label=user"_s} + attributes, "the user's").exitCode, 0);
    const qint32 shared = launch(clone, u"mousepad"_s);
    ASSERT_NE(shared, 0);
    EXPECT_EQ(runIn(environmentOf(shared), u"secret-tool"_s, QStringList{u"lookup"_s} + attributes).output, u"the user's"_s);
    stop(clone, true);
}

// A notification sent inside a clone reaches the user's notification server.
TEST_F(OwnSessionBus, ANotificationFromInsideACloneReachesTheUsersServer)
{
    if (QStandardPaths::findExecutable(u"mousepad"_s).isEmpty() || QStandardPaths::findExecutable(u"notify-send"_s).isEmpty())
        GTEST_SKIP() << "mousepad or notify-send is not installed";
    NotificationServer server(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    ASSERT_TRUE(server.owned());
    const QList<CloneInstance> clones = clonesOf(u"org.xfce.mousepad.desktop"_s, u"Mousepad Notes"_s, 1);
    ASSERT_EQ(clones.size(), 1);
    const qint32 pid = launch(clones.first(), u"mousepad"_s);
    ASSERT_NE(pid, 0);
    const Env inside = environmentOf(pid);
    EXPECT_NE(inside.value(u"DBUS_SESSION_BUS_ADDRESS"_s), qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    EXPECT_EQ(runIn(inside, u"notify-send"_s, {u"Hello from the clone"_s}).exitCode, 0);
    EXPECT_TRUE(servingWithin(std::chrono::seconds(20), [&] { return server.summaries().contains(u"Hello from the clone"_s); }));
    stop(clones.first(), true);
}

// A tray icon made inside a clone shows on the user's tray: the tray activates it and opens its
// menu, and the icon goes when the clone is stopped.
TEST_F(OwnSessionBus, ATrayIconFromInsideACloneShowsOnTheUsersTrayAndItsMenuOpens)
{
    if (QStandardPaths::findExecutable(u"mousepad"_s).isEmpty())
        GTEST_SKIP() << "mousepad is not installed";
    const QString userBus = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    TrayWatcher watcher(userBus);
    ASSERT_TRUE(watcher.owned());
    const QList<CloneInstance> clones = clonesOf(u"org.xfce.mousepad.desktop"_s, u"Mousepad Tray"_s, 1);
    ASSERT_EQ(clones.size(), 1);
    const qint32 pid = launch(clones.first(), u"mousepad"_s);
    ASSERT_NE(pid, 0);

    // The clone's program makes an icon on its own bus, as a program of it does.
    QProcess icon;
    QProcessEnvironment inside;
    const Env clone = environmentOf(pid);
    for (auto it = clone.begin(); it != clone.end(); ++it)
        inside.insert(it.key(), it.value());
    icon.setProcessEnvironment(inside);
    icon.start(TestPrograms::path(u"tray-item-probe"_s), QStringList());
    QByteArray said;
    const auto says = [&](const QByteArray &line) {
        return servingWithin(std::chrono::seconds(30), [&] {
            said += icon.readAllStandardOutput();
            return said.split('\n').contains(line);
        });
    };
    ASSERT_TRUE(says("registered")) << said.toStdString();
    ASSERT_EQ(watcher.items().size(), 1);
    const QString item = watcher.items().first();

    QDBusConnection desktop = QDBusConnection::connectToBus(userBus, u"test-tray-host"_s);
    const auto ask = [&](const QString &path, const QString &interface, const QString &member, const QVariantList &arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(item, path, interface, member);
        call.setArguments(arguments);
        const QDBusPendingCall pending = desktop.asyncCall(call, 20000);
        servingWithin(std::chrono::seconds(30), [&] { return pending.isFinished(); });
        return pending.reply();
    };
    EXPECT_EQ(ask(u"/StatusNotifierItem"_s, u"org.kde.StatusNotifierItem"_s, u"Activate"_s, {10, 20}).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(says("Activate 10 20")) << said.toStdString();
    EXPECT_EQ(ask(u"/MenuBar"_s, u"com.canonical.dbusmenu"_s, u"AboutToShow"_s, {0}).type(), QDBusMessage::ReplyMessage);
    const QDBusMessage layout = ask(u"/MenuBar"_s, u"com.canonical.dbusmenu"_s, u"GetLayout"_s, {0, -1, QStringList()});
    EXPECT_EQ(layout.type(), QDBusMessage::ReplyMessage) << layout.errorMessage().toStdString();
    EXPECT_TRUE(says("GetLayout 0")) << said.toStdString();
    QDBusConnection::disconnectFromBus(desktop.name());

    // The icon's program carries the clone's identity: a stop ends it, and the icon leaves the tray.
    stop(clones.first(), true);
    EXPECT_TRUE(servingWithin(std::chrono::seconds(30), [&] { return watcher.items().isEmpty(); }));
    icon.kill();
    icon.waitForFinished();
}

} // namespace EndToEnd
