/*
 * Runs dock-add and dock-remove as a user would and checks what they print, their exit codes and
 * what becomes of the desktop's favourites. The fixture stores one clone; a test then prepares the
 * favourites, the environment or the old defaults file, runs the tool as a separate process, and
 * reads the favourites back. Where a command must change nothing, the raw settings file is checked
 * instead, since that shows any write at all.
 */
#include "ParvelCore/Builder/DockPinService.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "Platform/Desktop/Dock.h"
#include "Platform/Formats/Json.h"
#include "Platform/System/UserDefaults.h"
#include "Support/FileTesting.h"
#include "Support/Programs.h"
#include "Support/TempHome.h"
#include "Support/TestDesktop.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Holds one stored clone, "Work: Mail", which the tests look up by its full name or by "work" in
// either case. SetUp saves it before each test, because the tool runs in its own process and
// learns of the clone from the store.
class DockCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        work.name = u"Work: Mail"_s;
        // The colon of the name is a dash in the path. Messages show the name, while the
        // favourites entry is derived from this path, so the two must not be mixed up in
        // expectations.
        work.shortcutBundlePath = home.filePath(u"Applications/Parvel Apps/Work- Mail.app"_s);
        work.shortcutBundleIdentifier = u"com.tavenmoor.parvel.instance.work-mail.1a2b3c4d"_s;
        FileTesting::makeFolder(work.shortcutBundlePath + u"/Contents"_s);
        ParvelStore(ParvelPaths::appSupportRoot()).saveClones({work});
    }
    static VantoProcessResult cli(const QStringList &arguments, const QMap<QString, QString> &environment = {})
    {
        return TestPrograms::run(u"parvel-cli"_s, arguments, environment);
    }
    static QStringList favorites() { return TestDesktop::favorites(); }
    static QJsonObject json(const VantoProcessResult &result) { return Json::parse(result.standardOutput).toObject(); }
    // The file where GSettings' keyfile backend keeps its values. Comparing its bytes shows
    // whether a command wrote anything.
    QString keyfile() const { return home.configHome() + u"/glib-2.0/settings/keyfile"_s; }
    // A folder of compiled schemas made from `xml`; none at all when it is empty.
    QString schemas(const QString &name, const QByteArray &xml) const
    {
        const QString folder = home.filePath(name);
        QDir().mkpath(folder);
        if (!xml.isEmpty()) {
            FileTesting::writeFile(folder + u"/org.gnome.shell.gschema.xml"_s, xml);
            // GSettings reads the compiled form, not the XML, so the folder is of no use until
            // this has run. A fatal assertion cannot be used here, as the function returns a
            // value.
            EXPECT_EQ(QProcess::execute(u"glib-compile-schemas"_s, {folder}), 0);
        }
        return folder;
    }

    TempHome home;
    CloneInstance work;
};

} // namespace

TEST_F(DockCommands, PinAndUnpinWithTheirFourOutcomes)
{
    // A false result means the list was stored; the comparisons below depend on these two entries
    // and their order.
    ASSERT_FALSE(Platform::Dock::current().setFavorites({u"firefox-esr.desktop"_s, u"org.gnome.Terminal.desktop"_s}));
    const QString workId = DockPinService::desktopFileId(work.shortcutBundlePath);

    VantoProcessResult result = cli({u"dock-add"_s, u"work"_s});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdoutString(), u"Added Work: Mail to the Dock\n"_s);
    // A new pin goes to the end and leaves the order of the others as it was.
    EXPECT_EQ(favorites(), (QStringList{u"firefox-esr.desktop"_s, u"org.gnome.Terminal.desktop"_s, workId}));

    result = cli({u"dock-add"_s, u"--json"_s, u"Work: Mail"_s});
    EXPECT_EQ(result.exitCode, 0);
    // "pinned" is the state after the command and "changed" tells whether the command did
    // anything. A repeated add gives true and false, the first remove false and true, a repeated
    // remove false and false.
    EXPECT_EQ(json(result), (QJsonObject{{u"summary"_s, u"Work: Mail was already pinned in the Dock"_s},
                                         {u"pinned"_s, true},
                                         {u"changed"_s, false}}));
    EXPECT_EQ(favorites().count(workId), 1) << "one entry per pinned shortcut";

    result = cli({u"dock-remove"_s, u"Work"_s, u"--json"_s});
    EXPECT_EQ(json(result), (QJsonObject{{u"summary"_s, u"Removed Work: Mail from the Dock"_s},
                                         {u"pinned"_s, false},
                                         {u"changed"_s, true}}));
    EXPECT_EQ(favorites(), (QStringList{u"firefox-esr.desktop"_s, u"org.gnome.Terminal.desktop"_s}));

    // Removing a pin that is not there counts as success, so the exit code stays 0 and the wording
    // alone tells the difference.
    result = cli({u"dock-remove"_s, u"Work"_s});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdoutString(), u"Work: Mail was not in the Dock\n"_s);
    result = cli({u"dock-remove"_s, u"Work"_s, u"--json"_s});
    EXPECT_EQ(json(result).value(u"changed"_s), false);
    EXPECT_EQ(json(result).value(u"pinned"_s), false);
}

