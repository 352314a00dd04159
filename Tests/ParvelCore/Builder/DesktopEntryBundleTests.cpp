#include "BuilderTesting.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Builder/DesktopEntryBundle.h"
#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/System/Bundle.h"
#include "Support/FixtureApps.h"
#include "Support/TempHome.h"

#include <QFile>
#include <QProcess>

#include <algorithm>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace BuilderTesting {

namespace {

// Entries in a data folder of the test's own, whose program is the fixture program (it
// records its arguments); the exec helper beside a stand-in launcher.
struct EntryBundles : ::testing::Test {
    // The members are initialised before this body runs, so `share`, `program` and the launcher's
    // path can already be used here.
    EntryBundles()
    {
        // Entries are looked up in the applications folder below each data folder, so a bare id
        // such as viewer.desktop leads to the file that entry() writes.
        qputenv("XDG_DATA_DIRS", share.toUtf8());
        Platform::copyFile(QStringLiteral(PARVEL_BIN_DIR "/") + QLatin1String(DesktopEntryBundle::execHelperFileName),
                           home.filePath(u"tools/"_s) + QLatin1String(DesktopEntryBundle::execHelperFileName));
        // The bundle's start depends on running this helper, so its mode is set outright and not
        // left to what the copy gave it.
        Platform::setPermissions(home.filePath(u"tools/"_s) + QLatin1String(DesktopEntryBundle::execHelperFileName), 0755);
        Platform::createFolders(QFileInfo(program).absolutePath());
        Platform::copyFile(QStringLiteral(PARVEL_BIN_DIR "/fixture-app"), program);
        Platform::setPermissions(program, 0755);
    }

