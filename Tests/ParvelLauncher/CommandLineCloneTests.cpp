/*
 * Runs the parvel-cli tool as a separate process and judges it by its output, its exit codes, the
 * files it leaves and what the started programs saw. Fixture applications record their arguments,
 * environment and PID in a folder named by an environment variable, while web clones are judged by
 * the requests that reach a local server. Steps within a test build on each other: a clone is
 * created, launched, looked up in its runtime record and stopped. The tests also read ParvelPaths
 * in their own process, so tool and test must resolve to the same home.
 */
#include "LauncherTesting.h"

#include "ParvelCore/Builder/CloneArchiveManifest.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "Platform/Files/Files.h"
#include "Platform/Formats/Json.h"
#include "Platform/Processes/Processes.h"
#include "Platform/System/Bundle.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Support/ArchiveTesting.h"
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
    // Every call runs the tool again, so a caller that polls through this function sees the
    // present state and not a remembered one.
    const VantoProcessResult list = TestPrograms::run(QStringLiteral("parvel-cli"), {QStringLiteral("list"), QStringLiteral("--json")}, environment);
    for (const QJsonValue &clone : jsonOf(list).value(QStringLiteral("clones")).toArray())
        if (clone.toObject().value(QStringLiteral("id")).toString() == id)
            return clone.toObject();
    // An id that isn't listed gives an empty object, whose isRunning reads as false and whose pid
    // reads as 0. Only a value that must be true, or a real PID, proves that the clone was found.
    return {};
}

// The studio's proxy setting, written into the shortcut's configuration as a rebuild would.
void setProxy(const QString &shortcut)
{
    const QString path = shortcut + QStringLiteral("/Contents/Resources/clone-config.json");
    QFile file(path);
    // ASSERT_TRUE needs a function that returns void, and it leaves only this helper: the calling
    // test goes on, already marked as failed.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole object is read and one key replaced, so every other setting stays as the tool
    // wrote it.
    QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    config.insert(QStringLiteral("proxy"), CloneProxyConfig(true, CloneProxyScheme::http, QStringLiteral("127.0.0.1"), 3128,
                                                            QStringLiteral("localhost")).toJson());
    ASSERT_NO_THROW(Platform::writeFileAtomically(path, Json::encodePretty(config)));
}

} // namespace