TEST_F(DockCommands, LookupFailuresPrintOnlyTheErrorLine)
{
    // A name made of spaces is treated like a missing one and gets the usage line, not "No clone
    // matched". With --json the error is still plain text on standard error.
    const struct {
        QStringList arguments;
        QString error;
    } cases[] = {
        {{u"dock-add"_s, u"--json"_s}, u"Error: Usage: parvel-cli dock-add <id-or-name> [--json]\n"_s},
        {{u"dock-remove"_s}, u"Error: Usage: parvel-cli dock-remove <id-or-name> [--json]\n"_s},
        {{u"dock-add"_s, u"  "_s}, u"Error: Usage: parvel-cli dock-add <id-or-name> [--json]\n"_s},
        {{u"dock-add"_s, u"Chat"_s, u"--json"_s}, u"Error: No clone matched 'Chat'.\n"_s},
    };
    for (const auto &c : cases) {
        const VantoProcessResult result = cli(c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.stderrString(), c.error);
        EXPECT_TRUE(result.standardOutput.isEmpty());
    }
    // Nothing in this test sets favourites, so the settings file would exist only if a failed
    // lookup had written to it.
    EXPECT_FALSE(QFileInfo::exists(keyfile()));
}

// A desktop without the shell's settings, or a session of another desktop, has no dock to pin
// to; favourites that are not a list of names are never replaced. Each fails and changes nothing.
TEST_F(DockCommands, WithoutAUsableDockBothCommandsFailAndChangeNothing)
{
    // Puts a known value in place first, so that there are bytes to compare after each failure.
    ASSERT_FALSE(Platform::Dock::current().setFavorites({u"firefox-esr.desktop"_s}));
    const QByteArray before = FileTesting::readFile(keyfile());
    // GSETTINGS_SCHEMA_DIR adds a folder to the search and does not replace the system ones.
    // Pointing XDG_DATA_DIRS at an empty folder keeps an installed shell schema from being found.
    const QString noDataDirs = home.filePath(u"no-data-dirs"_s);
    QDir().mkpath(noDataDirs);
    const QString noDock = u"Error: This desktop has no dock to pin to. Nothing was changed.\n"_s;
    // The first case finds no schema, the second has one but names another desktop, and the third
    // declares the key as a single string (type "s") where a list is expected. The last part of
    // the test uses the second case by its index, so keep the order.
    const struct {
        const char *name;
        QMap<QString, QString> environment;
        QString error;
    } cases[] = {
        {"no schema", {{u"GSETTINGS_SCHEMA_DIR"_s, schemas(u"empty"_s, {})}, {u"XDG_DATA_DIRS"_s, noDataDirs}}, noDock},
        {"another desktop", {{u"XDG_CURRENT_DESKTOP"_s, u"KDE"_s}}, noDock},
        {"not a list of names",
         {{u"GSETTINGS_SCHEMA_DIR"_s,
           schemas(u"odd"_s, "<schemalist><schema id=\"org.gnome.shell\" path=\"/org/gnome/shell/\">"
                             "<key name=\"favorite-apps\" type=\"s\"><default>''</default></key></schema></schemalist>")},
          {u"XDG_DATA_DIRS"_s, noDataDirs}},
         u"Error: The desktop's favorites (\"favorite-apps\" of org.gnome.shell) are not a list of names; nothing was "
         "changed.\n"_s},
    };
    for (const auto &c : cases) {
        for (const QString &command : {u"dock-add"_s, u"dock-remove"_s}) {
            const VantoProcessResult result = cli({command, u"Work"_s}, c.environment);
            EXPECT_EQ(result.exitCode, 1) << c.name << ' ' << command.toStdString();
            EXPECT_TRUE(result.standardOutput.isEmpty()) << c.name;
            EXPECT_EQ(result.stderrString(), c.error) << c.name;
            EXPECT_EQ(FileTesting::readFile(keyfile()), before) << c.name;
        }
    }
    // Made without a dock, clones are made all the same, and the tool says why none was pinned.
    const QString app = home.filePath(u"Applications/Parvel Apps"_s);
    // Here the pin is an extra: its failure becomes a note on standard error, while the exit code
    // stays 0.
    const VantoProcessResult created = cli({u"create-web"_s, u"http://127.0.0.1/app"_s, u"--output"_s, app, u"--add-to-dock"_s},
                                           cases[1].environment);
    EXPECT_EQ(created.exitCode, 0) << created.stderrString().toStdString();
    EXPECT_TRUE(created.stderrString().contains(u"This desktop has no dock to pin to."_s));
    EXPECT_EQ(FileTesting::readFile(keyfile()), before);
}

