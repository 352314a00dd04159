/*
 * Checks how the launcher reads its two inputs, the JSON config file and the command line. Config
 * tests write small files into a temporary home and read them back through LauncherConfig,
 * covering defaults, refusals and the choice of runtime folder. Argument tests call the parser
 * directly and need no files, though relative paths are resolved against the current directory of
 * the test process.
 */
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelLauncher/LauncherArguments.h"
#include "ParvelLauncher/LauncherConfig.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The file is closed when `file` goes out of scope on return, so its bytes are written out before
// a caller reads the path.
QString writeConfigFile(const TempHome &home, const QString &name, const QByteArray &bytes)
{
    const QString path = home.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

} // namespace

// An empty object is a valid config. Even the clone id may be left out, and the result still
// carries one that is not null.
TEST(LauncherConfig, MissingKeysTakeTheDefaultsTheLauncherReliesOn)
{
    TempHome home;
    const CloneLaunchConfig config = LauncherConfig::read(writeConfigFile(home, QStringLiteral("c.json"), "{}"));
    EXPECT_EQ(config.kind, CloneKind::appInstance);
    EXPECT_EQ(config.displayName, QStringLiteral("Cloned App"));
    EXPECT_TRUE(config.keepDockProxy);
    EXPECT_FALSE(config.autoRestartOnExit);
    EXPECT_FALSE(config.eraseDataOnExit);
    EXPECT_FALSE(config.enableOpenWithAndURLForwarding);
    EXPECT_FALSE(config.dockEffects.isEnabled);
    EXPECT_FALSE(config.inPlaceExecutableName.has_value());
    EXPECT_FALSE(config.cloneID.isNull());
}

// Blank space alone counts as empty, not as broken JSON. A known key with the wrong type, or an
// unknown kind, refuses the whole file instead of falling back to the default for that key.
TEST(LauncherConfig, UnusableFilesAreRefusedWithTheirReason)
{
    TempHome home;
    const struct {
        const char *name;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"empty.json", "", "is empty"},
        {"blank.json", " \n\t", "is empty"},
        {"broken.json", "{\"kind\": ", "is malformed"},
        {"array.json", "[1, 2]", "is malformed"},
        {"wrong-type.json", "{\"keepDockProxy\": \"yes\"}", "is malformed"},
        {"unknown-kind.json", "{\"kind\": \"browser\"}", "is malformed"},
    };
    for (const auto &entry : cases) {
        const QString path = writeConfigFile(home, QString::fromLatin1(entry.name), entry.bytes);
        // Caught by hand because the message is examined too: it must name the file and give the
        // reason. The absent file further down is checked for the exception type only.
        try {
            LauncherConfig::read(path);
            ADD_FAILURE() << entry.name << " was accepted";
        } catch (const LauncherConfigError &error) {
            EXPECT_TRUE(error.message().contains(path)) << error.what();
            EXPECT_TRUE(error.message().contains(QLatin1String(entry.reason))) << error.what();
        }
    }
    EXPECT_THROW(LauncherConfig::read(home.filePath(QStringLiteral("absent.json"))), LauncherConfigError);
}

// A folder of the clone's own is used as it stands. The last two cases lie under .local/share, one
// of them outside the Parvel folder and written with a tilde, and both give way to the shared
// root.
TEST(LauncherConfig, RuntimeFolderFallsBackToTheSharedRootWhenEmptyOrProtected)
{
    TempHome home;
    CloneLaunchConfig config;
    config.runtimeDirectoryPath = home.filePath(QStringLiteral("run"));
    EXPECT_EQ(LauncherConfig::runtimeFolder(config), home.filePath(QStringLiteral("run")));
    config.runtimeDirectoryPath.clear();
    EXPECT_EQ(LauncherConfig::runtimeFolder(config), ParvelPaths::runtimeRoot());
    config.runtimeDirectoryPath = home.filePath(QStringLiteral(".local/share/Parvel/run"));
    EXPECT_EQ(LauncherConfig::runtimeFolder(config), ParvelPaths::runtimeRoot());
    config.runtimeDirectoryPath = QStringLiteral("~/.local/share/x");
    EXPECT_EQ(LauncherConfig::runtimeFolder(config), ParvelPaths::runtimeRoot());
}

TEST(LauncherArguments, ConfigPathSessionArgumentsAndOpenedItems)
{
    const LauncherArguments parsed = LauncherArguments::parse(
        {QStringLiteral("-psn_0_12345"), QStringLiteral("--config"), QStringLiteral("/tmp/c.json"),
         QStringLiteral("/tmp/a file.txt"), QStringLiteral("file:///tmp/b%20c.txt"),
         QStringLiteral("https://example.com/x?y=1"), QStringLiteral("relative.txt")});
    EXPECT_EQ(parsed.configPath, QStringLiteral("/tmp/c.json"));
    // The -psn argument and the config pair do not appear among the items. The file URL becomes a
    // plain path with %20 decoded to a space, the web address stays as it is, and the relative
    // name is made absolute.
    EXPECT_EQ(parsed.openedItems,
              (QStringList{QStringLiteral("/tmp/a file.txt"), QStringLiteral("/tmp/b c.txt"),
                           QStringLiteral("https://example.com/x?y=1"), QDir::current().absoluteFilePath(QStringLiteral("relative.txt"))}));

    // With no value after it, --config sets no path and is not taken for an opened item either;
    // only x remains.
    const LauncherArguments last = LauncherArguments::parse({QStringLiteral("x"), QStringLiteral("--config")});
    EXPECT_FALSE(last.configPath.has_value());
    EXPECT_EQ(last.openedItems, QStringList{QDir::current().absoluteFilePath(QStringLiteral("x"))});
}
