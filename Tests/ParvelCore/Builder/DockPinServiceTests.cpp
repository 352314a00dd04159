/*
 * Checks how bundle paths become entries in the desktop's favourites list and how they leave it
 * again. The first and last tests work on the test desktop's own settings, while the two between
 * them use a FakeDock that counts writes and can be made absent, unreadable or refusing. Expected
 * lists are built from the id the service derives for a bundle path, so that id ties both sides
 * together. Favourites are seeded before the call under test, because new pins are expected behind
 * the entries already there.
 */
#include "ParvelCore/Builder/DockPinService.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Desktop/Dock.h"
#include "Platform/System/UserDefaults.h"
#include "Support/FakeDock.h"
#include "Support/TempHome.h"
#include "Support/TestDesktop.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The tests' desktop shell settings (a keyfile in the temporary home): the dock's favourites
// as GNOME Shell reads them.
class DockPinServiceTest : public ::testing::Test {
protected:
    QString makeBundle(const QString &relative) const
    {
        const QString path = home.filePath(relative);
        QDir().mkpath(path + u"/Contents"_s);
        return path;
    }
    static QStringList favorites() { return TestDesktop::favorites(); }
    // The inner call gives something that tests true on failure, hence the check for false. A
    // fatal assertion leaves only this helper, so a test that calls it still runs on after a
    // failure here.
    static void setFavorites(const QStringList &ids) { ASSERT_FALSE(Platform::Dock::current().setFavorites(ids)); }
    static QString id(const QString &bundle) { return DockPinService::desktopFileId(bundle); }
    // What another GSettings client (the desktop shell) reads.
    static QString readByGsettings()
    {
        // A separate process does the reading, so a match cannot come from a value held only in
        // the test's own memory. If the program cannot start, the output is empty and the
        // comparison fails.
        QProcess gsettings;
        gsettings.start(u"gsettings"_s, {u"get"_s, u"org.gnome.shell"_s, u"favorite-apps"_s});
        gsettings.waitForFinished();
        return QString::fromUtf8(gsettings.readAllStandardOutput()).trimmed();
    }

    TempHome home;
};

} // namespace

TEST_F(DockPinServiceTest, PinsGoAfterTheDesktopsOwnFavouritesAndUnpinningLeavesThem)
{
    const QString work = makeBundle(u"Parvel Apps/Work Mail.app"_s);
    const QString workId = id(work);
    // The favourite must carry the same file name as the bundle's application entry, since the
    // shell finds a favourite's application by that name.
    EXPECT_EQ(workId, QFileInfo(Platform::ApplicationRegistry::entryPath(work)).fileName());
    EXPECT_TRUE(workId.startsWith(u"com.tavenmoor.parvel.shortcut-"_s) && workId.endsWith(u".desktop"_s));
    setFavorites({u"firefox-esr.desktop"_s, u"org.gnome.Nautilus.desktop"_s});
    ASSERT_EQ(DockPinService::dockState(), DockPinService::DockState::available);

    EXPECT_TRUE(DockPinService::addToDock(work));
    EXPECT_EQ(favorites(), (QStringList{u"firefox-esr.desktop"_s, u"org.gnome.Nautilus.desktop"_s, workId}));
    EXPECT_EQ(readByGsettings(), u"['firefox-esr.desktop', 'org.gnome.Nautilus.desktop', '%1']"_s.arg(workId));
    EXPECT_FALSE(DockPinService::addToDock(u"~/Parvel Apps/Work Mail.app/"_s)) << "tilde and slash name the same shortcut";

    // Every spelling of the place matches; the letter case of a path does not.
    for (const QString &path : {work, u"~/Parvel Apps/Work Mail.app/"_s, work + u"/Contents/.."_s})
        EXPECT_TRUE(DockPinService::isPinned(path)) << path.toStdString();
    EXPECT_FALSE(DockPinService::isPinned(u"~/Parvel Apps/work mail.app"_s));

    // Duplicates written by someone else all go; the rest keep their order.
    setFavorites({workId, u"firefox-esr.desktop"_s, workId, u"org.gnome.Nautilus.desktop"_s});
    // The added slash checks that removal resolves a path as pinning does. The id stands at
    // positions 0 and 2 here, and one call must clear both.
    EXPECT_TRUE(DockPinService::removeFromDock(work + u'/'));
    EXPECT_EQ(favorites(), (QStringList{u"firefox-esr.desktop"_s, u"org.gnome.Nautilus.desktop"_s}));
    EXPECT_FALSE(DockPinService::removeFromDock(work));
    EXPECT_FALSE(DockPinService::isPinned(work));
}