// The pins the old defaults file kept come over once; a file that cannot be read is left as it is.
TEST_F(DockCommands, TheOldDockFileIsReadOnceAndNeverWritten)
{
    const QString file = Platform::UserDefaults(u"com.apple.dock"_s).filePath();
    // The nesting follows the macOS Dock's own list: each tile holds tile-data, then file-data,
    // then the path of the application.
    const QVariantMap tile{{u"tile-data"_s, QVariantMap{{u"file-data"_s, QVariantMap{{u"_CFURLString"_s, work.shortcutBundlePath}}}}}};
    ASSERT_TRUE(Platform::UserDefaults(u"com.apple.dock"_s).setValue(u"persistent-apps"_s, QVariantList{tile}));
    VantoProcessResult result = cli({u"dock-add"_s, u"Work"_s});
    // The old pin is brought over before the command looks at the favourites, so the add finds its
    // work already done.
    EXPECT_EQ(result.stdoutString(), u"Work: Mail was already pinned in the Dock\n"_s);
    EXPECT_EQ(favorites(), QStringList{DockPinService::desktopFileId(work.shortcutBundlePath)});
    // The old list has no value left after the import, so a later run cannot bring back a pin the
    // user has since removed.
    EXPECT_FALSE(Platform::UserDefaults(u"com.apple.dock"_s).value(u"persistent-apps"_s).isValid());

    // Starts like a binary property list and then breaks off: 8 header bytes, 2 control bytes and
    // 10 of text make the 20.
    const QByteArray garbage("bplist00\x01\x02 cut short", 20);
    FileTesting::writeFile(file, garbage);
    result = cli({u"dock-remove"_s, u"Work"_s});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdoutString(), u"Removed Work: Mail from the Dock\n"_s);
    EXPECT_TRUE(favorites().isEmpty());
    // The unpin works despite the damaged file, whose bytes stay as they were.
    EXPECT_EQ(FileTesting::readFile(file), garbage);
}

// A favourite Parvel did not write, and that is no desktop-file id, never blocks a pin, an
// unpin or the unpin of a deleted clone; it stays where it was.
TEST_F(DockCommands, AForeignFavouriteNeverBlocksPinningOrDeleting)
{
    // Set with the gsettings tool, so the entry does not pass through Parvel's own setter. It
    // lacks the .desktop ending that a desktop-file id has.
    ASSERT_EQ(QProcess::execute(u"gsettings"_s, {u"set"_s, u"org.gnome.shell"_s, u"favorite-apps"_s, u"['steam']"_s}), 0);
    const QString workId = DockPinService::desktopFileId(work.shortcutBundlePath);
    EXPECT_EQ(cli({u"dock-add"_s, u"work"_s}).exitCode, 0);
    EXPECT_EQ(favorites(), (QStringList{u"steam"_s, workId}));
    EXPECT_EQ(cli({u"dock-remove"_s, u"work"_s}).exitCode, 0);
    EXPECT_EQ(favorites(), QStringList{u"steam"_s});
    // Pinned once more so that the delete below has a pin to take away.
    EXPECT_EQ(cli({u"dock-add"_s, u"work"_s}).exitCode, 0);
    const VantoProcessResult deleted = cli({u"delete"_s, u"work"_s, u"--keep-data"_s});
    EXPECT_EQ(deleted.exitCode, 0) << deleted.stderrString().toStdString();
    // Exit code 0 alone would not reveal a complaint about the foreign entry, so the error text is
    // checked as well.
    EXPECT_FALSE(deleted.stderrString().contains(u"desktop-file id"_s)) << deleted.stderrString().toStdString();
    EXPECT_EQ(favorites(), QStringList{u"steam"_s});
}
