#include "LauncherTesting.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Builder/StudioDesktopEntry.h"
#include "ParvelCore/Model/ParvelError.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Files/Files.h"
#include "Support/DesktopFiles.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/PrivateXServer.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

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

namespace {

// XDG_DATA_DIRS, XDG_CONFIG_DIRS and XDG_CURRENT_DESKTOP set for one test, put back after.
struct SystemFolders {
    SystemFolders(const QString &data, const QString &config)
    {
        for (const char *name : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP"})
            saved.append({name, qgetenv(name)});
        qputenv("XDG_DATA_DIRS", data.toUtf8());
        qputenv("XDG_CONFIG_DIRS", config.toUtf8());
        qunsetenv("XDG_CURRENT_DESKTOP");
    }
    ~SystemFolders()
    {
        for (const auto &[name, value] : saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    QList<std::pair<const char *, QByteArray>> saved;
};

QString output(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment = {})
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// What GLib and xdg-mime name as the type's default: `gio mime`'s first line and xdg-mime's answer.
QString defaults(const QString &type)
{
    return output(u"gio"_s, {u"mime"_s, type}).section(u'\n', 0, 0) + u" | "_s +
           output(u"/usr/bin/xdg-mime"_s, {u"query"_s, u"default"_s, type}).trimmed();
}

} // namespace

// With "Open With" on, GLib lists the clone among the applications of the entry's types,
// after them, and no default changes; the studio's own scheme is never offered, before the
// studio's first start and after it; a document opened with the clone reaches the program;
// off, nothing is offered. The entry names no types itself.
TEST_F(DesktopEntryClones, OpenWithOffersTheEntrysTypesBesideTheirApplications)
{
    if (!QFile::exists(u"/usr/bin/xdg-mime"_s))
        GTEST_SKIP() << "xdg-utils is not installed";
    const SystemFolders system(home.filePath(u"usr-share"_s), home.filePath(u"etc-xdg"_s));
    const QString systemApplications = home.filePath(u"usr-share/applications"_s);
    FileTesting::writeFile(systemApplications + u"/viewer.desktop"_s,
                           ("[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + program +
                            " %U\nMimeType=text/plain;x-scheme-handler/https;\n").toUtf8());
    FileTesting::writeFile(systemApplications + u"/mimeinfo.cache"_s,
                           "[MIME Cache]\ntext/plain=viewer.desktop;\nx-scheme-handler/https=viewer.desktop;\n");
    const QString source = entry(u"editor.desktop"_s, u"Exec="_s + program +
                                                          u" --file=%f\nMimeType=text/plain;x-scheme-handler/https;x-scheme-handler/parvel;not a type;;\\n;"_s);
    const auto handlers = [](const QString &type) { return output(u"gio"_s, {u"mime"_s, type}); };
    const QStringList types{u"text/plain"_s, u"x-scheme-handler/https"_s, u"x-scheme-handler/parvel"_s};
    QStringList before;
    for (const QString &type : types)
        before.append(defaults(type));

    const CloneInstance on = clone(source, {}, true);
    const QString onID = QFileInfo(clonedEntry(on)).fileName();
    const QByteArray written = FileTesting::readFile(clonedEntry(on));
    EXPECT_FALSE(written.contains("MimeType=")) << written.toStdString();
    EXPECT_TRUE(written.contains(" %U\n")) << written.toStdString();
    EXPECT_TRUE(handlers(u"text/plain"_s).contains(onID)) << handlers(u"text/plain"_s).toStdString();
    EXPECT_TRUE(handlers(u"x-scheme-handler/https"_s).contains(onID));
    EXPECT_FALSE(handlers(u"x-scheme-handler/parvel"_s).contains(onID));
    for (qsizetype i = 0; i < types.size(); ++i)
        EXPECT_EQ(defaults(types[i]), before[i]) << types[i].toStdString();

    // After the studio's first start the scheme has an application, and the clone still is
    // not offered for it.
    ASSERT_TRUE(StudioDesktopEntry::install(program));
    const QString studioDefaults = defaults(u"x-scheme-handler/parvel"_s);
    CloneBundleBuilder::registerDesktopEntry(on.shortcutBundlePath, true);
    EXPECT_FALSE(handlers(u"x-scheme-handler/parvel"_s).contains(onID));
    EXPECT_EQ(defaults(u"x-scheme-handler/parvel"_s), studioDefaults);

    const QString document = home.filePath(u"notes file.txt"_s);
    FileTesting::writeFile(document, "text");
    const auto started = gioLaunch(clonedEntry(on), {document}, 1);
    ASSERT_TRUE(started.has_value());
    ASSERT_EQ(started->size(), 1);
    EXPECT_EQ(started->first().arguments, QStringList{u"--file="_s + document});

    const CloneInstance off = clone(source, {}, false);
    const QString offID = QFileInfo(clonedEntry(off)).fileName();
    EXPECT_FALSE(handlers(u"text/plain"_s).contains(offID));
    EXPECT_TRUE(handlers(u"text/plain"_s).contains(onID));

    // Unregistered, nothing of the offers is left.
    CloneBundleBuilder::unregisterDesktopEntry(on.shortcutBundlePath);
    EXPECT_FALSE(handlers(u"text/plain"_s).contains(onID));
    EXPECT_FALSE(QFile::exists(home.dataHome() + u"/applications/mimeapps.list"_s));
    // Nor a lock or a cache among the user's applications.
    EXPECT_EQ(QDir(home.dataHome() + u"/applications"_s).entryList({u".*"_s, u"*.cache"_s}, QDir::Files | QDir::Hidden),
              QStringList());
    for (qsizetype i = 0; i < 2; ++i)
        EXPECT_EQ(defaults(types[i]), before[i]) << types[i].toStdString();
}

// A clone's menu entry files it under the source entry's categories, the ones a menu can
// read; its name shows no direction overrides, and its Exec line quotes nothing, so a
// word-splitting launcher runs it from the shortcut folder whose path holds a space.
TEST_F(DesktopEntryClones, TheMenuEntryCarriesTheCategoriesAndAPlainProgramPath)
{
    const QString source = entry(u"categorized.desktop"_s, u"Exec="_s + program +
                                                               u" %F\nCategories=Office;Viewer;Bad Word;X-Own_1;;Office;"_s);
    CloneCreateSpec request;
    request.kind = CloneKind::appInstance;
    request.name = u"Evil\u202Egnp.exe Viewer"_s;
    request.sourceAppPath = source;
    request.outputDirectory = home.filePath(u"Parvel Apps"_s);
    request.withDesktopEntry = true;
    const CloneInstance made = CloneBundleBuilder::createClone(request, home.filePath(u"ParvelData"_s), home.filePath(u"runtime"_s),
                                                               home.filePath(u"Thumbnails"_s), launcherPath());
    EXPECT_EQ(made.name, request.name);
    EXPECT_FALSE(made.shortcutBundlePath.contains(QChar(0x202E)));
    EXPECT_FALSE(made.profileDirectoryPath.contains(QChar(0x202E)));
    const QMap<QString, QString> keys = DesktopFiles::read(clonedEntry(made));
    EXPECT_EQ(keys.value(u"Categories"_s), u"Office;Viewer;X-Own_1;"_s);
    EXPECT_EQ(keys.value(u"Name"_s), u"Evilgnp.exe Viewer"_s);
    const QString exec = keys.value(u"Exec"_s);
    EXPECT_FALSE(exec.contains(u'"')) << exec.toStdString();
    EXPECT_EQ(exec.count(u' '), 1) << exec.toStdString();
    const QString linked = exec.section(u' ', 0, 0);
    EXPECT_EQ(QFileInfo(linked).canonicalFilePath(),
              QFileInfo(made.shortcutBundlePath + u"/Contents/MacOS/ParvelLauncher"_s).canonicalFilePath());
    EXPECT_TRUE(DesktopFiles::validationErrors(clonedEntry(made)).isEmpty()) << DesktopFiles::validationErrors(clonedEntry(made)).toStdString();

    // Started by xdg-open's generic parser (set as the default for its documents there).
    if (QFile::exists(u"/usr/bin/xdg-open"_s)) {
        const QString document = home.filePath(u"a document.txt"_s);
        FileTesting::writeFile(document, "text");
        QDir(records).removeRecursively();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "BROWSER"})
            environment.remove(QLatin1String(name));
        environment.insert(u"DISPLAY"_s, u":97"_s);
        output(u"/usr/bin/xdg-mime"_s, {u"default"_s, QFileInfo(clonedEntry(made)).fileName(), u"text/plain"_s}, environment);
        output(u"/usr/bin/xdg-open"_s, {document}, environment);
        const QList<FixtureApps::Launch> launches = FixtureApps::waitForLaunches(records);
        ASSERT_EQ(launches.size(), 1);
        EXPECT_EQ(launches.first().arguments, QStringList{document});
        EXPECT_EQ(launches.first().environment.value(u"PARVEL_ID"_s), Json::formatUuid(made.id));
    }

