#include "../ModelTesting.h"

#include "ParvelCore/Builder/DockPinService.h"
#include "Platform/Files/FileBookmark.h"
#include "Platform/Desktop/Dock.h"
#include "Platform/Formats/PropertyList.h"
#include "Platform/System/UserDefaults.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using DockPinService::DockPinItem;

namespace {

class CountingDock final : public Platform::Dock {
public:
    void restart() override { ++restarts; }
    int restarts = 0;
};

QVariantMap fileTile(const QString &urlString, const QString &identifier = {})
{
    QVariantMap data{{u"file-data"_s, QVariantMap{{u"_CFURLString"_s, urlString}, {u"_CFURLStringType"_s, qint64(15)}}}};
    if (!identifier.isEmpty())
        data.insert(u"bundle-identifier"_s, identifier);
    return {{u"tile-type"_s, u"file-tile"_s}, {u"tile-data"_s, data}};
}

class DockPinServiceTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::Dock::setCurrent(&dock); }
    void TearDown() override { Platform::Dock::setCurrent(nullptr); }

    QString makeBundle(const QString &relative)
    {
        const QString path = home.filePath(relative);
        QDir().mkpath(path + u"/Contents"_s);
        return path;
    }
    QVariantList tiles(const QString &domain = QLatin1String(DockPinService::dockDomain)) const
    {
        return Platform::UserDefaults(domain).value(u"persistent-apps"_s).toList();
    }
    void setTiles(const QVariant &value, const QString &domain = QLatin1String(DockPinService::dockDomain))
    {
        ASSERT_TRUE(Platform::UserDefaults(domain).setValue(u"persistent-apps"_s, value));
    }
    static QVariantMap tileData(const QVariant &tile) { return tile.toMap().value(u"tile-data"_s).toMap(); }

    TempHome home;
    CountingDock dock;
};

} // namespace

TEST_F(DockPinServiceTest, NewTileHasExactlyTheDockKeys)
{
    const QString bundle = makeBundle(u"Parvel Apps/Work Mail.app"_s);
    ASSERT_TRUE(DockPinService::addToDock(bundle, u"  Work: Mail \n"_s, u" com.tavenmoor.parvel.instance.work-mail.1a2b3c4d "_s,
                                          true, QLatin1String(DockPinService::dockDomain)));

    const QVariantList list = tiles();
    ASSERT_EQ(list.size(), 1);
    const QVariantMap tile = list.first().toMap();
    EXPECT_EQ(tile.keys(), (QStringList{u"tile-data"_s, u"tile-type"_s}));
    EXPECT_EQ(tile.value(u"tile-type"_s), u"file-tile"_s);
    const QVariantMap data = tileData(tile);
    EXPECT_EQ(data.keys(), (QStringList{u"book"_s, u"bundle-identifier"_s, u"dock-extra"_s, u"file-data"_s,
                                        u"file-label"_s, u"file-type"_s}));
    EXPECT_EQ(data.value(u"file-data"_s).toMap(),
              (QVariantMap{{u"_CFURLString"_s, QString(u"file://"_s + home.path() + u"/Parvel%20Apps/Work%20Mail.app/"_s)},
                           {u"_CFURLStringType"_s, qint64(15)}}));
    EXPECT_EQ(data.value(u"file-type"_s), qint64(1));
    EXPECT_EQ(data.value(u"dock-extra"_s), false);
    EXPECT_EQ(data.value(u"file-label"_s), u"Work: Mail"_s);
    EXPECT_EQ(data.value(u"bundle-identifier"_s), u"com.tavenmoor.parvel.instance.work-mail.1a2b3c4d"_s);
    const auto resolved = Platform::FileBookmark::resolve(data.value(u"book"_s).toByteArray());
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->path, bundle);
    EXPECT_FALSE(resolved->isStale);
    EXPECT_EQ(dock.restarts, 1);
}

