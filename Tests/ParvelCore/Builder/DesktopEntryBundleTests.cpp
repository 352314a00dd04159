#include "BuilderTesting.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Builder/DesktopEntryBundle.h"
#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/System/Bundle.h"
#include "Support/FixtureApps.h"
#include "Support/TempHome.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace BuilderTesting;

namespace {

// Entries in a data folder of the test's own, whose program is the fixture program (it
// records its arguments); the exec helper beside a stand-in launcher.
struct EntryBundles : ::testing::Test {
    EntryBundles()
    {
        qputenv("XDG_DATA_DIRS", share.toUtf8());
        Platform::copyFile(QStringLiteral(PARVEL_BIN_DIR "/") + QLatin1String(DesktopEntryBundle::execHelperFileName),
                           home.filePath(u"tools/"_s) + QLatin1String(DesktopEntryBundle::execHelperFileName));
        Platform::setPermissions(home.filePath(u"tools/"_s) + QLatin1String(DesktopEntryBundle::execHelperFileName), 0755);
        Platform::createFolders(QFileInfo(program).absolutePath());
        Platform::copyFile(QStringLiteral(PARVEL_BIN_DIR "/fixture-app"), program);
        Platform::setPermissions(program, 0755);
    }
    ~EntryBundles() override { qunsetenv("XDG_DATA_DIRS"); }

    QString entry(const QString &id, const QByteArray &body) const
    {
        const QString path = share + u"/applications/"_s + id;
        FileTesting::writeFile(path, "[Desktop Entry]\nType=Application\n" + body);
        return path;
    }
    // Starts the bundle's executable with `arguments` and returns what the program was given.
    QStringList run(const QString &bundle, const QStringList &arguments) const
    {
        const QString records = home.filePath(u"records-%1"_s.arg(++runs));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(FixtureApps::recordFolderVariable), records);
        environment.insert(QString::fromLatin1(FixtureApps::exitStatusVariable), u"0"_s);
        process.setProcessEnvironment(environment);
        process.start(Platform::Bundle::open(bundle)->executablePath(), arguments);
        EXPECT_TRUE(process.waitForFinished(10000));
        const QList<FixtureApps::Launch> launches = FixtureApps::launches(records);
        EXPECT_EQ(launches.size(), 1);
        if (launches.isEmpty())
            return {};
        EXPECT_EQ(QFileInfo(launches.first().executable).canonicalFilePath(), QFileInfo(program).canonicalFilePath());
        return launches.first().arguments;
    }

    TempHome home;
    QString launcher = writeScript(home.filePath(u"tools/parvel-launcher"_s), u"exit 0\n"_s);
    QString share = home.filePath(u"share"_s);
    QString program = home.filePath(u"opt/viewer/viewer"_s);
    mutable int runs = 0;
};

} // namespace

TEST_F(EntryBundles, TheBundleRunsTheEntrysProgramWithItsExecWords)
{
    const QString path = entry(u"viewer.desktop"_s,
                               "Name=Viewer\nName[tr]=Gösterici\nIcon=viewer\nExec=" + program.toUtf8() +
                                   " --title %c \"two words\" --entry=%k %U --after %i 100%% %d\n");
    FileTesting::writeFile(share + u"/icons/hicolor/256x256/apps/viewer.png"_s, "png");
    const QString bundle = DesktopEntryBundle::refresh(u"viewer.desktop"_s, launcher);
    EXPECT_EQ(bundle, ParvelPaths::desktopEntryBundle(path));
    EXPECT_TRUE(bundle.startsWith(home.dataHome() + u"/Parvel/Desktop Applications/viewer-"_s)) << bundle.toStdString();

    const auto info = Platform::Bundle::open(bundle);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->identifier(), u"viewer.desktop"_s);
    EXPECT_EQ(info->displayName(), u"Viewer"_s);
    EXPECT_EQ(info->executableName(), u"viewer"_s);
    EXPECT_EQ(info->infoString(u"ParvelDesktopEntry"_s), path);
    EXPECT_EQ(info->infoString(u"CFBundleIconFile"_s), u"AppIcon.png"_s);
    EXPECT_EQ(FileTesting::readFile(bundle + u"/Contents/Resources/AppIcon.png"_s), "png");
    EXPECT_EQ(modeOf(info->executablePath()), 0755u);

    // The clone's arguments and documents stand where %U stood; nothing goes through a shell.
    const QStringList tail{u"--icon"_s, u"viewer"_s, u"100%"_s};
    EXPECT_EQ(run(bundle, {u"--user-data-dir=/p"_s, u"$(touch /tmp/x) `y` ; z"_s}),
              QStringList({u"--title"_s, u"Viewer"_s, u"two words"_s, u"--entry="_s + path, u"--user-data-dir=/p"_s,
                           u"$(touch /tmp/x) `y` ; z"_s, u"--after"_s}) + tail);
    EXPECT_EQ(run(bundle, {}), QStringList({u"--title"_s, u"Viewer"_s, u"two words"_s, u"--entry="_s + path, u"--after"_s}) + tail);
}

