/*
 * Checks the text, the file name and the on/off state of autostart entries, with a TempHome set up
 * first so that the files land in its configuration folder. Text from contents() is compared key
 * by key, and the file written by setEnabled(true) also goes to desktop-file-validate for an
 * independent verdict. The state tests rewrite that file behind the object's back, so isEnabled()
 * has to follow what is on disk.
 */
#include "Platform/Desktop/AutostartEntry.h"
#include "Support/TempHome.h"

#include "VantoKit/Foundation/Process/VantoProcessRunner.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Takes the first match in any group. Including "=" in the prefix keeps a localized key such as
// Name[tr] from matching Name. A missing key gives an empty value, which no expected value equals.
QByteArray line(const QByteArray &contents, const QByteArray &key)
{
    for (const QByteArray &l : contents.split('\n'))
        if (l.startsWith(key + "="))
            return l.mid(key.size() + 1);
    return {};
}

// Reads the file from disk, so the entry must have been switched on first. Exit code 0 means the
// checker found no error.
VantoProcessResult validate(const QString &path)
{
    return VantoProcessRunner::run(QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")), {path});
}

} // namespace

TEST(AutostartEntry, EscapesNamesAndCommandsByTheDesktopEntryRules)
{
    TempHome home;
    const struct {
        QString name;
        QString executable;
        QByteArray expectedName;
        // The values as they stand in the file. One backslash in a path becomes two by quoting and
        // four by doubling. A space, ";" or "'" is enough to need quotes, while "%" is doubled
        // without them.
        QByteArray expectedExec;
    } cases[] = {
        {QStringLiteral("Parvel"), QStringLiteral("/opt/parvel/bin/parvel"), "Parvel", "/opt/parvel/bin/parvel"},
        {QStringLiteral("My App"), QStringLiteral("/Apps/My App.app/Contents/MacOS/My App"), "My App",
         R"("/Apps/My App.app/Contents/MacOS/My App")"},
        // Inside quotes ", `, $ and \ are escaped, then every backslash is doubled for the file.
        {QStringLiteral("Odd"), QStringLiteral("/x/a\"b`c$d\\e"), "Odd", R"("/x/a\\"b\\`c\\$d\\\\e")"},
        // "%" would start a field code.
        {QStringLiteral("100% sure"), QStringLiteral("/x/100%/run"), "100% sure", "/x/100%%/run"},
        {QStringLiteral("Semi;colon"), QStringLiteral("/x/a;b'c"), "Semi;colon", R"("/x/a;b'c")"},
        {QStringLiteral(" Two\nlines\\"), QStringLiteral("/x/y"), R"(\sTwo\nlines\\)", "/x/y"},
        {QStringLiteral("Türkçe Ünlü"), QStringLiteral("/x/çalış"), "Türkçe Ünlü", "/x/çalış"},
    };
    int n = 0;
    for (const auto &c : cases) {
        // The counter gives every case an identifier, and so a file, of its own: case1 to case7.
        Platform::AutostartEntry entry(QStringLiteral("com.example.case%1").arg(++n), c.name, c.executable);
        const QByteArray contents = entry.contents();
        EXPECT_EQ(line(contents, "Name"), c.expectedName) << contents.toStdString();
        EXPECT_EQ(line(contents, "Exec"), c.expectedExec) << contents.toStdString();
        ASSERT_TRUE(entry.setEnabled(true));
        const VantoProcessResult check = validate(entry.filePath());
        EXPECT_EQ(check.exitCode, 0) << contents.toStdString() << check.stdoutString().toStdString();
    }
}

TEST(AutostartEntry, IdentifierCannotLeaveTheAutostartFolder)
{
    TempHome home;
    Platform::AutostartEntry entry(QStringLiteral("../../evil name/x"), QStringLiteral("Evil"), QStringLiteral("/bin/true"));
    // Slashes and spaces become underscores while dots stay. Without a separator the dots are just
    // part of one file name and cannot climb to a parent folder.
    EXPECT_EQ(entry.filePath(), home.configHome() + QStringLiteral("/autostart/.._.._evil_name_x.desktop"));
    ASSERT_TRUE(entry.setEnabled(true));
    EXPECT_TRUE(QFileInfo::exists(entry.filePath()));
}

TEST(AutostartEntry, EntriesSwitchedOffByTheDesktopCountAsDisabled)
{
    TempHome home;
    Platform::AutostartEntry entry(QStringLiteral("com.example.app"), QStringLiteral("App"), QStringLiteral("/bin/true"));
    EXPECT_FALSE(entry.isEnabled());
    ASSERT_TRUE(entry.setEnabled(true));
    EXPECT_TRUE(entry.isEnabled());
    const struct {
        QByteArray extra;
        bool enabled;
    } cases[] = {
        {"Hidden=true\n", false},
        {"X-GNOME-Autostart-enabled=false\n", false},
        {"X-GNOME-Autostart-enabled=true\nHidden=false\n", true},
        {"[Desktop Action x]\nHidden=true\n", true}, // another group
    };
    for (const auto &c : cases) {
        // Truncating starts every case from the plain entry, so no key of the previous case is
        // left over.
        QFile file(entry.filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(entry.contents() + c.extra);
        // Closing flushes the buffered text, which isEnabled() could otherwise miss.
        file.close();
        EXPECT_EQ(entry.isEnabled(), c.enabled) << c.extra.toStdString();
    }
    // Switching on again writes a fresh entry.
    ASSERT_TRUE(entry.setEnabled(true));
    EXPECT_TRUE(entry.isEnabled());
    ASSERT_TRUE(entry.setEnabled(false));
    // Switching off removes the file instead of marking it as hidden.
    EXPECT_FALSE(QFileInfo::exists(entry.filePath()));
}
