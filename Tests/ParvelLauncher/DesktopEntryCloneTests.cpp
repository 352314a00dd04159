#include "LauncherTesting.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/ParvelError.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Files/Files.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace LauncherTesting {

namespace {

// Desktop entries in the test's own data home whose program records how it was started and
// ends at once; each clone runs the real launcher with the exec helper beside it, and is
// opened, as the desktop opens it, through its own menu entry.
struct DesktopEntryClones : ::testing::Test {
    DesktopEntryClones()
    {
        qputenv(FixtureApps::recordFolderVariable, records.toUtf8());
        qputenv(FixtureApps::exitStatusVariable, "0");
        Platform::createFolders(applications);
    }
    ~DesktopEntryClones() override
    {
        qunsetenv(FixtureApps::recordFolderVariable);
        qunsetenv(FixtureApps::exitStatusVariable);
    }

    QString entry(const QString &id, const QString &lines) const
    {
        const QString path = applications + u'/' + id;
        FileTesting::writeFile(path, ("[Desktop Entry]\nType=Application\nName=" + id + u'\n' + lines + u'\n').toUtf8());
        return path;
    }
    CloneInstance clone(const QString &entryPath, const QStringList &arguments = {}, bool openWith = false) const
    {
        CloneCreateSpec request;
        request.kind = CloneKind::appInstance;
        request.name = QFileInfo(entryPath).completeBaseName() + u" Work"_s;
        request.sourceAppPath = entryPath;
        request.outputDirectory = home.filePath(u"Parvel Apps"_s);
        request.customArguments = arguments;
        request.enableOpenWithAndURLForwarding = openWith;
        request.withDesktopEntry = true;
        return CloneBundleBuilder::createClone(request, home.filePath(u"ParvelData"_s), home.filePath(u"runtime"_s),
                                               home.filePath(u"Thumbnails"_s), launcherPath());
    }
    // `gio launch` of an entry with documents, from the real home; the starts it made, in the
    // order of their documents, or nothing when gio refused.
    std::optional<QList<FixtureApps::Launch>> gioLaunch(const QString &entryPath, const QStringList &documents,
                                                        qsizetype starts) const
    {
        QDir(records).removeRecursively();
        QProcess gio;
        gio.setWorkingDirectory(home.path());
        gio.start(u"gio"_s, QStringList{u"launch"_s, entryPath} + documents);
        EXPECT_TRUE(gio.waitForFinished(30000));
        if (gio.exitCode() != 0)
            return std::nullopt;
        QList<FixtureApps::Launch> launches = FixtureApps::waitForLaunches(records, starts);
        // Separate processes record in any order; GLib gives each one document, in order.
        std::sort(launches.begin(), launches.end(),
                  [](const auto &a, const auto &b) { return a.arguments.join(u'\n') < b.arguments.join(u'\n'); });
        return launches;
    }
    QString clonedEntry(const CloneInstance &clone) const
    {
        return Platform::ApplicationRegistry::entryPath(clone.shortcutBundlePath);
    }

    TempHome home;
    QString records = home.filePath(u"records"_s);
    QString applications = home.dataHome() + u"/applications"_s;
    QString program = QStringLiteral(PARVEL_BIN_DIR "/fixture-app");
};

} // namespace

