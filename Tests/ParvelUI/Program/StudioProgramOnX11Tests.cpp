#include "Parvel/Window/CloneStudioWindowController.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/X11/Xcb.h"
#include "ParvelUI/Shell/ShellTesting.h"
#include "Support/PrivateXServer.h"
#include "Support/Programs.h"
#include "Support/SettledPicture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Waits for a condition on the outside world (other processes, the X server), up to a minute.
template <class Condition>
bool within(Condition condition, int milliseconds = 60000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// The studio on a private X server: real windows, real keys (xdotool), a session bus of the
// test run's own, the store in a temporary home.
class StudioProgramOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PrivateXServer::isInstalled() || QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            GTEST_SKIP() << "needs Xvfb and xdotool";
        useScreen(QSize(1600, 1000));
    }
    // A new private X server whose one screen has this size.
    void useScreen(QSize size)
    {
        if (connection)
            xcb_disconnect(connection);
        server.reset();
        server.emplace(size);
        ASSERT_FALSE(server->display().isEmpty());
        connection = xcb_connect(server->display().constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(connection));
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }
    void TearDown() override
    {
        for (auto &process : studios) {
            process->kill();
            process->waitForFinished();
        }
        if (connection)
            xcb_disconnect(connection);
        server.reset();
        for (const QUuid &id : std::as_const(records))
            QFile::remove(ParvelPaths::runtimeFile(id, ParvelPaths::runtimeRoot()));
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_s, QString::fromLatin1(server->display()));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        return environment;
    }
    // A studio that keeps running for the test.
    QProcess &startStudio(const QStringList &arguments = {}, std::optional<QProcessEnvironment> given = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(given.value_or(environment()));
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(TestPrograms::path(u"Parvel"_s), arguments);
        EXPECT_TRUE(process->waitForStarted());
        studios.push_back(std::move(process));
        return *studios.back();
    }
    // A second start, which hands its arguments over; its exit code.
    int handOver(const QStringList &arguments)
    {
        QProcess second;
        second.setProcessEnvironment(environment());
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(TestPrograms::path(u"Parvel"_s), arguments);
        if (!second.waitForFinished(60000)) {
            second.kill();
            second.waitForFinished();
            return -1;
        }
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

    QStringList xdotool(const QStringList &arguments) const
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(u"xdotool"_s, arguments);
        tool.waitForFinished(30000);
        return QString::fromLatin1(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The shown windows whose title holds `name`.
    QList<xcb_window_t> shownWindows(const QString &name) const
    {
        QList<xcb_window_t> windows;
        for (const QString &id : xdotool({u"search"_s, u"--onlyvisible"_s, u"--name"_s, name}))
            windows.append(xcb_window_t(id.toULong()));
        return windows;
    }
    xcb_window_t studioWindow() const
    {
        const QList<xcb_window_t> windows = shownWindows(u"Parvel"_s);
        return windows.size() == 1 ? windows.constFirst() : 0;
    }

    QRect frame(xcb_window_t window) const
    {
        auto geometry = Platform::Xcb::reply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
        auto translated = Platform::Xcb::reply(
            xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
        if (!geometry || !translated)
            return {};
        return {translated->dst_x, translated->dst_y, geometry->width, geometry->height};
    }
    // The minimum size the window asks the window manager for (WM_NORMAL_HINTS).
    QSize minimumSize(xcb_window_t window) const
    {
        const auto hints = Platform::Xcb::property32(connection, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
        constexpr uint32_t minimumGiven = 1u << 4;
        if (!hints || hints->size() < 7 || !(hints->at(0) & minimumGiven))
            return {};
        return {int(hints->at(5)), int(hints->at(6))};
    }
    QString role(xcb_window_t window) const
    {
        const xcb_atom_t name = Platform::Xcb::atom(connection, "WM_WINDOW_ROLE");
        auto reply = Platform::Xcb::reply(
            xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, XCB_ATOM_STRING, 0, 256), nullptr));
        if (!reply)
            return {};
        return QString::fromLatin1(static_cast<const char *>(xcb_get_property_value(reply.get())),
                                   xcb_get_property_value_length(reply.get()));
    }
    QImage grab(const QRect &area) const
    {
        auto image = Platform::Xcb::reply(xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(area.x()), int16_t(area.y()),
                          uint16_t(area.width()), uint16_t(area.height()), ~0u),
            nullptr));
        if (!image || xcb_get_image_data_length(image.get()) < area.width() * area.height() * 4)
            return {};
        return QImage(xcb_get_image_data(image.get()), area.width(), area.height(), QImage::Format_RGB32).copy();
    }
    QStringList logMessages(const QString &category) const
    {
        QStringList messages;
        VantoAppLogger log(u"Parvel"_s, std::nullopt, 1 << 21, 5, {});
        for (const VantoLogEntry &entry : log.recentEntries(500, VantoLogLevel::debug))
            if (entry.category == category)
                messages.prepend(entry.message);
        return messages;
    }
    // The fixture store with ids of this test's own: the studio keeps runtime records in the
    // user's one runtime folder, which this test's twin on the other server uses beside it, and
    // a record under a shared id would be the other's clone running, or stopped by its keys.
    static FixtureStore writeOwnFixtureStore()
    {
        ParvelStore store(ParvelPaths::appSupportRoot());
        FixtureStore fixture = writeFixtureStore(store);
        for (CloneInstance &clone : fixture.clones)
            clone.id = QUuid::createUuid();
        fixture.group.cloneIDs = {fixture.clones[0].id, fixture.clones[1].id};
        store.saveClones(fixture.clones);
        store.saveGroups({fixture.group});
        return fixture;
    }
    // A process the clone's runtime record names, so the studio sees the clone running.
    std::unique_ptr<TestProcess> runAs(const CloneInstance &clone)
    {
        // It carries the clone's identity, as the processes of a clone's launch do: a stop signals
        // only processes that run the clone's program.
        auto process = std::make_unique<TestProcess>(
            u"env"_s, QStringList{u"PARVEL_ID="_s + clone.id.toString(QUuid::WithoutBraces), u"sleep"_s, u"600"_s});
        const QDateTime now = QDateTime::currentDateTimeUtc();
        CloneProcessCoordinator::writeRuntimeRecord({clone.id, process->pid(), std::nullopt, now.addMSecs(-now.time().msec()), 0},
                                                    ParvelPaths::runtimeRoot());
        records.append(clone.id);
        return process;
    }

    TempHome home;
    std::optional<PrivateXServer> server;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
    std::vector<std::unique_ptr<QProcess>> studios;
    QList<QUuid> records;
};