    // Unregistered, its program link goes too.
    CloneBundleBuilder::unregisterDesktopEntry(made.shortcutBundlePath);
    EXPECT_FALSE(FileTesting::existsNoFollow(linked));
}

namespace {

// The evince processes whose command line names `document` and that carry the clone's id.
QList<qint64> evinceProcesses(const QString &document, const QString &cloneID)
{
    QList<qint64> found;
    for (const QString &name : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (!number || QFileInfo(u"/proc/"_s + name + u"/exe"_s).canonicalFilePath() != u"/usr/bin/evince"_s)
            continue;
        const QStringList arguments = QString::fromUtf8(FileTesting::readFile(u"/proc/"_s + name + u"/cmdline"_s)).split(QChar(0));
        const QStringList environment = QString::fromUtf8(FileTesting::readFile(u"/proc/"_s + name + u"/environ"_s)).split(QChar(0));
        if (arguments.contains(document) && environment.contains(u"PARVEL_ID="_s + cloneID))
            found.append(pid);
    }
    return found;
}

void endProcesses(const QList<qint64> &pids)
{
    for (const qint64 pid : pids)
        QProcess::execute(u"kill"_s, {QString::number(pid)});
    waitUntil([&] { return std::none_of(pids.begin(), pids.end(), [](qint64 pid) { return QFileInfo::exists(u"/proc/"_s + QString::number(pid)); }); }, 30000);
}

// A one-page PDF.
QByteArray smallPdf()
{
    QByteArray body = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    const QByteArray objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
    };
    for (qsizetype i = 0; i < 3; ++i) {
        offsets.append(body.size());
        body += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype table = body.size();
    body += "xref\n0 4\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        body += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    body += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    return body;
}

} // namespace

// The real evince cloned with "Open With" on: GLib's and xdg-mime's defaults for PDF stay what
// they were, with no default of the user's and with one; GLib lists the clone among PDF's
// applications; `gio launch` of its menu entry with a PDF, and xdg-open in its generic mode
// once the user made the clone the default, start the clone's own evince with that PDF.
TEST_F(DesktopEntryClones, AnEvinceCloneOpensPdfsWithoutBecomingTheirDefault)
{
    const QString evince = u"/usr/share/applications/org.gnome.Evince.desktop"_s;
    if (!QFile::exists(evince) || !QFile::exists(u"/usr/bin/xdg-open"_s) || !PrivateXServer::isInstalled())
        GTEST_SKIP() << "evince, xdg-utils or Xvfb is not installed";
    const SystemFolders system(home.filePath(u"usr-share"_s) + u":/usr/share"_s, home.filePath(u"etc-xdg"_s));
    PrivateXServer server;
    ASSERT_FALSE(server.display().isEmpty());
    server.makeCurrent();
    const QString type = u"application/pdf"_s;
    const QString userList = home.configHome() + u"/mimeapps.list"_s;

    const QString without = defaults(type);
    const CloneInstance made = clone(evince, {}, true);
    const QString id = QFileInfo(clonedEntry(made)).fileName();
    EXPECT_EQ(defaults(type), without);
    EXPECT_TRUE(output(u"gio"_s, {u"mime"_s, type}).contains(u'\t' + id + u'\n'));
    // With a default of the user's, registered again.
    FileTesting::writeFile(userList, "[Default Applications]\napplication/pdf=org.gnome.Evince.desktop;\n");
    const QString chosen = defaults(type);
    CloneBundleBuilder::registerDesktopEntry(made.shortcutBundlePath, true);
    EXPECT_EQ(defaults(type), chosen);
    EXPECT_TRUE(output(u"gio"_s, {u"mime"_s, type}).contains(u'\t' + id + u'\n'));
    QFile::remove(userList);

    const QString first = home.filePath(u"first file.pdf"_s);
    const QString second = home.filePath(u"second file.pdf"_s);
    FileTesting::writeFile(first, smallPdf());
    FileTesting::writeFile(second, smallPdf());
    const QString cloneID = Json::formatUuid(made.id);
    QProcess gio;
    gio.start(u"gio"_s, {u"launch"_s, clonedEntry(made), first});
    ASSERT_TRUE(gio.waitForFinished(30000));
    EXPECT_EQ(gio.exitCode(), 0) << gio.readAllStandardError().constData();
    EXPECT_TRUE(waitUntil([&] { return !evinceProcesses(first, cloneID).isEmpty(); }, 60000));
    endProcesses(evinceProcesses(first, cloneID));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "BROWSER"})
        environment.remove(QLatin1String(name));
    output(u"/usr/bin/xdg-mime"_s, {u"default"_s, id, type}, environment);
    EXPECT_EQ(defaults(type).section(u" | "_s, 1), id);
    QProcess open;
    open.setProcessEnvironment(environment);
    open.start(u"/usr/bin/xdg-open"_s, {second});
    EXPECT_TRUE(waitUntil([&] { return !evinceProcesses(second, cloneID).isEmpty(); }, 60000));
    endProcesses(evinceProcesses(second, cloneID));
    open.waitForFinished(30000);

    // gtk-launch finds the entry by its id.
    if (!QStandardPaths::findExecutable(u"gtk-launch"_s).isEmpty()) {
        QProcess gtk;
        gtk.start(u"gtk-launch"_s, {id, first});
        ASSERT_TRUE(gtk.waitForFinished(30000));
        EXPECT_EQ(gtk.exitCode(), 0) << gtk.readAllStandardError().constData();
        EXPECT_TRUE(waitUntil([&] { return !evinceProcesses(first, cloneID).isEmpty(); }, 60000));
        endProcesses(evinceProcesses(first, cloneID));
    }
}

} // namespace LauncherTesting