    QString entry(const QString &id, const QByteArray &body) const
    {
        // Writing an id a second time replaces the earlier entry at the same path, which is how a
        // test plays a package update. The group header and Type are supplied here, so `body`
        // starts straight with its keys.
        const QString path = share + u"/applications/"_s + id;
        FileTesting::writeFile(path, "[Desktop Entry]\nType=Application\n" + body);
        return path;
    }
    // Starts the bundle's executable with `arguments` and returns how the program was started.
    FixtureApps::Launch launch(const QString &bundle, const QStringList &arguments) const
    {
        // A fresh folder for each run (records-1, records-2 and so on) keeps the starts of earlier
        // runs in the same test out of the count below.
        const QString records = home.filePath(u"records-%1"_s.arg(++runs));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(FixtureApps::recordFolderVariable), records);
        environment.insert(QString::fromLatin1(FixtureApps::exitStatusVariable), u"0"_s);
        process.setProcessEnvironment(environment);
        // The bundle must exist by now, because the result of open() is dereferenced unchecked.
        // Callers pass what refresh() returned.
        process.start(Platform::Bundle::open(bundle)->executablePath(), arguments);
        // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which does not
        // compile in a function that returns one.
        EXPECT_TRUE(process.waitForFinished(10000));
        const QList<FixtureApps::Launch> launches = FixtureApps::launches(records);
        EXPECT_EQ(launches.size(), 1);
        // value(0) gives an empty Launch when nothing was recorded, so the test goes on to report
        // its mismatches and does not read past the list.
        return launches.value(0);
    }
    // The starts made for one run of the bundle's executable, once `count` have recorded.
    QList<FixtureApps::Launch> launchAll(const QString &bundle, const QStringList &arguments, qsizetype count) const
    {
        const QString records = home.filePath(u"records-%1"_s.arg(++runs));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(FixtureApps::recordFolderVariable), records);
        environment.insert(QString::fromLatin1(FixtureApps::exitStatusVariable), u"0"_s);
        process.setProcessEnvironment(environment);
        process.start(Platform::Bundle::open(bundle)->executablePath(), arguments);
        EXPECT_TRUE(process.waitForFinished(10000));
        // One run can start several programs, and the end of the started process does not prove
        // that each of them has written its record. Hence the wait for `count` records, where
        // launch() reads them at once.
        const QList<FixtureApps::Launch> launches = FixtureApps::waitForLaunches(records, count);
        EXPECT_EQ(launches.size(), count);
        return launches;
    }
    // The executable's arguments when the launcher hands it the clone's own and documents.
    static QStringList apart(const QStringList &arguments, const QStringList &documents)
    {
        // The leading word says how many of the following words are the clone's own; the rest are
        // documents. Arguments {--opt, x} with document /a give --parvel-entry-arguments=2 --opt x
        // /a. With no arguments the count is 0 and every later word is a document.
        return QStringList{u"--parvel-entry-arguments="_s + QString::number(arguments.size())} + arguments + documents;
    }
    // The arguments the entry's own program was given.
    QStringList run(const QString &bundle, const QStringList &arguments) const
    {
        const FixtureApps::Launch started = launch(bundle, arguments);
        // Both paths are resolved first, so a symbolic link on the way to the temporary folder
        // does not make the same program look like two.
        EXPECT_EQ(QFileInfo(started.executable).canonicalFilePath(), QFileInfo(program).canonicalFilePath());
        return started.arguments;
    }
    // An application clone of the entry, made in the test's home.
    CloneInstance createFrom(const QString &entryPathOrID, const QString &name) const
    {
        CloneCreateSpec request;
        request.kind = CloneKind::appInstance;
        request.name = name;
        request.sourceAppPath = entryPathOrID;
        // Nothing in the fixture creates the output or data folder beforehand, so a test can take
        // their absence as proof that a refused clone wrote nothing.
        request.outputDirectory = home.filePath(u"Parvel Apps"_s);
        return CloneBundleBuilder::createClone(request, home.filePath(u"ParvelData"_s), home.filePath(u"runtime"_s),
                                               home.filePath(u"Thumbnails"_s), launcher);
    }
    // The refusal of an entry, as its error says it.
    QString refusal(const QString &id) const
    {
        try {
            DesktopEntryBundle::refresh(id, launcher);
        } catch (const ParvelError &error) {
            // Only the three kinds that speak of the entry itself count as a refusal here. Another
            // ParvelError fails the test but still returns its text.
            const bool entryError = error.kind() == ParvelError::Kind::desktopEntryUnusable ||
                                    error.kind() == ParvelError::Kind::desktopEntryNotFound ||
                                    error.kind() == ParvelError::Kind::desktopEntryUnreadable;
            EXPECT_TRUE(entryError) << int(error.kind());
            return error.localizedDescription(VantoLanguage::en);
        }
        // Reached only when refresh() threw nothing. No expected refusal starts with this word, so
        // an entry accepted by mistake fails the comparison.
        return u"cloned"_s;
    }

    // Must stay the first member: the initialisers below call home.filePath(), and C++ initialises
    // members in the order they are declared.
    TempHome home;
    // For refresh() the place of this script matters, since the exec helper has to lie in the same
    // folder.
    QString launcher = writeScript(home.filePath(u"tools/parvel-launcher"_s), u"exit 0\n"_s);
    QString share = home.filePath(u"share"_s);
    QString program = home.filePath(u"opt/viewer/viewer"_s);
    // Mutable because the const helpers launch() and launchAll() count their runs with it.
    mutable int runs = 0;
};

} // namespace

TEST_F(EntryBundles, TheBundleRunsTheEntrysProgramWithItsExecWords)
{
    // The Exec line mixes the field codes: %c becomes the name, %k the entry's path, %i the two
    // words --icon viewer, and %% a single percent sign. The outdated %d disappears. %U marks
    // where the caller's words go.
    const QString path = entry(u"viewer.desktop"_s,
                               "Name=Viewer\nName[tr]=Gösterici\nIcon=viewer\nExec=" + program.toUtf8() +
                                   " --title %c \"two words\" --entry=%k %U --after %i 100%% %d\n");
    // The entry names its icon without a path, so it has to be found through the hicolor theme in
    // the data folder. The three bytes only need to arrive unchanged.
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
    // The second argument would be expanded or split by a shell; arriving as one unchanged word
    // shows that none was involved.
    EXPECT_EQ(run(bundle, {u"--user-data-dir=/p"_s, u"$(touch /tmp/x) `y` ; z"_s}),
              QStringList({u"--title"_s, u"Viewer"_s, u"two words"_s, u"--entry="_s + path, u"--user-data-dir=/p"_s,
                           u"$(touch /tmp/x) `y` ; z"_s, u"--after"_s}) + tail);
    // With nothing to pass, %U vanishes as a whole word and leaves no empty argument between
    // --entry and --after.
    EXPECT_EQ(run(bundle, {}), QStringList({u"--title"_s, u"Viewer"_s, u"two words"_s, u"--entry="_s + path, u"--after"_s}) + tail);
}