// The process has ended (and been reaped, so no zombie is taken for alive).
bool hasExited(TestProcess &process)
{
    return process.process().state() == QProcess::NotRunning || process.process().waitForFinished(50);
}

} // namespace

TEST_F(StudioProgramOnX11, OneWindowOfTheStudiosSizeTakesTheStopAllKeys)
{
    const FixtureStore fixture = writeOwnFixtureStore();
    const auto running = runAs(fixture.clones[0]);
    startStudio();

    xcb_window_t window = 0;
    ASSERT_TRUE(within([&] { return (window = studioWindow()) != 0; }));
    const QRect shown = frame(window);
    EXPECT_EQ(shown.size(), QSize(1320, 840));
    EXPECT_EQ(shown.center(), QRect(0, 0, 1600, 1000).center());
    EXPECT_EQ(minimumSize(window), QSize(1040, 680));
    EXPECT_EQ(logMessages(u"lifecycle"_s).size(), 1);

    // What the screen shows once the studio has painted its ground and stopped drawing.
    const QImage picture = settledPicture([&] { return grab(shown); }, [&](const QImage &image) {
        return image.pixelColor(shown.width() / 2, shown.height() / 2).blue() > 40;
    });
    EXPECT_FALSE(picture.isNull());
    Screenshots::save(picture, u"ParvelUI"_s, u"studio-window-x11"_s);

    // Ctrl+Shift+. stops every running clone (the key acts once the studio sees it running).
    ASSERT_FALSE(hasExited(*running));
    EXPECT_TRUE(within([&] {
        xdotool({u"windowfocus"_s, u"--sync"_s, QString::number(window)});
        xdotool({u"key"_s, u"ctrl+shift+period"_s});
        return within([&] { return hasExited(*running); }, 2000);
    }));
    EXPECT_EQ(studios.front()->state(), QProcess::Running);
}

