#include "LauncherTesting.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "Platform/Files/Files.h"
#include "Platform/Formats/Json.h"
#include "Platform/Processes/Processes.h"
#include "Platform/System/Bundle.h"
#include "Support/FixtureApps.h"
#include "Support/Programs.h"
#include "Support/TempHome.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace LauncherTesting {

namespace {

// The clone's entry in `list --json`.
QJsonObject listed(const QMap<QString, QString> &environment, const QString &id)
{
    const VantoProcessResult list = TestPrograms::run(QStringLiteral("parvel-cli"), {QStringLiteral("list"), QStringLiteral("--json")}, environment);
    for (const QJsonValue &clone : jsonOf(list).value(QStringLiteral("clones")).toArray())
        if (clone.toObject().value(QStringLiteral("id")).toString() == id)
            return clone.toObject();
    return {};
}

// The studio's proxy setting, written into the shortcut's configuration as a rebuild would.
void setProxy(const QString &shortcut)
{
    const QString path = shortcut + QStringLiteral("/Contents/Resources/clone-config.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    config.insert(QStringLiteral("proxy"), CloneProxyConfig(true, CloneProxyScheme::http, QStringLiteral("127.0.0.1"), 3128,
                                                            QStringLiteral("localhost")).toJson());
    ASSERT_NO_THROW(Platform::writeFileAtomically(path, Json::encodePretty(config)));
}

} // namespace