TEST_F(EntryBundles, TheBundleIsMadeAgainOnlyWhenTheEntryChanged)
{
    entry(u"viewer.desktop"_s, "Name=Viewer\nExec=" + program.toUtf8() + " --one\n");
    const QString bundle = DesktopEntryBundle::refresh(u"viewer.desktop"_s, launcher);
    // refresh() knows nothing of this file, so it survives only as long as the bundle is left
    // alone. Its presence tells reuse from rebuilding, which the returned path cannot.
    const QString marker = bundle + u"/Contents/Resources/left-by-test"_s;
    FileTesting::writeFile(marker, "x");
    EXPECT_EQ(DesktopEntryBundle::refresh(u"viewer.desktop"_s, launcher), bundle);
    EXPECT_TRUE(QFileInfo::exists(marker));
    // This Exec line has no field code for documents, so the argument is appended at its end.
    EXPECT_EQ(run(bundle, {u"a"_s}), (QStringList{u"--one"_s, u"a"_s}));

    // A package update rewrites the entry.
    entry(u"viewer.desktop"_s, "Name=Viewer 2\nExec=" + program.toUtf8() + " --two %f\n");
    // The bundle's path follows from the entry's path and not from its content, so the renamed
    // entry is rebuilt in the same place.
    EXPECT_EQ(DesktopEntryBundle::refresh(u"viewer.desktop"_s, launcher), bundle);
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_EQ(Platform::Bundle::open(bundle)->displayName(), u"Viewer 2"_s);
    EXPECT_EQ(run(bundle, {u"a"_s}), (QStringList{u"--two"_s, u"a"_s}));
    // Nothing of the work is left beside it.
    EXPECT_EQ(QDir(QFileInfo(bundle).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(bundle).fileName()});
}