TEST_F(StudioProgramOnX11, ASecondStartHandsItsArgumentsToTheFirst)
{
    writeOwnFixtureStore();
    QProcess &first = startStudio();
    xcb_window_t window = 0;
    ASSERT_TRUE(within([&] { return (window = studioWindow()) != 0; }));

    // Closing the window keeps the studio; a start without arguments brings the window back.
    // (The key acts once the window has its menus: a key sent before then is asked again.)
    ASSERT_TRUE(within([&] {
        xdotool({u"windowfocus"_s, u"--sync"_s, QString::number(window)});
        xdotool({u"key"_s, u"ctrl+w"_s});
        return within([&] { return studioWindow() == 0; }, 2000);
    }));
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(handOver({}), 0);
    EXPECT_TRUE(within([&] { return (window = studioWindow()) != 0; }));
    // The title is the window's own, without the program's name added again.
    EXPECT_EQ(QString::fromUtf8(xdotool({u"getwindowname"_s, QString::number(window)}).value(0).toLatin1()),
              u"Parvel — App Cloner & Multi-Instance Launcher"_s);

    // Without a window manager another program may destroy the window outright (xdotool's
    // "windowclose" does); a start, or a link, still brings a window back.
    for (const QStringList &arguments : {QStringList(), QStringList{u"parvel://settings"_s}}) {
        xdotool({u"windowclose"_s, QString::number(window)});
        ASSERT_TRUE(within([&] { return studioWindow() == 0; }));
        EXPECT_EQ(first.state(), QProcess::Running);
        EXPECT_EQ(handOver(arguments), 0);
        EXPECT_TRUE(within([&] { return (window = studioWindow()) != 0; })) << arguments.join(u' ').toStdString();
    }

    // A link for the web-app wizard.
    EXPECT_EQ(handOver({u"parvel://new/web"_s}), 0);
    EXPECT_TRUE(within([&] {
        for (const QString &id : xdotool({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(first.processId()), u""_s}))
            if (role(xcb_window_t(id.toULong())) == u"createCloneWizardSheet"_s)
                return true;
        return false;
    }));
    EXPECT_TRUE(logMessages(u"deepLink"_s).contains(u"Deep link parvel://new with argument \"web\""_s));
    // Nothing but the first studio runs, and it logged its launch once.
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(logMessages(u"lifecycle"_s).size(), 1);
    EXPECT_EQ(shownWindows(u"Parvel"_s).size(), 1);
}

TEST_F(StudioProgramOnX11, AMovedWindowComesBackThereAfterARestart)
{
    QProcess &first = startStudio();
    xcb_window_t window = 0;
    ASSERT_TRUE(within([&] { return (window = studioWindow()) != 0; }));
    xdotool({u"windowmove"_s, u"--sync"_s, QString::number(window), u"60"_s, u"50"_s});
    ASSERT_TRUE(within([&] {
        return Platform::UserDefaults::standard().value(CloneStudioWindowController::frameAutosaveName).toString() ==
               u"60 50 1320 840"_s;
    }));
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(60000));

    startStudio();
    ASSERT_TRUE(within([&] { return (window = studioWindow()) != 0; }));
    EXPECT_EQ(frame(window), QRect(60, 50, 1320, 840));
}

