#include "EndToEndTesting.h"

#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/TempHome.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
namespace EndToEnd {
using FileTesting::modeOf;

// Environment variables, proxy passwords, tokens and logins end up in the store, the clone's
// configuration, its profile and its backups: each is made for its owner alone, whatever the
// umask lets others see.
TEST(PrivateFiles, WhatCanHoldSecretsIsMadeForItsOwnerAlone)
{
    TempHome home;
    const mode_t savedMask = ::umask(022);
    const QString app = FixtureApps::make(home.path(), FixtureApps::chromium(u"Browser"_s));
    const VantoProcessResult created = cli({u"create"_s, app, u"--no-dock"_s, u"--json"_s});
    ASSERT_EQ(created.exitCode, 0) << created.standardError.toStdString();
    const QJsonObject clone = jsonOf(created).value(u"created"_s).toArray().first().toObject();
    const QString archive = home.filePath(u"backup.zip"_s);
    const VantoProcessResult exported = cli({u"export"_s, u"Browser Clone"_s, u"--output"_s, archive});
    ::umask(savedMask);
    ASSERT_EQ(exported.exitCode, 0) << exported.standardError.toStdString();

    const QString store = ParvelPaths::appSupportRoot();
    const QString profile = clone.value(u"profileDirectoryPath"_s).toString();
    const QString shortcut = clone.value(u"shortcutBundlePath"_s).toString();
    EXPECT_EQ(modeOf(store), 0700u);
    EXPECT_EQ(modeOf(ParvelPaths::profilesRoot()), 0700u);
    EXPECT_EQ(modeOf(profile), 0700u);
    EXPECT_EQ(modeOf(store + u"/clones.json"_s), 0600u);
    EXPECT_EQ(modeOf(shortcut + u"/Contents/Resources/clone-config.json"_s), 0600u);
    EXPECT_EQ(modeOf(archive), 0600u);
    // The rest of the shortcut stays readable, as applications are.
    EXPECT_EQ(modeOf(shortcut + u"/Contents/Info.plist"_s), 0644u);
}

} // namespace EndToEnd