// The same documents given to an entry through GLib and to its clone through the clone's own
// menu entry reach the program as the same words, in the same folder, with the entry's
// variables; the clone's home is its own.
TEST_F(DesktopEntryClones, AClonesProgramStartsAsGLibStartsTheEntry)
{
    const QString folder = home.filePath(u"work dir"_s);
    Platform::createFolders(folder);
    const QString p = program;
    const struct {
        QString name;
        QString exec;          // the entry the clone is made from
        QStringList arguments; // the clone's own
        QString sameAs;        // the entry that GLib runs to compare, when it differs
        QStringList documents;
        QString extra;
    } cases[] = {
        {u"path"_s, p + u" --here"_s, {}, {}, {}, u"Path="_s + folder},
        {u"sh"_s, u"sh -c 'exec \""_s + p + u"\" \"$@\"' sq %F"_s, {}, {}, {home.filePath(u"a b.txt"_s), home.filePath(u"c'd\"e.txt"_s)}, {}},
        {u"file0"_s, p + u" --file=%f --last"_s, {}, {}, {}, {}},
        {u"file1"_s, p + u" --file=%f --last"_s, {}, {}, {home.filePath(u"one two.txt"_s)}, {}},
        {u"file2"_s, p + u" --file=%f --last"_s, {}, {}, {home.filePath(u"a.txt"_s), home.filePath(u"b.txt"_s)}, {}},
        {u"urls"_s, u"env ENTRY_VAR=\"two words\" "_s + p + u" %U"_s, {}, {},
         {u"https://example.org/a"_s, u"https://example.org/b?x=1&y=%20"_s}, {}},
        {u"args"_s, p + u" --file=%f"_s, {u"--config"_s, u"/etc/hostname"_s, u"--verbose"_s},
         p + u" --config /etc/hostname --verbose --file=%f"_s, {home.filePath(u"doc.txt"_s)}, {}},
        {u"nocode"_s, p + u" \"100%%\" \\$HOME"_s, {}, {}, {home.filePath(u"x.txt"_s), home.filePath(u"y.txt"_s)}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString source = entry(c.name + u".desktop"_s, u"Exec="_s + c.exec + u'\n' + c.extra);
        const QString compared = c.sameAs.isEmpty() ? source : entry(c.name + u"-glib.desktop"_s, u"Exec="_s + c.sameAs + u'\n' + c.extra);
        const qsizetype starts = std::max<qsizetype>(1, c.name == u"file2"_s || c.name == u"nocode"_s ? c.documents.size() : 1);
        const auto expected = gioLaunch(compared, c.documents, starts);
        ASSERT_TRUE(expected.has_value());
        const CloneInstance made = clone(source, c.arguments);
        const auto started = gioLaunch(clonedEntry(made), c.documents, starts);
        ASSERT_TRUE(started.has_value());
        ASSERT_EQ(started->size(), expected->size());
        for (qsizetype i = 0; i < started->size(); ++i) {
            const FixtureApps::Launch &glib = expected->at(i);
            const FixtureApps::Launch &cloned = started->at(i);
            EXPECT_EQ(cloned.arguments, glib.arguments);
            EXPECT_EQ(QFileInfo(cloned.executable).canonicalFilePath(), QFileInfo(glib.executable).canonicalFilePath());
            EXPECT_EQ(cloned.environment.value(u"ENTRY_VAR"_s), glib.environment.value(u"ENTRY_VAR"_s));
            EXPECT_EQ(cloned.environment.value(u"PARVEL_ID"_s), Json::formatUuid(made.id));
            const QString clonedHome = cloned.environment.value(u"HOME"_s);
            EXPECT_EQ(clonedHome, made.profileDirectoryPath + u"/Home"_s);
            // Without Path= each starts in the home it runs with.
            EXPECT_EQ(cloned.workingDirectory, c.extra.isEmpty() ? clonedHome : folder);
            EXPECT_EQ(glib.workingDirectory, c.extra.isEmpty() ? home.path() : folder);
            for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
                EXPECT_TRUE(cloned.environment.value(QLatin1String(variable)).startsWith(clonedHome + u'/')) << variable;
        }
    }
    EXPECT_FALSE(QFileInfo::exists(home.filePath(u"ParvelData"_s) + u"/path-work/Home/Library"_s));
}

// What GLib refuses to run is refused for a clone too, with its reason.
TEST_F(DesktopEntryClones, WhatGLibRefusesIsNotCloned)
{
    const struct {
        QString name;
        QString lines;
        QString reason;
    } cases[] = {
        {u"tryexec"_s, u"TryExec="_s + home.filePath(u"missing-program"_s) + u"\nExec="_s + program,
         u"The program this entry runs is not installed: "_s + home.filePath(u"missing-program"_s) + u'.'},
        {u"quote"_s, u"Exec="_s + program + u" \"open"_s, u"an unbalanced quote"_s},
        {u"single"_s, u"Exec="_s + program + u" 'open"_s, u"an unbalanced quote"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString source = entry(c.name + u".desktop"_s, c.lines);
        EXPECT_FALSE(gioLaunch(source, {}, 1).has_value());
        try {
            clone(source);
            ADD_FAILURE() << "cloned";
        } catch (const ParvelError &error) {
            EXPECT_TRUE(error.localizedDescription(VantoLanguage::en).contains(c.reason))
                << error.localizedDescription(VantoLanguage::en).toStdString();
        }
    }
}

// Path= naming a folder that is gone: the clone's start fails naming the entry and the folder.
TEST_F(DesktopEntryClones, AWorkingFolderThatIsGoneFailsTheStartWithItsName)
{
    const QString folder = home.filePath(u"gone"_s);
    Platform::createFolders(folder);
    const QString source = entry(u"gone.desktop"_s, u"Path="_s + folder + u"\nExec="_s + program);
    const CloneInstance made = clone(source);
    QDir(folder).removeRecursively();
    EXPECT_FALSE(gioLaunch(source, {}, 1).has_value());
    BackgroundProcess launcher(made.shortcutBundlePath + u"/Contents/MacOS/ParvelLauncher"_s);
    ASSERT_TRUE(launcher.start());
    ASSERT_TRUE(launcher.waitForExit());
    EXPECT_NE(launcher.exitCode(), 0);
    const QString said = launcher.standardError();
    EXPECT_TRUE(said.contains(source) && said.contains(folder)) << said.toStdString();
    EXPECT_TRUE(FixtureApps::launches(records).isEmpty());
}

// The variables a bundle's entry-exec file sets are held to the names a shell takes, however
// the file came to hold others: each other one is left out and named on standard error.
TEST_F(DesktopEntryClones, TheExecHelperSetsOnlyVariablesWithVariableNames)
{
    const QString bundle = home.filePath(u"Hand Made.app"_s);
    const QString helper = bundle + u"/Contents/MacOS/parvel-entry-exec"_s;
    Platform::createFolders(QFileInfo(helper).path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(PARVEL_BIN_DIR "/parvel-entry-exec"), helper));
    const QStringList variables{u"GOOD_1=one"_s, u"1BAD=two"_s, u"BAD-NAME=three"_s, u"=four"_s,
                                u"LD_PRELOAD X=five"_s, u"_ALSO=six=6"_s};
    const QStringList fields = QStringList{u"1"_s, QString::number(variables.size())} + variables +
                               QStringList{program, u"--here"_s};
    FileTesting::writeFile(bundle + u"/Contents/Resources/entry-exec"_s, fields.join(QChar(0)).toUtf8());

    BackgroundProcess exec(helper);
    ASSERT_TRUE(exec.start());
    ASSERT_TRUE(exec.waitForExit());
    EXPECT_EQ(exec.exitCode(), 0) << exec.standardError().toStdString();
    const QList<FixtureApps::Launch> started = FixtureApps::waitForLaunches(records);
    ASSERT_EQ(started.size(), 1);
    const QMap<QString, QString> &environment = started.first().environment;
    EXPECT_EQ(environment.value(u"GOOD_1"_s), u"one"_s);
    EXPECT_EQ(environment.value(u"_ALSO"_s), u"six=6"_s);
    EXPECT_EQ(started.first().arguments, QStringList{u"--here"_s});
    const QString said = exec.standardError();
    for (const QString &name : {u"1BAD"_s, u"BAD-NAME"_s, QString(), u"LD_PRELOAD X"_s}) {
        EXPECT_FALSE(environment.contains(name)) << name.toStdString();
        EXPECT_TRUE(said.contains(u"left out the variable \""_s + name + u"\": not a variable name"_s))
            << said.toStdString();
    }
}

// With "Open With" on, the clone's menu entry offers the entry's types and GLib lists it
// among their handlers; a document opened with it reaches the program; off, nothing is offered.
TEST_F(DesktopEntryClones, OpenWithOffersTheEntrysTypesThroughTheDesktopsMimeCache)
{
    const QString source = entry(u"editor.desktop"_s, u"Exec="_s + program +
                                                          u" --file=%f\nMimeType=text/plain;x-scheme-handler/https;not a type;;\\n;"_s);
    const auto handlers = [](const QString &type) {
        QProcess gio;
        gio.start(u"gio"_s, {u"mime"_s, type});
        EXPECT_TRUE(gio.waitForFinished(30000));
        return QString::fromUtf8(gio.readAllStandardOutput());
    };
    const CloneInstance on = clone(source, {}, true);
    const QString onID = QFileInfo(clonedEntry(on)).fileName();
    const QByteArray written = FileTesting::readFile(clonedEntry(on));
    EXPECT_TRUE(written.contains("\nMimeType=text/plain;x-scheme-handler/https;\n")) << written.toStdString();
    EXPECT_TRUE(written.contains(" %U\n")) << written.toStdString();
    EXPECT_TRUE(handlers(u"text/plain"_s).contains(onID)) << handlers(u"text/plain"_s).toStdString();
    EXPECT_TRUE(handlers(u"x-scheme-handler/https"_s).contains(onID));

    const QString document = home.filePath(u"notes file.txt"_s);
    FileTesting::writeFile(document, "text");
    const auto started = gioLaunch(clonedEntry(on), {document}, 1);
    ASSERT_TRUE(started.has_value());
    ASSERT_EQ(started->size(), 1);
    EXPECT_EQ(started->first().arguments, QStringList{u"--file="_s + document});

    const CloneInstance off = clone(source, {}, false);
    const QString offID = QFileInfo(clonedEntry(off)).fileName();
    EXPECT_FALSE(FileTesting::readFile(clonedEntry(off)).contains("MimeType="));
    EXPECT_FALSE(handlers(u"text/plain"_s).contains(offID));
    EXPECT_TRUE(handlers(u"text/plain"_s).contains(onID));
}

} // namespace LauncherTesting