// A frame saved on a larger screen, and a screen smaller than the window's minimum.
TEST_F(StudioProgramOnX11, OnASmallScreenASavedLargeFrameOpensWholeAndOnScreen)
{
    const QRect screen(0, 0, 1024, 700);
    useScreen(screen.size());
    Platform::UserDefaults::standard().setValue(CloneStudioWindowController::frameAutosaveName, u"60 50 1320 840"_s);
    startStudio();
    xcb_window_t window = 0;
    ASSERT_TRUE(within([&] { return (window = studioWindow()) != 0; }));
    ASSERT_TRUE(within([&] { return frame(window) == screen; })) << frame(window).width() << "x" << frame(window).height();
    const QSize minimum = minimumSize(window);
    EXPECT_TRUE(minimum.width() <= screen.width() && minimum.height() <= screen.height())
        << minimum.width() << "x" << minimum.height();
    // Painted whole: the header and the ground reach the screen's far corner.
    const QImage shown = settledPicture([&] { return grab(screen); }, [&](const QImage &image) {
        return image.pixel(screen.width() - 2, screen.height() - 2) != image.pixel(0, 0) &&
               qGray(image.pixel(screen.width() - 2, screen.height() - 2)) > 0;
    });
    ASSERT_FALSE(shown.isNull());
    Screenshots::save(shown, u"ParvelUI"_s, u"studio-small-screen-1024x700"_s);
}

TEST_F(StudioProgramOnX11, WithoutASessionBusAndWithABrokenStoreTheStudioStillStarts)
{
    QDir().mkpath(ParvelPaths::appSupportRoot());
    QFile clones(ParvelPaths::appSupportRoot() + u"/clones.json"_s);
    ASSERT_TRUE(clones.open(QIODevice::WriteOnly));
    clones.write("[{\"id\": ");
    clones.close();
    QProcessEnvironment alone = environment();
    alone.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + home.filePath(u"no-bus"_s));
    startStudio({}, alone);
    EXPECT_TRUE(within([&] { return studioWindow() != 0; }));
    EXPECT_EQ(studios.front()->state(), QProcess::Running);
}

// Started in German, Japanese and Arabic (the system's language, no stored choice), the studio
// shows its packs' words; Arabic mirrors the window: flipped, it looks more like the English
// one than as it is. Pictures of each under the build's screenshots.
TEST_F(StudioProgramOnX11, StartsInTheSystemsPackLanguage)
{
    writeOwnFixtureStore();
    // The window's blocks without their words: small and grey.
    const auto shape = [](const QImage &image) {
        return image.scaled(66, 42, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_Grayscale8);
    };
    const auto difference = [](const QImage &a, const QImage &b) {
        qint64 sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                sum += qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
        return sum;
    };
    QMap<QString, QImage> shown;
    for (const QString &code : {u"en"_s, u"de"_s, u"ja"_s, u"ar"_s}) {
        SCOPED_TRACE(code.toStdString());
        QProcessEnvironment system = environment();
        system.insert(u"LANGUAGE"_s, code);
        QProcess &studio = startStudio({}, system);
        xcb_window_t window = 0;
        ASSERT_TRUE(within([&] { return (window = studioWindow()) != 0; }));
        const QImage image = settledPicture([&] { return grab(frame(window)); });
        ASSERT_FALSE(image.isNull());
        shown.insert(code, shape(image));
        EXPECT_FALSE(Screenshots::save(image, u"ParvelUI"_s, u"studio-x11-"_s + code).isEmpty());
        studio.terminate();
        ASSERT_TRUE(studio.waitForFinished(60000));
        ASSERT_TRUE(within([&] { return studioWindow() == 0; }));
    }
    EXPECT_LT(difference(shown[u"en"_s], shown[u"ar"_s].mirrored(true, false)), difference(shown[u"en"_s], shown[u"ar"_s]));
    EXPECT_LT(difference(shown[u"en"_s], shown[u"de"_s]), difference(shown[u"en"_s], shown[u"de"_s].mirrored(true, false)));
}
