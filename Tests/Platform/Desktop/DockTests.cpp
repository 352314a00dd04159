/*
 * Checks the favourites list of the desktop shell from two sides: the dock object writes it and an
 * outside settings tool reads it back, or the other way round. Both work on one keyfile under a
 * temporary home, so each test builds its TempHome before it touches the dock. A successful write
 * returns an empty optional and a refused one returns the error text, which is why success is
 * compared with std::nullopt.
 */
#include "Platform/Desktop/Dock.h"
#include "Support/FileTesting.h"
#include "Support/TempHome.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The desktop shell's settings tool, on the same settings (the tests' schema and keyfile).
QString gsettings(const QStringList &arguments)
{
    QProcess tool;
    tool.start(u"gsettings"_s, arguments);
    // Waiting matters for "set" as well as "get": the next read of the favourites must find the
    // tool's write already done.
    tool.waitForFinished();
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(Dock, TheFavouritesAreTheShellsOwnSetting)
{
    TempHome home;
    Platform::Dock &dock = Platform::Dock::current();
    ASSERT_TRUE(dock.isAvailable());
    EXPECT_EQ(dock.favorites(), QStringList()) << "the schema's default";

    EXPECT_EQ(dock.setFavorites({u"firefox-esr.desktop"_s, u"com.example.Ünïcode.desktop"_s}), std::nullopt);
    EXPECT_EQ(gsettings({u"get"_s, u"org.gnome.shell"_s, u"favorite-apps"_s}),
              u"['firefox-esr.desktop', 'com.example.Ünïcode.desktop']"_s);
    // The change comes from another process, so a value remembered from the write above would show
    // here as two ids instead of one.
    gsettings({u"set"_s, u"org.gnome.shell"_s, u"favorite-apps"_s, u"['org.gnome.Terminal.desktop']"_s});
    EXPECT_EQ(dock.favorites(), QStringList{u"org.gnome.Terminal.desktop"_s}) << "read afresh, never cached";
}

TEST(Dock, OnlyAGnomeSessionReadsTheShellsFavourites)
{
    TempHome home;
    const QByteArray saved = qgetenv("XDG_CURRENT_DESKTOP");
    // The variable is a colon-separated list, so "ubuntu:GNOME" matches by one of its entries;
    // case does not matter, and an empty value counts as available.
    const struct {
        const char *desktop;
        bool available;
    } cases[] = {{"", true}, {"GNOME", true}, {"ubuntu:GNOME", true}, {"gnome", true}, {"KDE", false}, {"XFCE", false}};
    for (const auto &c : cases) {
        qputenv("XDG_CURRENT_DESKTOP", c.desktop);
        EXPECT_EQ(Platform::Dock::current().isAvailable(), c.available) << c.desktop;
        EXPECT_EQ(Platform::Dock::current().favorites().has_value(), c.available) << c.desktop;
        // The result is an error, so it has a value exactly where the dock is unavailable: for
        // "KDE" the write reports one, for "GNOME" it does not.
        EXPECT_EQ(Platform::Dock::current().setFavorites({u"a.desktop"_s}).has_value(), !c.available) << c.desktop;
    }
    qputenv("XDG_CURRENT_DESKTOP", saved);
}

TEST(Dock, WhatIsNoDesktopFileIdIsRefusedAndNothingWritten)
{
    TempHome home;
    Platform::Dock &dock = Platform::Dock::current();
    // A valid write first, so that the keyfile has content to compare with after the refusals.
    ASSERT_EQ(dock.setFavorites({u"firefox-esr.desktop"_s}), std::nullopt);
    const QString keyfile = home.configHome() + u"/glib-2.0/settings/keyfile"_s;
    const QByteArray before = FileTesting::readFile(keyfile);
    // Each id breaks one rule: a line break, a slash, no suffix, nothing before the suffix, and an
    // embedded NUL, which the _s literal keeps because it carries its length.
    for (const QString &bad : {u"two\nlines.desktop"_s, u"a/b.desktop"_s, u"no-suffix"_s, u".desktop"_s, u"nul\0.desktop"_s}) {
        const std::optional<QString> error = dock.setFavorites({u"firefox-esr.desktop"_s, bad});
        ASSERT_TRUE(error) << bad.toStdString();
        EXPECT_TRUE(error->endsWith(u"is not a desktop-file id"_s)) << error->toStdString();
    }
    EXPECT_EQ(FileTesting::readFile(keyfile), before);
    EXPECT_EQ(dock.favorites(), QStringList{u"firefox-esr.desktop"_s});
}

// Ids the user or another program put in the list are kept as they are, whatever they look
// like: only the ids a change brings are checked.
TEST(Dock, FavouritesItDidNotAddAreKeptAsTheyAre)
{
    TempHome home;
    Platform::Dock &dock = Platform::Dock::current();
    gsettings({u"set"_s, u"org.gnome.shell"_s, u"favorite-apps"_s, u"['steam', 'firefox-esr.desktop']"_s});
    EXPECT_EQ(dock.setFavorites({u"steam"_s, u"firefox-esr.desktop"_s, u"clone.desktop"_s}), std::nullopt);
    EXPECT_EQ(dock.favorites(), (QStringList{u"steam"_s, u"firefox-esr.desktop"_s, u"clone.desktop"_s}));
    EXPECT_EQ(dock.setFavorites({u"steam"_s, u"firefox-esr.desktop"_s}), std::nullopt);
    EXPECT_EQ(dock.favorites(), (QStringList{u"steam"_s, u"firefox-esr.desktop"_s}));
    // "steam" passes because it is already in the list, while "other" is new and lacks the suffix;
    // the whole write is refused, so the list stays at two ids.
    EXPECT_TRUE(dock.setFavorites({u"steam"_s, u"other"_s}).has_value()) << "a new id is still checked";
    EXPECT_EQ(dock.favorites(), (QStringList{u"steam"_s, u"firefox-esr.desktop"_s}));
}