TEST_F(DockPinServiceTest, LabelAndIdentifierFallbacks)
{
    // No label, a label of spaces: the bundle's name without ".app". A blank identifier and a
    // bundle that does not exist leave their keys out.
    const struct {
        const char *path;
        std::optional<QString> label;
        std::optional<QString> identifier;
        const char *expectedLabel;
    } cases[] = {
        {"Apps/Work.app", std::nullopt, std::nullopt, "Work"},
        {"Apps/Notes.app", u"   "_s, u"  "_s, "Notes"},
        {"Apps/Tools.v2.app/", u"\n"_s, std::nullopt, "Tools.v2"},
    };
    for (const auto &c : cases)
        ASSERT_TRUE(DockPinService::addToDock(home.filePath(QString::fromLatin1(c.path)), c.label, c.identifier, false,
                                              u"test.dock"_s));
    const QVariantList list = tiles(u"test.dock"_s);
    ASSERT_EQ(list.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QVariantMap data = tileData(list.at(i));
        EXPECT_EQ(data.value(u"file-label"_s), QString::fromLatin1(cases[i].expectedLabel));
        EXPECT_FALSE(data.contains(u"bundle-identifier"_s));
        EXPECT_FALSE(data.contains(u"book"_s)) << "nothing exists there";
    }
    EXPECT_EQ(dock.restarts, 0);
}

TEST_F(DockPinServiceTest, LocationsMatchInEveryWrittenForm)
{
    const QString bundle = makeBundle(u"Parvel Apps/Work.app"_s);
    setTiles(QVariantList{fileTile(u"file://"_s + home.path() + u"/Parvel%20Apps/Work.app/"_s)});
    const QString domain = QLatin1String(DockPinService::dockDomain);

    EXPECT_TRUE(DockPinService::isPinned(u"~/Parvel Apps/Work.app/"_s, std::nullopt, domain));
    EXPECT_TRUE(DockPinService::isPinned(bundle + u"/Contents/.."_s, u""_s, domain));
    EXPECT_FALSE(DockPinService::isPinned(u"~/Parvel Apps/work.app"_s, std::nullopt, domain)) << "paths are case-sensitive";

    // A plain path, not a URL, is compared as a path; composed and decomposed forms agree.
    setTiles(QVariantList{fileTile(home.filePath(u"Caf\u00e9.app"_s))});
    EXPECT_TRUE(DockPinService::isPinned(home.filePath(u"Cafe\u0301.app/"_s), std::nullopt, domain));

    // The identifier matches in any letter case, wherever the tile points; an empty one never matches.
    setTiles(QVariantList{fileTile(u"file:///Elsewhere/Other.app/"_s, u"com.tavenmoor.parvel.instance.work.1a2b3c4d"_s)});
    EXPECT_TRUE(DockPinService::isPinned(bundle, u"COM.TAVENMOOR.PARVEL.INSTANCE.WORK.1A2B3C4D"_s, domain));
    EXPECT_FALSE(DockPinService::isPinned(bundle, u""_s, domain));
    EXPECT_FALSE(DockPinService::isPinned(bundle, std::nullopt, domain));
    EXPECT_EQ(dock.restarts, 0);
}

TEST_F(DockPinServiceTest, BatchesWriteOnceAndRestartOnce)
{
    const QString work = makeBundle(u"Apps/Work.app"_s);
    const QString mail = makeBundle(u"Apps/Mail.app"_s);
    const QVariantMap foreign{{u"tile-type"_s, u"file-tile"_s},
                              {u"tile-data"_s, QVariantMap{{u"file-label"_s, u"Finder"_s}, {u"extra"_s, qint64(7)}}}};
    setTiles(QVariantList{foreign});

    const QList<DockPinItem> batch{{work, u"Work"_s, u"id.work"_s}, {work + u"/"_s, u"Work again"_s, std::nullopt},
                                   {mail, u"Mail"_s, u"id.mail"_s}, {u""_s, u"Nothing"_s, std::nullopt}};
    EXPECT_EQ(DockPinService::addBatchToDock(batch, true), 2);
    EXPECT_EQ(dock.restarts, 1);
    QVariantList list = tiles();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0), QVariant(foreign)) << "existing tiles keep their place and content";
    EXPECT_EQ(tileData(list.at(1)).value(u"file-label"_s), u"Work"_s);
    EXPECT_EQ(tileData(list.at(2)).value(u"file-label"_s), u"Mail"_s);

    // Everything already pinned: nothing written, no restart.
    const QString file = Platform::UserDefaults(QLatin1String(DockPinService::dockDomain)).filePath();
    ASSERT_TRUE(QFile::remove(file));
    setTiles(list);
    const QDateTime written = QFileInfo(file).lastModified();
    const QByteArray before = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_EQ(DockPinService::addBatchToDock(batch, true), 0);
    EXPECT_EQ(DockPinService::addBatchToDock({}, true), 0);
    EXPECT_FALSE(DockPinService::addToDock(u"~/Apps/Work.app"_s, std::nullopt, std::nullopt, true));
    EXPECT_EQ(dock.restarts, 1);
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    EXPECT_EQ(QFileInfo(file).lastModified(), written);
}