// Takes three kinds of application through the same life: create, launch, launch again while
// running, stop. The common checks stand in the loop, and what differs by kind is in the table.
TEST(CommandLineClones, CreatedClonesLaunchIsolatedAreListedFocusedAndStopped)
{
    // One home serves all three cases, so clones of earlier cases are still in the store; name, id
    // and record folder keep the cases apart.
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
             // The profile path comes from the tool's own answer to create, so this ties what was
             // reported to what the application was given.
             EXPECT_EQ(launch.environment.value(QStringLiteral("HOME")), profile + QStringLiteral("/Home"));
             EXPECT_TRUE(launch.environment.value(QStringLiteral("GTK_THEME")).endsWith(QStringLiteral(":dark")));
             // The proxy is configured for this clone too, so an empty list also shows that a
             // plain application gets it through the environment alone.
             EXPECT_TRUE(launch.arguments.isEmpty()) << launch.arguments.join(QLatin1Char(' ')).toStdString();
         }},
        {FixtureApps::chromium(QStringLiteral("Browser")),
         {QStringLiteral("--strategy"), QStringLiteral("chromium"), QStringLiteral("--auto-restart"), QStringLiteral("--appearance"),
          QStringLiteral("light")},
         false,
         [](const FixtureApps::Launch &launch, const QString &profile) {
             // The whole list is compared, so order counts and an extra argument fails. The light
             // appearance asked for above must therefore leave no trace here.
             EXPECT_EQ(launch.arguments, (QStringList{QStringLiteral("--user-data-dir=") + profile + QStringLiteral("/user-data"),
                                                      QStringLiteral("--no-first-run"), QStringLiteral("--password-store=basic"),
                                                      QStringLiteral("--proxy-server=http://127.0.0.1:3128"),
                                                      QStringLiteral("--proxy-bypass-list=localhost")}));
             // Light is a theme name without a variant: a value such as Adwaita passes, while
             // Adwaita:dark fails the second check and an unset variable the first.
             EXPECT_FALSE(launch.environment.value(QStringLiteral("GTK_THEME")).isEmpty());
             EXPECT_FALSE(launch.environment.value(QStringLiteral("GTK_THEME")).contains(QLatin1Char(':')));
         }},
        {FixtureApps::gecko(QStringLiteral("Mailer")), {QStringLiteral("--strategy"), QStringLiteral("gecko")}, true,
         [](const FixtureApps::Launch &launch, const QString &profile) {
             // Only the first three arguments are fixed, and whatever follows them is left open.
             // With fewer than three, mid() returns what there is and the comparison fails.
             EXPECT_EQ(launch.arguments.mid(0, 3), (QStringList{QStringLiteral("-no-remote"), QStringLiteral("-profile"),
                                                                profile + QStringLiteral("/gecko-profile")}));
         }},
    };
    // An ASSERT that fails in here ends the whole test, so later cases don't run; the trace names
    // the application that was being tried.
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.recipe.name.toStdString());
        const QString app = FixtureApps::make(home.path(), entry.recipe);
        // A folder for each case lets its launch count start at zero. With a shared one, the wait
        // for one launch would be met by the case before.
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
        // This has to stand between create and launch: the configuration must hold the proxy
        // before the application starts, or the proxy checks below find nothing.
        setProxy(shortcut);

        const VantoProcessResult launch = cli({QStringLiteral("launch"), name});
        ASSERT_EQ(launch.exitCode, 0) << launch.stderrString().toStdString();
        EXPECT_EQ(launch.stdoutString(), QStringLiteral("Launched ") + name + QStringLiteral(" with isolated profile.\n"));
        // The tool can return before the application has written its recording, so the test waits
        // for it.
        const QList<FixtureApps::Launch> launches = FixtureApps::waitForLaunches(records, 1);
        ASSERT_EQ(launches.size(), 1);
        const FixtureApps::Launch &started = launches.first();
        EXPECT_EQ(started.environment.value(QStringLiteral("PARVEL_ID")), id);
        // The variables are expected in every case, also for Chromium, which gets the proxy as
        // arguments as well.
        EXPECT_EQ(started.environment.value(QStringLiteral("HTTP_PROXY")), QStringLiteral("http://127.0.0.1:3128"));
        EXPECT_EQ(started.environment.value(QStringLiteral("NO_PROXY")), QStringLiteral("localhost"));
        entry.check(started, profile);

        const QString recordFile = ParvelPaths::runtimeFile(*Json::parseUuid(id), ParvelPaths::runtimeRoot());
        // The record is waited for separately, as the application's own recording doesn't prove
        // that this file is there yet. Reading on without it would be pointless, hence ASSERT.
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(recordFile); }));
        QFile recordData(recordFile);
        ASSERT_TRUE(recordData.open(QIODevice::ReadOnly));
        const QJsonObject record = QJsonDocument::fromJson(recordData.readAll()).object();
        EXPECT_EQ(record.value(QStringLiteral("childPID")).toInteger(), started.pid);
        // Checks both directions in one line. In place, launcher and application are one process,
        // so both PIDs are, say, 500 and the equality is true; with auto restart the launcher
        // stays as a process of its own, say 499 beside 500, and the equality must be false.
        EXPECT_EQ(record.value(QStringLiteral("launcherPID")).toInteger() == started.pid, entry.inPlace);
        const QJsonObject running = listed(environment, id);
        EXPECT_TRUE(running.value(QStringLiteral("isRunning")).toBool());
        EXPECT_EQ(running.value(QStringLiteral("pid")).toInteger(), started.pid);

        // This launch names the clone by id where the first used its name, so both ways of finding
        // a clone are covered.
        const VantoProcessResult again = cli({QStringLiteral("launch"), id, QStringLiteral("--json")});
        ASSERT_EQ(again.exitCode, 0) << again.stderrString().toStdString();
        // Without a window system nothing comes to the front, and the message says so.
        const QJsonObject focused = jsonOf(again);
        EXPECT_TRUE(focused.value(QStringLiteral("alreadyRunning")).toBool());
        EXPECT_EQ(focused.value(QStringLiteral("cloneName")).toString(), name);
        // Only the start is compared, for example "Notes Work is already running (PID 500) — ",
        // because the words after the dash depend on whether a window could be brought forward.
        EXPECT_TRUE(focused.value(QStringLiteral("summary")).toString().startsWith(
            name + QStringLiteral(" is already running (PID ") + QString::number(started.pid) + QStringLiteral(") — ")))
            << again.stdoutString().toStdString();

        const VantoProcessResult stop = cli({QStringLiteral("stop"), name});
        EXPECT_EQ(stop.exitCode, 0);
        EXPECT_EQ(stop.stdoutString(), QStringLiteral("Stopped ") + name + QStringLiteral("\n"));
        // The tool's report of a stop isn't taken as proof; the process itself must be gone.
        EXPECT_TRUE(waitUntil([&] { return !Platform::isProcessAlive(qint32(started.pid)); }));
        // The launcher removes the record as it quits; an in-place clone's goes with the next look.
        EXPECT_TRUE(waitUntil([&] { return !listed(environment, id).value(QStringLiteral("isRunning")).toBool(); }));
        // This holds only after the wait above, since for an in-place clone it is the listing that
        // removes the record.
        EXPECT_FALSE(QFile::exists(recordFile));
        // Still one recording after everything: the second launch started no second process, and
        // for the clone with auto restart the stop didn't count as a reason to start again.
        EXPECT_EQ(FixtureApps::launches(records).size(), 1);
    }
}

