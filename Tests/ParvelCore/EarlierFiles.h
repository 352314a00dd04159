#pragma once

#include "ParvelCore/Model/CloneLaunchConfig.h"

#include <gtest/gtest.h>

#include <QString>

// Files written by an earlier build (Fixtures/): a store's clones.json with an application
// clone and a web clone, the application clone's clone-config.json and a backup archive of
// the web clone with its profile data. Every launch option in them differs from its default,
// so an option that a reader or a copy drops shows as a default value.
namespace EarlierFiles {

inline QString path(const QString &name)
{
    return QStringLiteral(PARVEL_SOURCE_DIR "/Tests/ParvelCore/Fixtures/") + name;
}

// The options every clone in the fixtures was made with. Taken as a template, so that a
// stored record, a shortcut's configuration and a creation request are checked alike.
template <class Record>
void expectFixtureOptions(const Record &r)
{
    using namespace Qt::StringLiterals;
    EXPECT_EQ(r.webUserAgent, u"Fixture Agent/1.0"_s);
    EXPECT_EQ(r.iconStyle, (IconStyleConfig{.badgeText = u"W"_s,
                                            .badgeColorHex = u"#EF4444"_s,
                                            .badgeStyle = IconBadgeStyle::bottomBanner,
                                            .colorFilter = IconColorFilter::hueShift,
                                            .hueDegrees = 45,
                                            .showRing = false,
                                            .labelFontSize = 20,
                                            .labelFontName = u"DejaVu Sans"_s,
                                            .labelTextColorHex = u"#111111"_s,
                                            .labelOutlineWidthPx = 2,
                                            .labelOutlineColorHex = u"#FAFAFA"_s,
                                            .labelPositionY = 0.6}));
    EXPECT_TRUE(r.dockEffects.isEnabled);
    EXPECT_FALSE(r.dockEffects.useSeparateClosedSettings);
    EXPECT_EQ(r.dockEffects.runningAC,
              DockEffectSettings(DockAnimationStyle::pulse, 24, 150, 90, 10, 95, IconMaskStyle::circle, true));
    EXPECT_EQ(r.appearance, AppearanceOverride::dark);
    EXPECT_FALSE(r.keepDockProxy);
    EXPECT_TRUE(r.autoRestartOnExit);
    EXPECT_TRUE(r.eraseDataOnExit);
    EXPECT_FALSE(r.shareVSCodeExtensions);
    EXPECT_FALSE(r.isolateHomeAndKeyring);
    EXPECT_EQ(r.customArguments, QStringList({u"--profile-flag"_s, u"value with space"_s}));
    EXPECT_EQ(r.environmentVariables,
              QList<EnvVarEntry>({{QUuid(u"11111111-2222-3333-4444-555555555555"_s), u"FIXTURE_MODE"_s, u"work"_s}}));
    EXPECT_EQ(r.infoPlistOverrides,
              QList<EnvVarEntry>({{QUuid(u"66666666-7777-8888-9999-AAAAAAAAAAAA"_s), u"LSFixtureKey"_s, u"1"_s}}));
    EXPECT_TRUE(r.enableOpenWithAndURLForwarding);
    SymlinkShareOptions share;
    share.shareDesktop = false;
    share.shareSSH = true;
    share.shareGitConfig = true;
    EXPECT_EQ(r.symlinkShare, share);
    EXPECT_EQ(r.proxy, CloneProxyConfig(true, CloneProxyScheme::socks5, u"proxy.example.org"_s, 1080, u"localhost,intranet"_s));
}

} // namespace EarlierFiles