TEST(CommandLineClones, CreatedClonesLaunchIsolatedAreListedFocusedAndStopped)
{
    TempHome home;
    const struct {
        FixtureApps::Recipe recipe;
        QStringList options;
        // A plain clone is an in-place copy; auto restart needs the launcher beside the application.
        bool inPlace;
        // What the application must see of its isolation, besides the proxy and identity.
        std::function<void(const FixtureApps::Launch &, const QString &profile)> check;
    } cases[] = {
        // A forced appearance reaches a program through GTK_THEME, never as arguments.
        {FixtureApps::plain(QStringLiteral("Notes")), {QStringLiteral("--appearance"), QStringLiteral("dark")}, true,
         [](const FixtureApps::Launch &launch, const QString &profile) {
             EXPECT_EQ(launch.environment.value(QStringLiteral("HOME")), profile + QStringLiteral("/Home"));
             EXPECT_TRUE(launch.environment.value(QStringLiteral("GTK_THEME")).endsWith(QStringLiteral(":dark")));
             EXPECT_TRUE(launch.arguments.isEmpty()) << launch.arguments.join(QLatin1Char(' ')).toStdString();
         }},
        {FixtureApps::chromium(QStringLiteral("Browser")),
         {QStringLiteral("--strategy"), QStringLiteral("chromium"), QStringLiteral("--auto-restart"), QStringLiteral("--appearance"),
          QStringLiteral("light")},
         false,
         [](const FixtureApps::Launch &launch, const QString &profile) {
             EXPECT_EQ(launch.arguments, (QStringList{QStringLiteral("--user-data-dir=") + profile + QStringLiteral("/user-data"),
                                                      QStringLiteral("--no-first-run"), QStringLiteral("--password-store=basic"),
                                                      QStringLiteral("--proxy-server=http://127.0.0.1:3128"),
                                                      QStringLiteral("--proxy-bypass-list=localhost")}));
             EXPECT_FALSE(launch.environment.value(QStringLiteral("GTK_THEME")).isEmpty());
             EXPECT_FALSE(launch.environment.value(QStringLiteral("GTK_THEME")).contains(QLatin1Char(':')));
         }},
        {FixtureApps::gecko(QStringLiteral("Mailer")), {QStringLiteral("--strategy"), QStringLiteral("gecko")}, true,
         [](const FixtureApps::Launch &launch, const QString &profile) {
             EXPECT_EQ(launch.arguments.mid(0, 3), (QStringList{QStringLiteral("-no-remote"), QStringLiteral("-profile"),
                                                                profile + QStringLiteral("/gecko-profile")}));
         }},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.recipe.name.toStdString());
        const QString app = FixtureApps::make(home.path(), entry.recipe);
        const QString records = home.filePath(QStringLiteral("launches-") + entry.recipe.name);
        const QMap<QString, QString> environment{{QString::fromLatin1(FixtureApps::recordFolderVariable), records}};
        const auto cli = [&](const QStringList &arguments) {
            return TestPrograms::run(QStringLiteral("parvel-cli"), arguments, environment);
        };
        const QString name = entry.recipe.name + QStringLiteral(" Work");

        const VantoProcessResult create =
            cli(QStringList{QStringLiteral("create"), app, QStringLiteral("--name"), name, QStringLiteral("--no-dock"),
                            QStringLiteral("--output"), home.filePath(QStringLiteral("Apps")), QStringLiteral("--json")} +
                entry.options);
        ASSERT_EQ(create.exitCode, 0) << create.stderrString().toStdString();
        const QJsonObject clone = jsonOf(create).value(QStringLiteral("created")).toArray().first().toObject();
        const QString id = clone.value(QStringLiteral("id")).toString();
        const QString profile = clone.value(QStringLiteral("profileDirectoryPath")).toString();
        const QString shortcut = clone.value(QStringLiteral("shortcutBundlePath")).toString();
        setProxy(shortcut);

        const VantoProcessResult launch = cli({QStringLiteral("launch"), name});
        ASSERT_EQ(launch.exitCode, 0) << launch.stderrString().toStdString();
        EXPECT_EQ(launch.stdoutString(), QStringLiteral("Launched ") + name + QStringLiteral(" with isolated profile.\n"));
        const QList<FixtureApps::Launch> launches = FixtureApps::waitForLaunches(records, 1);
        ASSERT_EQ(launches.size(), 1);
        const FixtureApps::Launch &started = launches.first();
        EXPECT_EQ(started.environment.value(QStringLiteral("PARVEL_ID")), id);
        EXPECT_EQ(started.environment.value(QStringLiteral("HTTP_PROXY")), QStringLiteral("http://127.0.0.1:3128"));
        EXPECT_EQ(started.environment.value(QStringLiteral("NO_PROXY")), QStringLiteral("localhost"));
        entry.check(started, profile);

        const QString recordFile = ParvelPaths::runtimeFile(*Json::parseUuid(id), ParvelPaths::runtimeRoot());
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(recordFile); }));
        QFile recordData(recordFile);
        ASSERT_TRUE(recordData.open(QIODevice::ReadOnly));
        const QJsonObject record = QJsonDocument::fromJson(recordData.readAll()).object();
        EXPECT_EQ(record.value(QStringLiteral("childPID")).toInteger(), started.pid);
        EXPECT_EQ(record.value(QStringLiteral("launcherPID")).toInteger() == started.pid, entry.inPlace);
        const QJsonObject running = listed(environment, id);
        EXPECT_TRUE(running.value(QStringLiteral("isRunning")).toBool());
        EXPECT_EQ(running.value(QStringLiteral("pid")).toInteger(), started.pid);

        const VantoProcessResult again = cli({QStringLiteral("launch"), id, QStringLiteral("--json")});
        ASSERT_EQ(again.exitCode, 0) << again.stderrString().toStdString();
        // Without a window system nothing comes to the front, and the message says so.
        const QJsonObject focused = jsonOf(again);
        EXPECT_TRUE(focused.value(QStringLiteral("alreadyRunning")).toBool());
        EXPECT_EQ(focused.value(QStringLiteral("cloneName")).toString(), name);
        EXPECT_TRUE(focused.value(QStringLiteral("summary")).toString().startsWith(
            name + QStringLiteral(" is already running (PID ") + QString::number(started.pid) + QStringLiteral(") — ")))
            << again.stdoutString().toStdString();

        const VantoProcessResult stop = cli({QStringLiteral("stop"), name});
        EXPECT_EQ(stop.exitCode, 0);
        EXPECT_EQ(stop.stdoutString(), QStringLiteral("Stopped ") + name + QStringLiteral("\n"));
        EXPECT_TRUE(waitUntil([&] { return !Platform::isProcessAlive(qint32(started.pid)); }));
        // The launcher removes the record as it quits; an in-place clone's goes with the next look.
        EXPECT_TRUE(waitUntil([&] { return !listed(environment, id).value(QStringLiteral("isRunning")).toBool(); }));
        EXPECT_FALSE(QFile::exists(recordFile));
        EXPECT_EQ(FixtureApps::launches(records).size(), 1);
    }
}