// As the menu runs them: env's variables set for the program, a field code inside a word
// made once per document, a terminal program inside the desktop's terminal.
TEST_F(EntryBundles, TheExecLineRunsAsTheDesktopRunsIt)
{
    const QByteArray exec = program.toUtf8();
    // The assignments before the program belong to env: they must turn up in the program's
    // environment and not among its arguments, with the quoted value kept whole.
    entry(u"env.desktop"_s, "Name=Env\nExec=env A=1 B=\"two words\" " + exec + " --x\n");
    FixtureApps::Launch started = launch(DesktopEntryBundle::refresh(u"env.desktop"_s, launcher), {u"--clone"_s});
    EXPECT_EQ(QFileInfo(started.executable).canonicalFilePath(), QFileInfo(program).canonicalFilePath());
    EXPECT_EQ(started.arguments, (QStringList{u"--x"_s, u"--clone"_s}));
    EXPECT_EQ(started.environment.value(u"A"_s), u"1"_s);
    EXPECT_EQ(started.environment.value(u"B"_s), u"two words"_s);

    // The clone's arguments go in as they are, before the word that takes documents; each
    // document takes that word's form, one process per document as GLib runs them.
    entry(u"file.desktop"_s, "Name=File\nExec=" + exec + " --file=%f --last\n");
    entry(u"url.desktop"_s, "Name=Url\nExec=" + exec + " --url=%u,end\n");
    // %F takes many documents in one process, but only the first joins the word: /a and /c/d give
    // --all=/a /c/d. A web address is no local file and is left out, and the outdated %n
    // disappears.
    entry(u"list.desktop"_s, "Name=List\nExec=" + exec + " --all=%F %n\n");
    // The byte 0xff occurs in no valid UTF-8 text. Percent-encoded, the name is plain ASCII and
    // passes through a QString unharmed; the slashes stay as they are so that the URI keeps its
    // path.
    const QByteArray odd = "/tmp/x\xff y'\"z.txt";
    const QString oddURI = u"file://"_s + QString::fromLatin1(odd.toPercentEncoding("/"));
    // `expected` holds one argument list per started process, written in sorted order because the
    // recorded lists are sorted before they are compared.
    const struct {
        QString id;
        QStringList arguments;
        QStringList documents;
        QList<QStringList> expected;
    } cases[] = {
        {u"file.desktop"_s, {}, {u"/doc.txt"_s}, {{u"--file=/doc.txt"_s, u"--last"_s}}},
        {u"file.desktop"_s, {}, {}, {{u"--file="_s, u"--last"_s}}},
        {u"file.desktop"_s,
         {u"--opt"_s, home.path(), u"/etc/hostname"_s},
         {u"/a b.txt"_s, u"file:///c%20d.txt"_s},
         {{u"--opt"_s, home.path(), u"/etc/hostname"_s, u"--file=/a b.txt"_s, u"--last"_s},
          {u"--opt"_s, home.path(), u"/etc/hostname"_s, u"--file=/c d.txt"_s, u"--last"_s}}},
        {u"url.desktop"_s, {}, {u"https://example.org/?q=1"_s}, {{u"--url=https://example.org/?q=1,end"_s}}},
        {u"url.desktop"_s, {u"relative"_s, u"$(x)"_s}, {}, {{u"relative"_s, u"$(x)"_s, u"--url=,end"_s}}},
        {u"list.desktop"_s, {}, {u"/a"_s, u"https://b"_s, u"/c/d"_s}, {{u"--all=/a"_s, u"/c/d"_s}}},
    };
    for (const auto &[id, arguments, documents, expected] : cases) {
        SCOPED_TRACE((arguments + documents).join(u' ').toStdString());
        // The count set by apart() is what keeps arguments that look like documents, such as
        // /etc/hostname in the third case, from being opened as documents.
        const QList<FixtureApps::Launch> started =
            launchAll(DesktopEntryBundle::refresh(id, launcher), apart(arguments, documents), expected.size());
        QList<QStringList> got;
        for (const FixtureApps::Launch &launch : started)
            got.append(launch.arguments);
        // Processes started for separate documents may record in any order.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected);
    }
    // A name that is no UTF-8 reaches the program as its bytes.
    const QList<FixtureApps::Launch> oddStart =
        launchAll(DesktopEntryBundle::refresh(u"file.desktop"_s, launcher), apart({}, {oddURI}), 1);
    ASSERT_EQ(oddStart.size(), 1);
    EXPECT_EQ(oddStart.first().arguments.value(0), u"--file="_s + QFile::decodeName(odd));

    // A recording stand-in for the desktop's terminal on PATH.
    const QString bin = home.filePath(u"bin"_s);
    Platform::createFolders(bin);
    Platform::copyFile(QStringLiteral(PARVEL_BIN_DIR "/fixture-app"), bin + u"/x-terminal-emulator"_s);
    Platform::setPermissions(bin + u"/x-terminal-emulator"_s, 0755);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ':' + path);
    entry(u"tui.desktop"_s, "Name=Tui\nTerminal=true\nExec=env TERM_APP=1 " + exec + " --file=%f\n");
    started = launch(DesktopEntryBundle::refresh(u"tui.desktop"_s, launcher), apart({}, {u"/notes.txt"_s}));
    // Put back before the checks, so their outcome has no bearing on the PATH that later code
    // sees.
    qputenv("PATH", path);
    EXPECT_EQ(started.executable, bin + u"/x-terminal-emulator"_s);
    // The terminal receives the program itself after -e, without env and its assignment. The
    // variable is set in the terminal's own environment, from which the program would inherit it.
    EXPECT_EQ(started.arguments, (QStringList{u"-e"_s, program, u"--file=/notes.txt"_s}));
    EXPECT_EQ(started.environment.value(u"TERM_APP"_s), u"1"_s);
}