TEST_F(DockPinServiceTest, RemovingTakesEveryMatchingTile)
{
    const QString work = makeBundle(u"Apps/Work.app"_s);
    const QVariantMap other = fileTile(u"file:///Applications/Other.app/"_s, u"id.other"_s);
    setTiles(QVariantList{fileTile(u"file://"_s + work + u"/"_s), other, fileTile(work),
                          fileTile(u"file:///Elsewhere/Copy.app/"_s, u"ID.WORK"_s), QVariant(u"not a tile"_s)});

    EXPECT_TRUE(DockPinService::removeFromDock(u"~/Apps/Work.app/"_s, u"id.work"_s, true));
    EXPECT_EQ(dock.restarts, 1);
    EXPECT_EQ(tiles(), (QVariantList{other, QVariant(u"not a tile"_s)}));

    // Not pinned: false, no write, no restart even when asked.
    EXPECT_FALSE(DockPinService::removeFromDock(work, u"id.work"_s, true));
    EXPECT_EQ(dock.restarts, 1);
    // An empty identifier removes by location only.
    EXPECT_FALSE(DockPinService::removeFromDock(work, u""_s, true));
}

TEST_F(DockPinServiceTest, OnlyTheDocksOwnDomainRestartsIt)
{
    const QString work = makeBundle(u"Apps/Work.app"_s);
    EXPECT_TRUE(DockPinService::addToDock(work, std::nullopt, std::nullopt, true, u"com.apple.dock.test"_s));
    EXPECT_TRUE(DockPinService::removeFromDock(work, std::nullopt, true, u"com.apple.dock.test"_s));
    DockPinService::refreshDockIfNeeded(u"com.apple.Dock"_s);
    EXPECT_EQ(dock.restarts, 0);
    DockPinService::refreshDockIfNeeded(QLatin1String(DockPinService::dockDomain));
    EXPECT_EQ(dock.restarts, 1);
}

TEST_F(DockPinServiceTest, UnreadableValuesAreNeverDropped)
{
    const QString work = makeBundle(u"Apps/Work.app"_s);
    Platform::UserDefaults defaults{QLatin1String(DockPinService::dockDomain)};

    // A value that is no list at all: nothing is added, nothing matches, the value stays.
    setTiles(u"garbage"_s);
    EXPECT_FALSE(DockPinService::addToDock(work, std::nullopt, std::nullopt, true));
    EXPECT_FALSE(DockPinService::isPinned(work, std::nullopt));
    EXPECT_FALSE(DockPinService::removeFromDock(work, std::nullopt, true));
    EXPECT_EQ(defaults.value(u"persistent-apps"_s), QVariant(u"garbage"_s));

    // A list holding entries that are not tiles keeps them and appends after them; other keys
    // of the domain are left alone.
    ASSERT_TRUE(defaults.setValue(u"orientation"_s, u"left"_s));
    setTiles(QVariantList{qint64(3), QVariantMap{{u"tile-data"_s, u"odd"_s}}});
    EXPECT_TRUE(DockPinService::addToDock(work, std::nullopt, std::nullopt, false));
    const QVariantList list = tiles();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0), QVariant(qint64(3)));
    EXPECT_EQ(tileData(list.at(2)).value(u"file-label"_s), u"Work"_s);
    EXPECT_EQ(defaults.value(u"orientation"_s), QVariant(u"left"_s));
}

TEST_F(DockPinServiceTest, CorruptDomainFileIsKeptAsideBeforeItIsReplaced)
{
    const QString work = makeBundle(u"Apps/Work.app"_s);
    const QString file = Platform::UserDefaults(QLatin1String(DockPinService::dockDomain)).filePath();
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile corrupt(file);
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("<?xml version=\"1.0\"?><plist><dict><key>persistent-apps</key><array>");
    corrupt.close();

    EXPECT_FALSE(DockPinService::isPinned(work, std::nullopt));
    EXPECT_TRUE(DockPinService::addToDock(work, std::nullopt, std::nullopt, true));
    EXPECT_EQ(tiles().size(), 1);
    const QStringList aside = QFileInfo(file).dir().entryList({QFileInfo(file).fileName() + u".corrupt-*"_s}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QFileInfo(file).dir().filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().endsWith("<array>"));
}