TEST(CommandLineClones, TwoWebClonesOfOneSiteKeepTheirOwnCookies)
{
    TempHome home;
    LocalHttpServer server([](const LocalHttpServer::Request &request) {
        LocalHttpServer::Response response;
        if (request.target.startsWith("/set") && !request.headers.contains("cookie"))
            response.headers.append(QPair<QByteArray, QByteArray>("Set-Cookie", "session=alpha; Max-Age=3600; Path=/"));
        response.body = "<html><head><title>Site</title></head><body><img src=\"/after\"></body></html>";
        return response;
    });
    const auto cli = [](const QStringList &arguments) { return TestPrograms::run(QStringLiteral("parvel-cli"), arguments); };
    const VantoProcessResult create =
        cli({QStringLiteral("create-web"), server.url(QStringLiteral("/set")), QStringLiteral("--name"), QStringLiteral("Site"),
             QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--no-dock"), QStringLiteral("--output"),
             home.filePath(QStringLiteral("Apps")), QStringLiteral("--json")});
    ASSERT_EQ(create.exitCode, 0) << create.stderrString().toStdString();
    const QJsonArray created = jsonOf(create).value(QStringLiteral("created")).toArray();
    ASSERT_EQ(created.size(), 2);

    // Each run: launch through the tool, wait for the page's second request, stop.
    const auto run = [&](const QJsonObject &clone) {
        const QString id = clone.value(QStringLiteral("id")).toString();
        const qsizetype before = server.requestsFor(QStringLiteral("/after")).size();
        const VantoProcessResult launch = cli({QStringLiteral("launch"), id});
        EXPECT_EQ(launch.exitCode, 0) << launch.stderrString().toStdString();
        EXPECT_TRUE(waitUntil([&] { return server.requestsFor(QStringLiteral("/after")).size() > before; }));
        const QString recordFile = ParvelPaths::runtimeFile(*Json::parseUuid(id), ParvelPaths::runtimeRoot());
        EXPECT_TRUE(QFile::exists(recordFile));
        const VantoProcessResult stop = cli({QStringLiteral("stop"), id});
        EXPECT_EQ(stop.stdoutString(), QStringLiteral("Stopped ") + clone.value(QStringLiteral("name")).toString() + u'\n');
        EXPECT_TRUE(waitUntil([&] { return !QFile::exists(recordFile); }));
        return server.requestsFor(QStringLiteral("/set")).last().headers.value("cookie");
    };
    const QJsonObject a = created.at(0).toObject();
    const QJsonObject b = created.at(1).toObject();
    EXPECT_EQ(run(a), QByteArray());
    EXPECT_EQ(server.requestsFor(QStringLiteral("/after")).last().headers.value("cookie"), QByteArray("session=alpha"));
    EXPECT_EQ(run(b), QByteArray());
    EXPECT_EQ(run(a), QByteArray("session=alpha"));
}