TEST_F(EntryBundles, WhatCannotBeClonedIsRefusedWithItsReason)
{
    const QByteArray exec = program.toUtf8();
    const QString prefix = u"Could not clone the desktop entry "_s + share + u"/applications/"_s;
    // Each entry here has one reason to be refused. Those that would otherwise run name the
    // fixture program, so that a missing program cannot be the cause.
    entry(u"flat.desktop"_s, "Name=Flat\nExec=/usr/bin/flatpak run org.example.Flat\nX-Flatpak=org.example.Flat\n");
    entry(u"gone.desktop"_s, "Name=Gone\nExec=/opt/gone/gone\n");
    entry(u"broken.desktop"_s, "Name=Broken\nExec=\"unbalanced\n");
    entry(u"hidden.desktop"_s, "Name=Hidden\nHidden=true\nExec=" + exec + "\n");
    entry(u"clear.desktop"_s, "Name=Clear\nExec=env -i " + exec + "\n");
    entry(u"bare.desktop"_s, "Name=Bare\nExec=env A=1\n");
    entry(u"tui.desktop"_s, "Name=Tui\nTerminal=true\nExec=" + exec + "\n");
    // No terminal anywhere: an empty PATH and no $TERMINAL.
    const QByteArray path = qgetenv("PATH");
    // Nothing creates this folder, so no terminal can be found through PATH. Both variables are
    // cleared before the loop because refresh() does the search inside refusal().
    qputenv("PATH", home.filePath(u"empty"_s).toUtf8());
    qunsetenv("TERMINAL");
    const struct {
        QString id;
        QString expected;
    } cases[] = {
        {u"flat.desktop"_s, prefix + u"flat.desktop: a Flatpak app keeps a home folder of its own"_s},
        {u"gone.desktop"_s, prefix + u"gone.desktop: its program is missing: /opt/gone/gone"_s},
        {u"broken.desktop"_s, u"The desktop entry cannot be read: "_s + share + u"/applications/broken.desktop: Exec: "_s},
        {u"absent.desktop"_s, u"No desktop entry was found at absent.desktop"_s},
        {u"hidden.desktop"_s, prefix + u"hidden.desktop: the menu hides it (Hidden=true)"_s},
        {u"clear.desktop"_s, prefix + u"clear.desktop: its Exec line cannot be run apart: env with the option -i"_s},
        {u"bare.desktop"_s, prefix + u"bare.desktop: its Exec line cannot be run apart: env without a program"_s},
        {u"tui.desktop"_s, prefix + u"tui.desktop: it runs in a terminal, and no terminal is installed"_s},
    };
    for (const auto &[id, expected] : cases) {
        SCOPED_TRACE(id.toStdString());
        // Only the beginning is compared, which leaves the parser's wording after "Exec: " open.
        // The second refusal() call runs only when the check fails, to show the full text.
        EXPECT_TRUE(refusal(id).startsWith(expected)) << refusal(id).toStdString();
    }
    qputenv("PATH", path);
    // All eight refusals must come before anything is written: not even the folder that holds the
    // bundles may appear.
    EXPECT_FALSE(QFileInfo::exists(home.dataHome() + u"/Parvel/Desktop Applications"_s));
    // Without the exec helper beside the launcher, nothing is made.
    entry(u"viewer.desktop"_s, "Name=Viewer\nExec=" + exec + "\n");
    QFile::remove(home.filePath(u"tools/"_s) + QLatin1String(DesktopEntryBundle::execHelperFileName));
    try {
        DesktopEntryBundle::refresh(u"viewer.desktop"_s, launcher);
        // Reached only if refresh() returns normally, which would mean it built a bundle that has
        // no helper to start its program.
        ADD_FAILURE();
    } catch (const ParvelError &error) {
        EXPECT_EQ(error, ParvelError::launcherHelperMissing());
    }
}

// A name with control characters and a 300 MB "icon": the Info.plist stays readable and the
// icon is left out, so the lettered tile stands in.
TEST_F(EntryBundles, HostileNamesAndHugeIconsStayOutOfTheBundle)
{
    // Two control characters stand in the name as raw bytes, while the doubled backslash writes
    // the entry format's own \n escape, which turns into a line break only when the entry is read.
    entry(u"odd.desktop"_s, "Name=Odd\x01\x1b[31mName\\nNext\nIcon=huge\nExec=" + program.toUtf8() + "\n");
    QFile huge(share + u"/icons/hicolor/256x256/apps/huge.png"_s);
    Platform::createFolders(QFileInfo(huge).absolutePath());
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // 300 << 20 is 314,572,800 bytes. Setting the length is enough, as the file's size is what
    // should keep it out of the bundle.
    ASSERT_TRUE(huge.resize(300LL << 20)); // sparse: no disk used
    huge.close();
    const QString bundle = DesktopEntryBundle::refresh(u"odd.desktop"_s, launcher);
    const auto info = Platform::Bundle::open(bundle);
    ASSERT_TRUE(info.has_value());
    // Each control character is replaced by its visible symbol, found at U+2400 plus its code:
    // 0x01 becomes U+2401, 0x1b U+241B and the line break 0x0a U+240A. The harmless rest of the
    // escape sequence, [31m, stays as text.
    EXPECT_EQ(info->displayName(), u"Odd\u2401\u241b[31mName\u240aNext"_s);
    // The key has to be missing altogether, since one that named an absent file would promise an
    // icon the bundle does not have.
    EXPECT_FALSE(info->infoString(u"CFBundleIconFile"_s).has_value());
    EXPECT_FALSE(QFileInfo::exists(bundle + u"/Contents/Resources/AppIcon.png"_s));
    EXPECT_EQ(run(bundle, {}), QStringList());
}