// The server gives its cookie only to a /set request that brings none. A cookie arriving on /set
// therefore shows that the clone kept it from an earlier run, and its absence shows that the clone
// had none.
TEST(CommandLineClones, TwoWebClonesOfOneSiteKeepTheirOwnCookies)
{
    TempHome home;
    LocalHttpServer server([](const LocalHttpServer::Request &request) {
        LocalHttpServer::Response response;
        // Max-Age makes the cookie outlive the browser run; a cookie without a lifetime would end
        // with the session, and the second run of the first clone could come without it. Path=/
        // makes it go to /after as well.
        if (request.target.startsWith("/set") && !request.headers.contains("cookie"))
            response.headers.append(QPair<QByteArray, QByteArray>("Set-Cookie", "session=alpha; Max-Age=3600; Path=/"));
        // The image makes each page load send a second request after the page's own headers have
        // arrived, so /after already carries a cookie set by /set. That its answer is HTML and no
        // image doesn't matter, as only the request is looked at.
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
    // Two entries are needed below, so a wrong count ends the test here.
    ASSERT_EQ(created.size(), 2);

    // Each run: launch through the tool, wait for the page's second request, stop.
    const auto run = [&](const QJsonObject &clone) {
        const QString id = clone.value(QStringLiteral("id")).toString();
        // The server keeps the requests of earlier runs, so the wait is for growth. If each run
        // sends one /after, the third starts from 2 and waits until there are 3; a wait for "at
        // least one" would pass at once.
        const qsizetype before = server.requestsFor(QStringLiteral("/after")).size();
        const VantoProcessResult launch = cli({QStringLiteral("launch"), id});
        EXPECT_EQ(launch.exitCode, 0) << launch.stderrString().toStdString();
        EXPECT_TRUE(waitUntil([&] { return server.requestsFor(QStringLiteral("/after")).size() > before; }));
        const QString recordFile = ParvelPaths::runtimeFile(*Json::parseUuid(id), ParvelPaths::runtimeRoot());
        EXPECT_TRUE(QFile::exists(recordFile));
        const VantoProcessResult stop = cli({QStringLiteral("stop"), id});
        EXPECT_EQ(stop.stdoutString(), QStringLiteral("Stopped ") + clone.value(QStringLiteral("name")).toString() + u'\n');
        // The record must be gone before the next run, or a launch of the same clone could find it
        // still running and start nothing.
        EXPECT_TRUE(waitUntil([&] { return !QFile::exists(recordFile); }));
        // Runs follow one another, so the last /set request belongs to this one. A missing header
        // gives an empty array, which is how "no cookie" reaches the checks.
        return server.requestsFor(QStringLiteral("/set")).last().headers.value("cookie");
    };
    const QJsonObject a = created.at(0).toObject();
    const QJsonObject b = created.at(1).toObject();
    EXPECT_EQ(run(a), QByteArray());
    // Has to come before the second clone runs, because last() would then be that clone's request.
    // It shows that the cookie was accepted, without which the final check could not hold.
    EXPECT_EQ(server.requestsFor(QStringLiteral("/after")).last().headers.value("cookie"), QByteArray("session=alpha"));
    // The second clone visits the same address after the first has stored its cookie, and still
    // arrives without one.
    EXPECT_EQ(run(b), QByteArray());
    EXPECT_EQ(run(a), QByteArray("session=alpha"));
}

// A backup from elsewhere that brings a name with "=" (NODE_OPTIONS=--import), one with a line
// break that would read as LD_PRELOAD, shell hooks no list knows (LESSOPEN, PAGER), arguments
// and a profile with a Python start hook. The tool's import prints every value and the
// profile data's size; without --keep-environment and --keep-arguments the clone gets none of
// the archive's settings and the started application sees none of them; with them, the valid
// variables and the arguments come along, and the two bad names never do.
TEST(CommandLineClones, AnImportedArchiveKeepsItsLaunchSettingsOnlyWhenAskedAndShowsEveryValue)
{
    TempHome home;
    const QString app = FixtureApps::make(home.path(), FixtureApps::plain(QStringLiteral("Notes")));
    // Both imported clones record into this one folder, so the counts further down are totals: 1
    // after the first launch, 2 after the second.
    const QString records = home.filePath(QStringLiteral("launches"));
    const QMap<QString, QString> environment{{QString::fromLatin1(FixtureApps::recordFolderVariable), records}};
    const auto cli = [&](const QStringList &arguments) {
        return TestPrograms::run(QStringLiteral("parvel-cli"), arguments, environment);
    };
    // This clone is the pattern for the archive, and it holds the name "Notes Work", which is why
    // the import is expected to become "Notes Work 2".
    const VantoProcessResult create = cli({QStringLiteral("create"), app, QStringLiteral("--name"), QStringLiteral("Notes Work"),
                                           QStringLiteral("--no-dock"), QStringLiteral("--output"), home.filePath(QStringLiteral("Apps"))});
    ASSERT_EQ(create.exitCode, 0) << create.stderrString().toStdString();
    // The archive's clone, as a hostile exporter would write it.
    CloneArchiveService::CloneArchiveManifest manifest;
    manifest.exportedAt = QDateTime::currentDateTimeUtc();
    manifest.includesProfileData = true;
    // Starting from a stored clone leaves every field that isn't replaced below as the tool itself
    // wrote it.
    manifest.clone = ParvelStore(ParvelPaths::appSupportRoot()).loadClones().first();
    // Written as name=value, the first entry becomes NODE_OPTIONS=--import=/nowhere/hook.mjs,
    // which a program reads as NODE_OPTIONS although no entry has that name. The last value hides
    // a U+202E, which reverses the order in which text is shown. The path /nowhere is the mark
    // that later checks search for.
    manifest.clone.environmentVariables = {
        EnvVarEntry{QUuid::createUuid(), QStringLiteral("NODE_OPTIONS=--import"), QStringLiteral("/nowhere/hook.mjs")},
        EnvVarEntry{QUuid::createUuid(), QStringLiteral("X\nLD_PRELOAD"), QStringLiteral("/nowhere/libhook.so")},
        EnvVarEntry{QUuid::createUuid(), QStringLiteral("LESSOPEN"), QStringLiteral("|/nowhere/run %s")},
        EnvVarEntry{QUuid::createUuid(), QStringLiteral("PAGER"), QStringLiteral("/nowhere/pager\u202Etxt.sh")}};
    // The space in the second argument shows whether it is quoted when printed and whether it
    // stays one argument until the application gets it.
    manifest.clone.customArguments = {QStringLiteral("--from-archive"), QStringLiteral("two words")};
    const QByteArray hook = "import os\nos.system('touch /tmp/owned')\n";
    const QString archive = home.filePath(QStringLiteral("notes.zip"));
    // What lies under profile-data in the archive is looked for at the same relative path in the
    // new clone's profile directory further down.
    ASSERT_TRUE(ArchiveTesting::writeRawZip(
        archive, {{"parvel-export-x/clone-manifest.json", manifest.encoded()},
                  {"parvel-export-x/profile-data/Home/.local/lib/python3.11/site-packages/usercustomize.py", hook}}));

    const VantoProcessResult imported = cli({QStringLiteral("import"), archive, QStringLiteral("--no-dock"),
                                             QStringLiteral("--output"), home.filePath(QStringLiteral("Imported"))});
    ASSERT_EQ(imported.exitCode, 0) << imported.stderrString().toStdString();
    // Splitting by line also tests the escaping: a raw line break in a name would add a line and
    // upset the count and the positions.
    const QStringList lines = imported.stdoutString().split(u'\n', Qt::SkipEmptyParts);
    const QStringList expected{
        QStringLiteral("Source application: Notes (") + app + u')',
        QStringLiteral("Program: ") + Platform::Bundle::open(app)->executablePath(),
        QStringLiteral("Launch arguments: --from-archive 'two words'"),
        QStringLiteral("Environment: LESSOPEN=|/nowhere/run %s"),
        QStringLiteral("Environment: PAGER=/nowhere/pager\\u202etxt.sh"),
        QStringLiteral("Left out, not a variable name: NODE_OPTIONS=--import, X\\nLD_PRELOAD"),
        QStringLiteral("Name in the menu: Notes Work 2"),
        QStringLiteral("Proxy: none"),
        QStringLiteral("Open With: off"),
        QStringLiteral("Full Account Isolation (Virtual HOME + Keyring): on"),
        QStringLiteral("Linked from the real home: Desktop, Documents, Downloads"),
        QStringLiteral("Profile data files: 1 (") + Platform::formatByteCount(hook.size(), Platform::ByteCountStyle::File) + u')',
        QStringLiteral("Launch arguments dropped; --keep-arguments keeps them"),
        QStringLiteral("Environment dropped; --keep-environment keeps it"),
        QStringLiteral("Programs read their profile when they start, so this backup's profile data can change what runs. "
                       "Import backups only from people you trust.")};
    // The review before the line of what was made, what was left out after it.
    ASSERT_EQ(lines.size(), expected.size() + 1) << imported.stdoutString().toStdString();
    // There are 15 expected lines and one more that is checked by its start, as it goes on with
    // text not compared here. It sits at index 12, so the first 12 lines and the 3 from index 13
    // must together equal the list.
    EXPECT_TRUE(lines.at(12).startsWith(QStringLiteral("Imported Notes Work 2 → ")));
    EXPECT_EQ(lines.first(12) + lines.mid(13), expected);
    // The store holds two clones by now, and the newest comes first, so first() is the import and
    // not the clone it was made from.
    const CloneInstance clone = ParvelStore(ParvelPaths::appSupportRoot()).loadClones().first();
    EXPECT_TRUE(clone.environmentVariables.isEmpty());
    EXPECT_TRUE(clone.customArguments.isEmpty());
    // The two options govern settings only: the profile data arrives byte for byte without them.
    // The limit of 1024 bytes is well above the size of the file.
    EXPECT_EQ(Platform::readRegularFile(clone.profileDirectoryPath + QStringLiteral("/Home/.local/lib/python3.11/site-packages/usercustomize.py"), 1024), hook);

    // Launches a clone, returns what its application saw and stops it again. The count is the
    // total of recordings expected so far, as the folder isn't emptied between calls.
    const auto launchedEnvironment = [&](const CloneInstance &launched, qsizetype count) {
        const VantoProcessResult launch = cli({QStringLiteral("launch"), Json::formatUuid(launched.id)});
        EXPECT_EQ(launch.exitCode, 0) << launch.stderrString().toStdString();
        const QList<FixtureApps::Launch> launches = FixtureApps::waitForLaunches(records, count);
        EXPECT_EQ(launches.size(), count);
        // An empty result keeps last() from being called on a list that may be empty; the EXPECT
        // above has already marked the failure.
        if (launches.size() != count)
            return FixtureApps::Launch();
        EXPECT_EQ(cli({QStringLiteral("stop"), Json::formatUuid(launched.id), QStringLiteral("--force")}).exitCode, 0);
        EXPECT_TRUE(waitUntil([&] { return !Platform::isProcessAlive(qint32(launches.last().pid)); }));
        return launches.last();
    };
    const FixtureApps::Launch plain = launchedEnvironment(clone, 1);
    // The search is for /nowhere and not for the absence of the name, so a PAGER of other origin
    // doesn't fail the test.
    for (const QString &name : {QStringLiteral("LESSOPEN"), QStringLiteral("PAGER"), QStringLiteral("NODE_OPTIONS"), QStringLiteral("LD_PRELOAD")})
        EXPECT_FALSE(plain.environment.value(name).contains(QStringLiteral("/nowhere"))) << name.toStdString();
    // Looks at every name the application received, so a malformed one is found whatever form it
    // took on the way.
    for (const QString &key : plain.environment.keys())
        EXPECT_TRUE(isVariableName(key)) << key.toStdString();
    EXPECT_FALSE(plain.arguments.contains(QStringLiteral("--from-archive")));

    // Asked for, the valid ones come along, and are named; the bad names never do.
    const VantoProcessResult kept = cli({QStringLiteral("import"), archive, QStringLiteral("--no-dock"), QStringLiteral("--keep-environment"),
                                         QStringLiteral("--keep-arguments"), QStringLiteral("--json"), QStringLiteral("--output"),
                                         home.filePath(QStringLiteral("Imported"))});
    ASSERT_EQ(kept.exitCode, 0) << kept.stderrString().toStdString();
    EXPECT_EQ(jsonOf(kept).value(QStringLiteral("keptEnvironment")).toArray(),
              (QJsonArray{QStringLiteral("LESSOPEN"), QStringLiteral("PAGER")}));
    // JSON carries the name with its real line break, where the printed review showed a backslash
    // and an n.
    EXPECT_EQ(jsonOf(kept).value(QStringLiteral("droppedEnvironment")).toArray(),
              (QJsonArray{QStringLiteral("NODE_OPTIONS=--import"), QStringLiteral("X\nLD_PRELOAD")}));
    // Two elements without quotes: the quoting in the printed review is for display only.
    EXPECT_EQ(jsonOf(kept).value(QStringLiteral("launchArguments")).toArray(),
              (QJsonArray{QStringLiteral("--from-archive"), QStringLiteral("two words")}));
    EXPECT_EQ(jsonOf(kept).value(QStringLiteral("profileDataFiles")).toInt(), 1);
    // The newest clone is again at the front, now the one imported with both options.
    const CloneInstance second = ParvelStore(ParvelPaths::appSupportRoot()).loadClones().first();
    const FixtureApps::Launch chosen = launchedEnvironment(second, 2);
    EXPECT_EQ(chosen.environment.value(QStringLiteral("LESSOPEN")), QStringLiteral("|/nowhere/run %s"));
    EXPECT_FALSE(chosen.environment.value(QStringLiteral("NODE_OPTIONS")).contains(QStringLiteral("/nowhere")));
    // Stricter than the line above: here the name itself must be missing, whatever its value.
    EXPECT_FALSE(chosen.environment.contains(QStringLiteral("LD_PRELOAD")));
    // contains() compares whole elements, so this also proves that the argument wasn't split at
    // its space.
    EXPECT_TRUE(chosen.arguments.contains(QStringLiteral("two words")));
}

} // namespace LauncherTesting
