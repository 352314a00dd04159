/*
 * Builds small desktops out of entry files, programs and icons, then checks which applications are
 * listed and how names, programs and icons are found. The fixture points the environment variables
 * at folders inside a TempHome before a test writes anything, and puts the saved values back
 * afterwards. Folder order carries meaning: the user's data home comes before the first system
 * folder, and that before the second. The last test goes without the fixture and checks the
 * desktop that the test program itself starts with.
 */
#include "Platform/Desktop/DesktopApplications.h"
#include "Platform/Desktop/MimeApps.h"
#include "Support/FileTesting.h"
#include "Support/QtPrinters.h"
#include "Support/TempHome.h"
#include "Support/TestDesktop.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
namespace Apps = Platform::DesktopApplications;
using FileTesting::makeLink;
using FileTesting::writeFile;

namespace {

// A user data home and two system data folders of a test's own, with programs in a bin
// folder on PATH.
class DesktopApplications : public ::testing::Test {
protected:
    DesktopApplications()
    {
        // Every variable changed below, or by a test of this fixture, must be in this list, or the
        // change leaks into later tests.
        for (const char *name : {"XDG_DATA_DIRS", "PATH", "XDG_CURRENT_DESKTOP", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
            saved.insert(name, qgetenv(name));
        qputenv("XDG_DATA_DIRS", (first + u':' + second).toUtf8());
        // The test's own folder comes first, so a bare "tool" in an Exec line resolves to the
        // script made below.
        qputenv("PATH", (bin + u":/usr/bin:/bin"_s).toUtf8());
        // The name that OnlyShowIn and NotShowIn are compared with.
        qputenv("XDG_CURRENT_DESKTOP", "Test");
        // These three take precedence over LANG and would hide the Turkish locale set next.
        for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            qunsetenv(name);
        qputenv("LANG", "tr_TR.UTF-8");
        program(u"tool"_s);
    }
    ~DesktopApplications() override
    {
        for (auto it = saved.begin(); it != saved.end(); ++it)
            qputenv(it.key().constData(), it.value());
    }

    QString program(const QString &name, const QByteArray &content = "#!/bin/sh\nexit 0\n")
    {
        const QString path = bin + u'/' + name;
        writeFile(path, content);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // The body continues the [Desktop Entry] group, so it can give plain keys or open a further
    // group. The relative path may contain a subfolder, which becomes part of the id.
    void entry(const QString &folder, const QString &relative, const QByteArray &body)
    {
        writeFile(folder + u"/applications/"_s + relative, "[Desktop Entry]\nType=Application\n" + body);
    }
    // Sorted, as the tests do not depend on the listing order. Duplicates are kept, so an id
    // listed twice fails the comparison.
    QStringList installedIDs() const
    {
        QStringList ids;
        for (const Apps::Application &app : Apps::installed())
            ids.append(app.id);
        ids.sort();
        return ids;
    }

    // Must stay above the paths: members are initialized in the order of declaration, and the
    // three folders are derived from home.
    TempHome home;
    QString first = home.filePath(u"share1"_s);
    QString second = home.filePath(u"share2"_s);
    QString bin = home.filePath(u"bin"_s);
    QMap<QByteArray, QByteArray> saved;
};

} // namespace

TEST_F(DesktopApplications, TheMenuRulesDecideWhatIsListed)
{
    const QString user = home.dataHome();
    entry(user, u"plain.desktop"_s, "Name=Plain\nExec=tool %U\n");
    entry(user, u"nodisplay.desktop"_s, "Name=No Display\nExec=tool\nNoDisplay=true\n");
    entry(user, u"hidden.desktop"_s, "Name=Hidden\nExec=tool\nHidden=true\n");
    entry(user, u"tryexec.desktop"_s, "Name=Try\nExec=tool\nTryExec=not-installed\n");
    entry(user, u"link.desktop"_s, "Name=Link\nURL=https://example.org\n");
    // entry() writes Type=Application itself, so an entry of another type needs its whole file
    // written here.
    writeFile(user + u"/applications/link.desktop"_s, "[Desktop Entry]\nType=Link\nName=Link\n");
    entry(user, u"only.desktop"_s, "Name=Only\nExec=tool\nOnlyShowIn=Other;\n");
    entry(user, u"notshow.desktop"_s, "Name=Not\nExec=tool\nNotShowIn=Test;\n");
    // One match in the list is enough: "Other;Test;" includes the current desktop, whereas
    // "Other;" above does not.
    entry(user, u"shown.desktop"_s, "Name=Shown\nExec=tool\nOnlyShowIn=Other;Test;\n");
    // The user's hidden entry deletes the system one of the same id; a shadowed id counts once.
    entry(first, u"hidden.desktop"_s, "Name=System Hidden\nExec=tool\n");
    entry(first, u"plain.desktop"_s, "Name=System Plain\nExec=tool\n");
    entry(second, u"plain.desktop"_s, "Name=Other Plain\nExec=tool\n");
    // The subfolder joins the id with a dash: kde/sub.desktop is listed as kde-sub.desktop.
    entry(first, u"kde/sub.desktop"_s, "Name=Sub\nExec=tool\n");
    entry(first, u"missing.desktop"_s, "Name=Missing\nExec=/opt/gone/app\n");
    entry(first, u"flatpak.desktop"_s, "Name=Flat\nExec=/usr/bin/flatpak run --branch=stable org.example.Flat\nX-Flatpak=org.example.Flat\n");
    // The program stands behind env and an assignment, and the entry must still be recognized as a
    // snap.
    entry(first, u"snap.desktop"_s, "Name=Snappy\nExec=env BAMF_DESKTOP_FILE_HINT=x /snap/bin/snappy %U\n");

    EXPECT_EQ(installedIDs(), (QStringList{u"flatpak.desktop"_s, u"kde-sub.desktop"_s, u"missing.desktop"_s,
                                           u"plain.desktop"_s, u"shown.desktop"_s, u"snap.desktop"_s,
                                           u"tryexec.desktop"_s}));
    QHash<QString, Apps::Application> byID;
    for (const Apps::Application &app : Apps::installed())
        byID.insert(app.id, app);
    EXPECT_EQ(byID[u"plain.desktop"_s].name, u"Plain"_s);
    EXPECT_EQ(byID[u"plain.desktop"_s].path, user + u"/applications/plain.desktop"_s);
    // The program is resolved through PATH to a full path, while exec keeps the words of the
    // entry, field code included.
    EXPECT_EQ(byID[u"plain.desktop"_s].program, bin + u"/tool"_s);
    EXPECT_EQ(byID[u"plain.desktop"_s].exec, (QStringList{u"tool"_s, u"%U"_s}));
    EXPECT_EQ(byID[u"plain.desktop"_s].restriction, Apps::Restriction::none);
    EXPECT_EQ(byID[u"missing.desktop"_s].restriction, Apps::Restriction::programMissing);
    EXPECT_EQ(byID[u"flatpak.desktop"_s].restriction, Apps::Restriction::flatpak);
    EXPECT_EQ(byID[u"snap.desktop"_s].restriction, Apps::Restriction::snap);
    // Listed with its reason, as no clone of it can run where the desktop would not run it.
    EXPECT_EQ(byID[u"tryexec.desktop"_s].restriction, Apps::Restriction::tryExecMissing);
    EXPECT_EQ(byID[u"tryexec.desktop"_s].tryExec, u"not-installed"_s);

    // The way back from an id to its file: the dash has to lead into the kde subfolder again.
    EXPECT_EQ(Apps::locate(u"kde-sub.desktop"_s), first + u"/applications/kde/sub.desktop"_s);
    EXPECT_EQ(Apps::locate(u"plain.desktop"_s), user + u"/applications/plain.desktop"_s);
    // A full path names that very file, even where a folder of higher rank shadows its id.
    EXPECT_EQ(Apps::locate(second + u"/applications/plain.desktop"_s), second + u"/applications/plain.desktop"_s);
    EXPECT_EQ(Apps::locate(u"nothing.desktop"_s), std::nullopt);
    EXPECT_EQ(Apps::entryID(second + u"/applications/plain.desktop"_s), u"plain.desktop"_s);
}

TEST_F(DesktopApplications, TheNameIsTheUsersLanguagesWhereTheEntryHasIt)
{
    // Under tr_TR the name for language and country wins over the one for the language alone.
    entry(first, u"one.desktop"_s, "Name=Files\nName[tr]=Dosyalar\nName[tr_TR]=Dosyalar TR\nName[de]=Dateien\nExec=tool\n");
    // Without a Turkish name the plain one is used, not the German one that happens to be there.
    entry(first, u"two.desktop"_s, "Name=Only English\nName[de]=Nur Deutsch\nExec=tool\n");
    EXPECT_EQ(Apps::read(first + u"/applications/one.desktop"_s)->name, u"Dosyalar TR"_s);
    EXPECT_EQ(Apps::read(first + u"/applications/two.desktop"_s)->name, u"Only English"_s);
    // LANGUAGE outranks LANG. The same file must now give another name, so read() may not hold on
    // to the languages it saw before.
    qputenv("LANGUAGE", "de");
    EXPECT_EQ(Apps::read(first + u"/applications/one.desktop"_s)->name, u"Dateien"_s);
}

TEST_F(DesktopApplications, BadEntriesAreLeftOutAndTheRestIsListed)
{
    const QString folder = first + u"/applications/"_s;
    entry(first, u"good.desktop"_s, "Name=Good\nExec=tool\n");
    entry(first, u"malformed.desktop"_s, "Name=Bad\nthis line is no key\nExec=tool\n");
    entry(first, u"quotes.desktop"_s, "Name=Quotes\nExec=tool \"unbalanced\n");
    entry(first, u"code.desktop"_s, "Name=Code\nExec=tool %z\n");
    entry(first, u"quotedcode.desktop"_s, "Name=Quoted Code\nExec=tool \"%U\"\n");
    entry(first, u"noname.desktop"_s, "Exec=tool\n");
    // Two links that point at each other: opening either fails, as it never reaches a file.
    makeLink(folder + u"loop-a.desktop"_s, folder + u"loop-b.desktop"_s);
    makeLink(folder + u"loop-b.desktop"_s, folder + u"loop-a.desktop"_s);
    // Opening a pipe for reading normally blocks until someone writes to it, so a careless reader
    // would hang here instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + u"fifo.desktop"_s).constData(), 0600), 0);
    {
        QFile huge(folder + u"huge.desktop"_s);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        huge.write("[Desktop Entry]\nType=Application\nName=Huge\nExec=tool\n");
        // Grows the file to 100 MiB without writing that much. It begins with a complete entry, so
        // a reader that stopped after the keys would accept it.
        ASSERT_TRUE(huge.resize(100 << 20));
    }
    // An unknown field code is dropped as GLib drops it.
    EXPECT_EQ(installedIDs(), (QStringList{u"code.desktop"_s, u"good.desktop"_s}));
    QString error;
    EXPECT_EQ(Apps::read(folder + u"quotes.desktop"_s, &error), std::nullopt);
    EXPECT_EQ(error, u"Exec: an unbalanced quote"_s);
    EXPECT_EQ(Apps::read(folder + u"fifo.desktop"_s, &error), std::nullopt);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(DesktopApplications, TheRealProgramIsFoundThroughLinksAndWrapperScripts)
{
    const QString real = program(u"lib/browser/browser"_s);
    // The variables have to be expanded in turn: LIBDIR becomes lib/browser under the bin folder,
    // and the last line then runs lib/browser/browser there. The exec of /bin/false comes earlier
    // and must not be taken.
    program(u"browser-wrapper"_s, "#!/bin/sh\nAPPNAME=browser\nLIBDIR=" + bin.toUtf8() +
                                      "/lib/$APPNAME\nFLAGS=\"\"\nif [ -n \"$X\" ]; then\n  exec /bin/false\nfi\n"
                                      "exec $LIBDIR/$APPNAME $FLAGS \"$@\"\n");
    // Starting the wrapper through this link supplies the name "browser", which matches the file
    // name of the real program.
    makeLink(bin + u"/browser-wrapper"_s, bin + u"/browser"_s);
    // Of several exec lines, the one naming a program of the name it was started by wins.
    EXPECT_EQ(Apps::realProgram(bin + u"/browser"_s), real);
    // Else the last one.
    program(u"plain-wrapper"_s, "#!/bin/sh\nexec " + real.toUtf8() + " \"$@\"\n");
    EXPECT_EQ(Apps::realProgram(bin + u"/plain-wrapper"_s), real);
    // A script without an exec line is its own real program.
    EXPECT_EQ(Apps::realProgram(real), real);
    // A script that execs itself goes nowhere further.
    program(u"self"_s, "#!/bin/sh\nexec " + bin.toUtf8() + "/self\n");
    // The search has to end here instead of following the script round and round.
    EXPECT_EQ(Apps::realProgram(bin + u"/self"_s), bin + u"/self"_s);
}

TEST_F(DesktopApplications, IconsComeFromTheThemeAndOnlyFromTheIconFolders)
{
    writeFile(first + u"/icons/hicolor/48x48/apps/viewer.png"_s, "small");
    writeFile(first + u"/icons/hicolor/256x256/apps/viewer.png"_s, "large");
    writeFile(second + u"/icons/hicolor/scalable/apps/drawn.svg"_s, "<svg/>");
    writeFile(second + u"/pixmaps/old.xpm"_s, "xpm");
    writeFile(home.filePath(u"secret.png"_s), "not an icon");
    // The name exists in two sizes, and the larger one is chosen.
    EXPECT_EQ(Apps::iconFile(u"viewer"_s), first + u"/icons/hicolor/256x256/apps/viewer.png"_s);
    EXPECT_EQ(Apps::iconFile(u"drawn"_s), second + u"/icons/hicolor/scalable/apps/drawn.svg"_s);
    EXPECT_EQ(Apps::iconFile(u"old"_s), second + u"/pixmaps/old.xpm"_s);
    // A full path inside an icon folder is taken as given, with no search for the larger size.
    EXPECT_EQ(Apps::iconFile(first + u"/icons/hicolor/48x48/apps/viewer.png"_s), first + u"/icons/hicolor/48x48/apps/viewer.png"_s);
    // The file exists, so the refusal comes from its place outside the icon folders.
    EXPECT_EQ(Apps::iconFile(home.filePath(u"secret.png"_s)), std::nullopt);
    // Leads to the same file: the two steps up go from icons to share1 and on to the home folder.
    // The path begins like an icon folder, so comparing its start without resolving the dots would
    // let it through.
    EXPECT_EQ(Apps::iconFile(first + u"/icons/../../secret.png"_s), std::nullopt);
    EXPECT_EQ(Apps::iconFile(u"none"_s), std::nullopt);
}

namespace {

QStringList installedNames()
{
    QStringList names;
    for (const Apps::Application &app : Apps::installed())
        names.append(app.name);
    return names;
}

} // namespace

// Every test program starts on a desktop of its own (Support/TestDesktop): none of the
// machine's applications or defaults, but its MIME database. The crowded desktop the test
// environment names is met only by a test that puts it into XDG_DATA_DIRS.
TEST(TestsDesktop, ATestSeesOnlyTheApplicationsAndDefaultsItMakes)
{
    EXPECT_EQ(installedNames(), QStringList());
    EXPECT_EQ(Platform::MimeApps::defaultHandlers(u"text/plain"_s), QStringList());
    // The MIME database comes from the machine's data folders, so it must remain reachable
    // although no applications are.
    EXPECT_FALSE(QStandardPaths::locate(QStandardPaths::GenericDataLocation, u"mime/mime.cache"_s).isEmpty());

    TempHome home;
    qputenv("XDG_DATA_DIRS", TestDesktop::crowdedFolder().toUtf8());
    const QStringList crowded = installedNames();
    // The exact number ties this test to the content of the crowded folder; adding or removing a
    // listed application there means changing it here.
    EXPECT_EQ(crowded.size(), 200);
    for (const QString &name : {u"Abacus"_s, u"Sketchbook Viewer"_s, u"Skyline"_s, u"Zephyr Notes"_s})
        EXPECT_TRUE(crowded.contains(name)) << name.toStdString();
    EXPECT_EQ(Platform::MimeApps::defaultHandlers(u"text/plain"_s), QStringList{u"atlas-notes.desktop"_s});
}
