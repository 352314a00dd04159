#include "ParvelCore/Builder/DockPinService.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "Platform/Formats/Json.h"
#include "Platform/System/UserDefaults.h"
#include "Support/FileTesting.h"
#include "Support/Programs.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class DockCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        work.name = u"Work: Mail"_s;
        work.shortcutBundlePath = home.filePath(u"Applications/Parvel Apps/Work- Mail.app"_s);
        work.shortcutBundleIdentifier = u"com.tavenmoor.parvel.instance.work-mail.1a2b3c4d"_s;
        FileTesting::makeFolder(work.shortcutBundlePath + u"/Contents"_s);
        ParvelStore(ParvelPaths::appSupportRoot()).saveClones({work});
    }
    static VantoProcessResult cli(const QStringList &arguments) { return TestPrograms::run(u"parvel-cli"_s, arguments); }
    static QVariantList tiles()
    {
        return Platform::UserDefaults(QLatin1String(DockPinService::dockDomain)).value(u"persistent-apps"_s).toList();
    }
    static QJsonObject json(const VantoProcessResult &result) { return Json::parse(result.standardOutput).toObject(); }

    TempHome home;
    CloneInstance work;
};

} // namespace

TEST_F(DockCommands, PinAndUnpinWithTheirFourOutcomes)
{
    VantoProcessResult result = cli({u"dock-add"_s, u"work"_s});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdoutString(), u"Added Work: Mail to the Dock\n"_s);
    ASSERT_EQ(tiles().size(), 1);
    const QVariantMap data = tiles().first().toMap().value(u"tile-data"_s).toMap();
    EXPECT_EQ(data.value(u"file-label"_s), work.name);
    EXPECT_EQ(data.value(u"bundle-identifier"_s), work.shortcutBundleIdentifier);
    EXPECT_EQ(data.value(u"file-data"_s).toMap().value(u"_CFURLString"_s),
              QString(u"file://"_s + home.path() + u"/Applications/Parvel%20Apps/Work-%20Mail.app/"_s));

    result = cli({u"dock-add"_s, u"--json"_s, u"Work: Mail"_s});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(json(result), (QJsonObject{{u"summary"_s, u"Work: Mail was already pinned in the Dock"_s},
                                         {u"pinned"_s, true},
                                         {u"changed"_s, false}}));
    EXPECT_EQ(tiles().size(), 1) << "one tile per pinned shortcut";

    result = cli({u"dock-remove"_s, u"Work"_s, u"--json"_s});
    EXPECT_EQ(json(result), (QJsonObject{{u"summary"_s, u"Removed Work: Mail from the Dock"_s},
                                         {u"pinned"_s, false},
                                         {u"changed"_s, true}}));
    EXPECT_TRUE(tiles().isEmpty());

    result = cli({u"dock-remove"_s, u"Work"_s});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdoutString(), u"Work: Mail was not in the Dock\n"_s);
    result = cli({u"dock-remove"_s, u"Work"_s, u"--json"_s});
    EXPECT_EQ(json(result).value(u"changed"_s), false);
    EXPECT_EQ(json(result).value(u"pinned"_s), false);
}

TEST_F(DockCommands, LookupFailuresPrintOnlyTheErrorLine)
{
    const struct {
        QStringList arguments;
        QString error;
    } cases[] = {
        {{u"dock-add"_s, u"--json"_s}, u"Error: Usage: parvel dock-add <id-or-name> [--json]\n"_s},
        {{u"dock-remove"_s}, u"Error: Usage: parvel dock-remove <id-or-name> [--json]\n"_s},
        {{u"dock-add"_s, u"  "_s}, u"Error: Usage: parvel dock-add <id-or-name> [--json]\n"_s},
        {{u"dock-add"_s, u"Chat"_s, u"--json"_s}, u"Error: No clone matched 'Chat'.\n"_s},
    };
    for (const auto &c : cases) {
        const VantoProcessResult result = cli(c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.stderrString(), c.error);
        EXPECT_TRUE(result.standardOutput.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(Platform::UserDefaults(QLatin1String(DockPinService::dockDomain)).filePath()));
}

TEST_F(DockCommands, CorruptDockFileIsKeptAside)
{
    const QString file = Platform::UserDefaults(QLatin1String(DockPinService::dockDomain)).filePath();
    const QByteArray garbage("bplist00\x01\x02 cut short", 20);
    FileTesting::writeFile(file, garbage);
    const VantoProcessResult result = cli({u"dock-add"_s, u"Work"_s});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdoutString(), u"Added Work: Mail to the Dock\n"_s);
    EXPECT_EQ(tiles().size(), 1);
    const QStringList aside = QFileInfo(file).dir().entryList({QFileInfo(file).fileName() + u".corrupt-*"_s}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(FileTesting::readFile(QFileInfo(file).dir().filePath(aside.first())), garbage);
}

// A pinned list that is no list cannot be read, so nothing is pinned into it or taken from it:
// both commands say so and fail, and the Dock file stays as it was.
TEST_F(DockCommands, APinnedListThatIsNoListIsAnError)
{
    Platform::UserDefaults dock(QLatin1String(DockPinService::dockDomain));
    ASSERT_TRUE(dock.setValue(u"persistent-apps"_s, u"not a list"_s));
    const QByteArray before = FileTesting::readFile(dock.filePath());
    for (const QString &command : {u"dock-add"_s, u"dock-remove"_s}) {
        const VantoProcessResult result = cli({command, u"Work"_s});
        EXPECT_EQ(result.exitCode, 1) << command.toStdString();
        EXPECT_TRUE(result.standardOutput.isEmpty());
        EXPECT_EQ(result.stderrString(),
                  u"Error: The Dock's pinned list (\"persistent-apps\" in %1) is not a list; nothing was changed.\n"_s.arg(
                      dock.filePath()));
        EXPECT_EQ(FileTesting::readFile(dock.filePath()), before);
    }
}