TEST_F(EntryBundles, AClonesSourceIsTheEntryAndItsShortcutRunsTheBundle)
{
    const QString path = entry(u"viewer.desktop"_s, "Name=Viewer\nExec=" + program.toUtf8() + " %U\n");
    const CloneInstance clone = createFrom(u"viewer.desktop"_s, u"Viewer Work"_s);
    // The clone was asked for by id but stores the entry's full path. The launch configuration
    // then turns that path into the bundle, so the .desktop file itself is never the target.
    EXPECT_EQ(clone.sourceAppPath, path);
    EXPECT_EQ(clone.sourceAppName, u"Viewer"_s);
    EXPECT_EQ(clone.sourceBundleIdentifier, u"viewer.desktop"_s);
    EXPECT_EQ(clone.makeLaunchConfig(u"/r"_s).targetAppPath, ParvelPaths::desktopEntryBundle(path));
    // The in-place shortcut is a copy of the entry's bundle that starts through the launcher.
    const auto shortcut = Platform::Bundle::open(clone.shortcutBundlePath);
    ASSERT_TRUE(shortcut.has_value());
    // The launcher takes over as the shortcut's main executable, while the entry's own starter and
    // the entry-exec file it came with must still be there for the launcher to run.
    EXPECT_EQ(shortcut->executableName(), u"ParvelLauncher"_s);
    EXPECT_TRUE(QFileInfo(clone.shortcutBundlePath + u"/Contents/MacOS/viewer"_s).isExecutable());
    EXPECT_TRUE(QFileInfo(clone.shortcutBundlePath + u"/Contents/Resources/entry-exec"_s).isFile());

    EXPECT_THROW(createFrom(entry(u"gone.desktop"_s, "Name=Gone\nExec=/opt/gone/gone\n"), u"Viewer Work"_s), ParvelError);
}

TEST_F(EntryBundles, AnEntryNoCloneCanRunIsRefusedWithItsCompatibilityNote)
{
    // The same kind of Flatpak entry is refused by refresh() with an entry error. Through
    // createClone() the refusal has another kind and carries the compatibility note, headed by the
    // entry's name.
    entry(u"flat.desktop"_s, "Name=Flat\nExec=/usr/bin/flatpak run org.example.Flat\nX-Flatpak=org.example.Flat\n");
    try {
        createFrom(u"flat.desktop"_s, u"Flat Work"_s);
        ADD_FAILURE() << "cloned";
    } catch (const ParvelError &error) {
        EXPECT_EQ(error.kind(), ParvelError::Kind::applicationUnavailable);
        EXPECT_EQ(error.localizedDescription(VantoLanguage::en),
                  u"Flat: Flatpak app: its own sandbox keeps its own home folder, so Parvel cannot give a clone a profile of its own."_s);
        // One error object answers in both languages, so the text is chosen when it is asked for
        // and not fixed when the error is thrown.
        EXPECT_EQ(error.localizedDescription(VantoLanguage::tr),
                  u"Flat: Flatpak uygulaması: kendi korumalı alanı kendi ev klasörünü tutar; Parvel bir klona ayrı profil veremez."_s);
    }
    // The refusal has to come before the clone's folders are made, so that a failed attempt leaves
    // nothing to clear away.
    EXPECT_FALSE(QFileInfo::exists(home.filePath(u"Parvel Apps"_s)));
    EXPECT_FALSE(QFileInfo::exists(home.filePath(u"ParvelData"_s)));
}

} // namespace BuilderTesting