TEST_F(DockPinServiceTest, ABatchWritesOnceAndNothingWhenAllArePinned)
{
    // The fake is not handed to the service, so it has to stay alive for as long as the service is
    // called.
    FakeDock dock;
    const QString work = makeBundle(u"Apps/Work.app"_s);
    const QString chat = makeBundle(u"Apps/Chat.app"_s);
    // Four inputs make two pins: the tilde path repeats the first bundle and the null string adds
    // nothing. The result counts new entries, not inputs.
    EXPECT_EQ(DockPinService::addBatchToDock({work, u"~/Apps/Work.app/"_s, chat, QString()}), 2);
    EXPECT_EQ(dock.writes, 1);
    EXPECT_EQ(dock.list, (QStringList{id(work), id(chat)}));
    EXPECT_EQ(DockPinService::addBatchToDock({chat, work}), 0);
    EXPECT_EQ(DockPinService::addBatchToDock({}), 0);
    // Still the one write of the first batch: neither the pinned pair nor the empty batch touched
    // the list.
    EXPECT_EQ(dock.writes, 1);
}

// No dock, a list that cannot be read, a change the desktop refuses: nothing claims success and
// nothing is written over what was there.
TEST_F(DockPinServiceTest, WithoutAUsableListNothingIsPinnedOrLost)
{
    const QString work = makeBundle(u"Apps/Work.app"_s);
    FakeDock dock;
    dock.available = false;
    EXPECT_EQ(DockPinService::dockState(), DockPinService::DockState::noDock);
    EXPECT_FALSE(DockPinService::addToDock(work));
    EXPECT_FALSE(DockPinService::isPinned(work));
    EXPECT_FALSE(DockPinService::removeFromDock(work));

    dock.available = true;
    // A list that cannot be read is not an empty list. If it were taken as empty, adding a pin
    // would replace all the user's favourites with one entry.
    dock.list = std::nullopt;
    EXPECT_EQ(DockPinService::dockState(), DockPinService::DockState::unreadableList);
    EXPECT_FALSE(DockPinService::addToDock(work));
    EXPECT_FALSE(DockPinService::removeFromDock(work));
    EXPECT_EQ(dock.writes, 0);

    dock.list = QStringList{u"firefox-esr.desktop"_s};
    // The desktop's reason must reach the exception's message word for word, between a fixed
    // opening and a closing full stop.
    dock.refusal = u"\"favorite-apps\" of org.gnome.shell is locked"_s;
    try {
        DockPinService::addToDock(work);
        ADD_FAILURE() << "a refused change is an error";
    } catch (const DockPinService::WriteRefused &refused) {
        EXPECT_STREQ(refused.what(),
                     "The desktop's favorites were not changed: \"favorite-apps\" of org.gnome.shell is locked.");
    }
    EXPECT_EQ(dock.list, QStringList{u"firefox-esr.desktop"_s});

    for (VantoLanguage language : {VantoLanguage(VantoLanguage::en), VantoLanguage(VantoLanguage::tr)})
        EXPECT_FALSE(DockPinService::stateText(DockPinService::DockState::noDock, language).isEmpty());
    // An available dock has nothing to explain, so its text is empty; the missing dock needs words
    // in both languages.
    EXPECT_TRUE(DockPinService::stateText(DockPinService::DockState::available, VantoLanguage::en).isEmpty());
}

// The pins the old defaults file held come over once, after the desktop's own favourites, and
// that file's list is gone afterwards.
TEST_F(DockPinServiceTest, PinsOfTheOldDefaultsFileAreCarriedOverOnce)
{
    const QString work = makeBundle(u"Parvel Apps/Work Mail.app"_s);
    const QString chat = makeBundle(u"Apps/Chat.app"_s);
    const auto tile = [](const QString &location) {
        return QVariantMap{{u"tile-type"_s, u"file-tile"_s},
                           {u"tile-data"_s, QVariantMap{{u"file-data"_s, QVariantMap{{u"_CFURLString"_s, location}}}}}};
    };
    Platform::UserDefaults legacy(u"com.apple.dock"_s);
    // Four elements give two pins. The first is an encoded file URL with a closing slash, the
    // number is no tile and is passed over, the third is a plain path, and the last repeats the
    // first bundle. The order of first appearance is kept: work, then chat.
    ASSERT_TRUE(legacy.setValue(u"persistent-apps"_s,
                                QVariantList{tile(QUrl::fromLocalFile(work + u'/').toString(QUrl::FullyEncoded)),
                                             qint64(3), tile(chat), tile(work)}));
    // An unrelated key in the same file, to show that only the list of pins is taken out.
    ASSERT_TRUE(legacy.setValue(u"orientation"_s, u"left"_s));
    setFavorites({u"firefox-esr.desktop"_s});

    // Asking about a pin is enough to bring the old ones over, so this call has to come before the
    // favourites are read.
    EXPECT_TRUE(DockPinService::isPinned(chat));
    EXPECT_EQ(favorites(), (QStringList{u"firefox-esr.desktop"_s, id(work), id(chat)}));
    EXPECT_FALSE(Platform::UserDefaults(u"com.apple.dock"_s).value(u"persistent-apps"_s).isValid());
    EXPECT_EQ(Platform::UserDefaults(u"com.apple.dock"_s).value(u"orientation"_s), QVariant(u"left"_s));

    EXPECT_TRUE(DockPinService::removeFromDock(work));
    EXPECT_FALSE(DockPinService::isPinned(work)) << "read once: an unpinned shortcut stays unpinned";
}