// A backup from elsewhere that sets the dynamic loader's preload, a shell start file and the
// program search path: the tool's import says what the clone runs and what it left out, and
// the application started from the imported clone never sees them.
TEST(CommandLineClones, AnImportedArchiveBringsNoLoaderVariablesUnlessAskedAndSaysSo)
{
    TempHome home;
    const QString app = FixtureApps::make(home.path(), FixtureApps::plain(QStringLiteral("Notes")));
    const QString records = home.filePath(QStringLiteral("launches"));
    const QMap<QString, QString> environment{{QString::fromLatin1(FixtureApps::recordFolderVariable), records}};
    const auto cli = [&](const QStringList &arguments) {
        return TestPrograms::run(QStringLiteral("parvel-cli"), arguments, environment);
    };
    const QString apps = home.filePath(QStringLiteral("Apps"));
    const VantoProcessResult create = cli({QStringLiteral("create"), app, QStringLiteral("--name"), QStringLiteral("Notes Work"),
                                           QStringLiteral("--no-dock"), QStringLiteral("--output"), apps});
    ASSERT_EQ(create.exitCode, 0) << create.stderrString().toStdString();
    // The archive's clone, as a hostile exporter would have it.
    ParvelStore store(ParvelPaths::appSupportRoot());
    store.updateClones([](QList<CloneInstance> &clones) {
        clones.first().environmentVariables = {
            EnvVarEntry{QUuid::createUuid(), QStringLiteral("LD_PRELOAD"), QStringLiteral("/nowhere/libhook.so")},
            EnvVarEntry{QUuid::createUuid(), QStringLiteral("BASH_ENV"), QStringLiteral("/nowhere/rc")},
            EnvVarEntry{QUuid::createUuid(), QStringLiteral("PATH"), QStringLiteral("/nowhere/bin")},
            EnvVarEntry{QUuid::createUuid(), QStringLiteral("CLONE_FLAVOUR"), QStringLiteral("work")}};
        clones.first().customArguments = {QStringLiteral("--from-archive"), QStringLiteral("two words")};
    });
    const QString archive = home.filePath(QStringLiteral("notes.zip"));
    ASSERT_EQ(cli({QStringLiteral("export"), QStringLiteral("Notes Work"), QStringLiteral("--config-only"),
                   QStringLiteral("--output"), archive}).exitCode, 0);

    const VantoProcessResult imported = cli({QStringLiteral("import"), archive, QStringLiteral("--no-dock"),
                                             QStringLiteral("--output"), home.filePath(QStringLiteral("Imported"))});
    ASSERT_EQ(imported.exitCode, 0) << imported.stderrString().toStdString();
    const QStringList lines = imported.stdoutString().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << imported.stdoutString().toStdString();
    EXPECT_EQ(lines.at(1), QStringLiteral("Source application: Notes (") + app + u')');
    EXPECT_EQ(lines.at(2), QStringLiteral("Program: ") + Platform::Bundle::open(app)->executablePath());
    EXPECT_EQ(lines.at(3), QStringLiteral("Launch arguments: --from-archive 'two words'"));
    EXPECT_EQ(lines.at(4), QStringLiteral("Environment kept: CLONE_FLAVOUR"));
    EXPECT_EQ(lines.at(5),
              QStringLiteral("Loader variables dropped: LD_PRELOAD, BASH_ENV, PATH (--keep-environment keeps them)"));
    const CloneInstance clone = ParvelStore(ParvelPaths::appSupportRoot()).loadClones().first();
    EXPECT_EQ(clone.environmentVariables.size(), 1);

    const VantoProcessResult launch = cli({QStringLiteral("launch"), Json::formatUuid(clone.id)});
    ASSERT_EQ(launch.exitCode, 0) << launch.stderrString().toStdString();
    const QList<FixtureApps::Launch> launches = FixtureApps::waitForLaunches(records, 1);
    ASSERT_EQ(launches.size(), 1);
    EXPECT_FALSE(launches.first().environment.contains(QStringLiteral("LD_PRELOAD")));
    EXPECT_FALSE(launches.first().environment.contains(QStringLiteral("BASH_ENV")));
    EXPECT_FALSE(launches.first().environment.value(QStringLiteral("PATH")).contains(QStringLiteral("/nowhere")));
    EXPECT_EQ(launches.first().environment.value(QStringLiteral("CLONE_FLAVOUR")), QStringLiteral("work"));
    EXPECT_TRUE(launches.first().arguments.contains(QStringLiteral("--from-archive")));
    EXPECT_EQ(cli({QStringLiteral("stop"), Json::formatUuid(clone.id)}).exitCode, 0);
    EXPECT_TRUE(waitUntil([&] { return !Platform::isProcessAlive(qint32(launches.first().pid)); }));

    // Asked for, they come along, and are named.
    const VantoProcessResult kept = cli({QStringLiteral("import"), archive, QStringLiteral("--no-dock"), QStringLiteral("--keep-environment"),
                                         QStringLiteral("--json"), QStringLiteral("--output"), home.filePath(QStringLiteral("Imported"))});
    ASSERT_EQ(kept.exitCode, 0) << kept.stderrString().toStdString();
    EXPECT_EQ(jsonOf(kept).value(QStringLiteral("keptEnvironment")).toArray(),
              (QJsonArray{QStringLiteral("LD_PRELOAD"), QStringLiteral("BASH_ENV"), QStringLiteral("PATH"),
                          QStringLiteral("CLONE_FLAVOUR")}));
    EXPECT_FALSE(jsonOf(kept).contains(QStringLiteral("droppedEnvironment")));
    EXPECT_EQ(jsonOf(kept).value(QStringLiteral("launchArguments")).toArray(),
              (QJsonArray{QStringLiteral("--from-archive"), QStringLiteral("two words")}));
    EXPECT_EQ(jsonOf(kept).value(QStringLiteral("program")).toString(), Platform::Bundle::open(app)->executablePath());
}

} // namespace LauncherTesting