TEST_F(EntryBundles, TheBundleIsMadeAgainOnlyWhenTheEntryChanged)
{
    entry(u"viewer.desktop"_s, "Name=Viewer\nExec=" + program.toUtf8() + " --one\n");
    const QString bundle = DesktopEntryBundle::refresh(u"viewer.desktop"_s, launcher);
    const QString marker = bundle + u"/Contents/Resources/left-by-test"_s;
    FileTesting::writeFile(marker, "x");
    EXPECT_EQ(DesktopEntryBundle::refresh(u"viewer.desktop"_s, launcher), bundle);
    EXPECT_TRUE(QFileInfo::exists(marker));
    EXPECT_EQ(run(bundle, {u"a"_s}), (QStringList{u"--one"_s, u"a"_s}));

    // A package update rewrites the entry.
    entry(u"viewer.desktop"_s, "Name=Viewer 2\nExec=" + program.toUtf8() + " --two %f\n");
    EXPECT_EQ(DesktopEntryBundle::refresh(u"viewer.desktop"_s, launcher), bundle);
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_EQ(Platform::Bundle::open(bundle)->displayName(), u"Viewer 2"_s);
    EXPECT_EQ(run(bundle, {u"a"_s}), (QStringList{u"--two"_s, u"a"_s}));
    // Nothing of the work is left beside it.
    EXPECT_EQ(QDir(QFileInfo(bundle).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(bundle).fileName()});
}

TEST_F(EntryBundles, WhatCannotBeClonedIsRefused)
{
    entry(u"flat.desktop"_s, "Name=Flat\nExec=/usr/bin/flatpak run org.example.Flat\nX-Flatpak=org.example.Flat\n");
    entry(u"gone.desktop"_s, "Name=Gone\nExec=/opt/gone/gone\n");
    entry(u"broken.desktop"_s, "Name=Broken\nExec=\"unbalanced\n");
    for (const QString &id : {u"flat.desktop"_s, u"gone.desktop"_s, u"broken.desktop"_s, u"absent.desktop"_s}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_THROW(DesktopEntryBundle::refresh(id, launcher), ParvelError);
    }
    EXPECT_FALSE(QFileInfo::exists(home.dataHome() + u"/Parvel/Desktop Applications"_s));
    // Without the exec helper beside the launcher, nothing is made.
    entry(u"viewer.desktop"_s, "Name=Viewer\nExec=" + program.toUtf8() + "\n");
    QFile::remove(home.filePath(u"tools/"_s) + QLatin1String(DesktopEntryBundle::execHelperFileName));
    try {
        DesktopEntryBundle::refresh(u"viewer.desktop"_s, launcher);
        ADD_FAILURE();
    } catch (const ParvelError &error) {
        EXPECT_EQ(error, ParvelError::launcherHelperMissing());
    }
}

TEST_F(EntryBundles, AClonesSourceIsTheEntryAndItsShortcutRunsTheBundle)
{
    const QString path = entry(u"viewer.desktop"_s, "Name=Viewer\nExec=" + program.toUtf8() + " %U\n");
    CloneCreateSpec request;
    request.kind = CloneKind::appInstance;
    request.name = u"Viewer Work"_s;
    request.sourceAppPath = u"viewer.desktop"_s;
    request.outputDirectory = home.filePath(u"Parvel Apps"_s);
    const CloneInstance clone = CloneBundleBuilder::createClone(request, home.filePath(u"ParvelData"_s),
                                                                home.filePath(u"runtime"_s), home.filePath(u"Thumbnails"_s), launcher);
    EXPECT_EQ(clone.sourceAppPath, path);
    EXPECT_EQ(clone.sourceAppName, u"Viewer"_s);
    EXPECT_EQ(clone.sourceBundleIdentifier, u"viewer.desktop"_s);
    EXPECT_EQ(clone.makeLaunchConfig(u"/r"_s).targetAppPath, ParvelPaths::desktopEntryBundle(path));
    // The in-place shortcut is a copy of the entry's bundle that starts through the launcher.
    const auto shortcut = Platform::Bundle::open(clone.shortcutBundlePath);
    ASSERT_TRUE(shortcut.has_value());
    EXPECT_EQ(shortcut->executableName(), u"ParvelLauncher"_s);
    EXPECT_TRUE(QFileInfo(clone.shortcutBundlePath + u"/Contents/MacOS/viewer"_s).isExecutable());
    EXPECT_TRUE(QFileInfo(clone.shortcutBundlePath + u"/Contents/Resources/entry-exec"_s).isFile());

    request.sourceAppPath = entry(u"gone.desktop"_s, "Name=Gone\nExec=/opt/gone/gone\n");
    EXPECT_THROW(CloneBundleBuilder::createClone(request, home.filePath(u"ParvelData"_s), home.filePath(u"runtime"_s),
                                                 home.filePath(u"Thumbnails"_s), launcher),
                 ParvelError);
}
