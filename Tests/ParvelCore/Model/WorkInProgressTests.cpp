// What the claims of ended runs leave to the next run: removed only when no record, whole or
// not, names it; an unrecorded move put back rather than removed.
#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Files/Folders.h"
#include "Platform/Formats/Json.h"
#include "Platform/Processes/Processes.h"
#include "Support/FileTesting.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using FileTesting::readFile;
using FileTesting::writeFile;

namespace {

struct AbandonedWork : ::testing::Test {
    TempHome home;
    ParvelStore store{ParvelPaths::appSupportRoot()};
    QString profile = home.filePath(u"ParvelData/Work-1a2b3c4d"_s);
    CloneInstance clone = [this] {
        CloneInstance c;
        c.name = u"Work"_s;
        c.profileDirectoryPath = profile;
        c.shortcutBundlePath = home.filePath(u"Applications/Work.app"_s);
        return c;
    }();

    // A claim of a process that has ended (no process has that identifier and start time).
    void claimOfEndedRun(const QString &path, QJsonObject extra = {}) const
    {
        extra.insert(u"path"_s, path);
        extra.insert(u"pid"_s, 999999);
        extra.insert(u"processStartedAt"_s, 1);
        writeFile(WorkInProgress::claimsFolder() + u"/ended-"_s + QString::number(qHash(path)) + u"-999999.claim"_s,
                  QJsonDocument(extra).toJson());
    }
    void writeStore(const QByteArray &bytes, const QString &name = u"clones.json"_s) const
    {
        writeFile(store.rootDirectory() + u'/' + name, bytes);
    }
    QByteArray recordsWith(const std::function<void(QJsonObject &)> &edit) const
    {
        QJsonObject record = clone.toJson();
        edit(record);
        return QJsonDocument(QJsonArray{record}).toJson();
    }
};

} // namespace

TEST_F(AbandonedWork, AClaimedPathIsRemovedOnlyWhenNoRecordNamesIt)
{
    struct Case {
        const char *what;
        std::function<void()> store;
        QString claimed;
        bool kept;
    };
    const QList<Case> cases{
        {"a record that decodes", [&] { writeStore(recordsWith([](QJsonObject &) {})); }, profile, true},
        {"a record failing only in a nested option",
         [&] { writeStore(recordsWith([](QJsonObject &r) { r.insert(u"dockEffects"_s, 5); })); }, profile, true},
        {"a record without an id",
         [&] { writeStore(recordsWith([](QJsonObject &r) { r.remove(u"id"_s); })); }, profile, true},
        {"a record a save set aside",
         [&] {
             writeStore("[]");
             writeStore(recordsWith([](QJsonObject &) {}), u"clones.json.set-aside-20260101T000000Z"_s);
         },
         profile, true},
        {"a store file that is no JSON, naming the path",
         [&] { writeStore("[{\"profileDirectoryPath\": \"" + profile.toUtf8().replace("/", "\\/") + "\", "); }, profile,
         true},
        {"a record naming a folder inside the claimed one", [&] { writeStore(recordsWith([](QJsonObject &) {})); },
         QFileInfo(profile).absolutePath(), true},
        {"a record naming the shortcut, for its menu entry",
         [&] { writeStore(recordsWith([](QJsonObject &) {})); }, u"menu-entry"_s, true},
        {"no record", [&] { writeStore("[]"); }, profile, false},
        {"only a save killed before its file took the store's place",
         [&] {
             writeStore("[]");
             writeStore(recordsWith([](QJsonObject &) {}), u"clones.json.Ab12Cd"_s);
         },
         profile, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(store.rootDirectory()).removeRecursively();
        const QString claimed = c.claimed == u"menu-entry"_s
                                    ? Platform::standardizedPath(home.dataHome()) + u"/applications/entry.desktop"_s
                                    : c.claimed;
        writeFile(profile + u"/thesis.txt"_s, "mine");
        c.store();
        claimOfEndedRun(claimed);
        if (c.claimed == u"menu-entry"_s) {
            // The entry a registration of the recorded shortcut writes.
            claimOfEndedRun(Platform::ApplicationRegistry::entryPath(clone.shortcutBundlePath));
            writeFile(Platform::ApplicationRegistry::entryPath(clone.shortcutBundlePath), "[Desktop Entry]\n");
        }
        WorkInProgress::removeAbandoned(store);
        if (c.claimed == u"menu-entry"_s)
            EXPECT_TRUE(QFileInfo::exists(Platform::ApplicationRegistry::entryPath(clone.shortcutBundlePath)));
        else
            EXPECT_EQ(QFileInfo::exists(profile + u"/thesis.txt"_s), c.kept);
        // Only a removal that a kept file holds back stays claimed, to be finished once it goes.
        EXPECT_EQ(QDir(WorkInProgress::claimsFolder()).isEmpty(), WorkInProgress::removalsHeldByKeptFiles(store).isEmpty());
        QDir(WorkInProgress::claimsFolder()).removeRecursively();
    }
}

// A deleted clone whose record a save also kept beside the store keeps its files while that
// file lies there; the removal is named with the file, and finished once the file is gone.
TEST_F(AbandonedWork, ARemovalHeldBackByAKeptFileIsNamedAndFinishedOnceTheFileGoes)
{
    for (const QString &kept : {u"clones.json.set-aside-20260101T000000Z"_s, u"clones.json.corrupt-20260101T000000Z"_s}) {
        SCOPED_TRACE(kept.toStdString());
        QDir(store.rootDirectory()).removeRecursively();
        writeFile(profile + u"/thesis.txt"_s, "mine");
        writeStore("[]");
        writeStore(kept.contains(u"corrupt"_s) ? recordsWith([](QJsonObject &) {}).chopped(4) : recordsWith([](QJsonObject &) {}), kept);
        claimOfEndedRun(profile);
        // A clone's own work in progress is not a removal: it is not reported.
        claimOfEndedRun(clone.shortcutBundlePath, {{u"cloneID"_s, Json::formatUuid(clone.id)}});

        EXPECT_EQ(WorkInProgress::removeAbandoned(store), QStringList());
        EXPECT_EQ(readFile(profile + u"/thesis.txt"_s), "mine");
        const QList<WorkInProgress::HeldRemoval> held = WorkInProgress::removalsHeldByKeptFiles(store);
        ASSERT_EQ(held.size(), 1);
        EXPECT_EQ(held.first().path, Platform::standardizedPath(profile));
        EXPECT_EQ(held.first().keptFile, store.rootDirectory() + u'/' + kept);
        EXPECT_EQ(WorkInProgress::removeAbandoned(store), QStringList()) << "held again at the next run";

        ASSERT_TRUE(QFile::remove(held.first().keptFile));
        EXPECT_EQ(WorkInProgress::removeAbandoned(store), QStringList{Platform::standardizedPath(profile)});
        EXPECT_FALSE(QFileInfo::exists(profile));
        EXPECT_TRUE(QDir(WorkInProgress::claimsFolder()).isEmpty());
    }
}

TEST_F(AbandonedWork, AMoveIsPutBackUnlessItsRecordWasStored)
{
    const QString moved = home.filePath(u"ParvelData/Moved"_s);
    for (const bool recorded : {false, true}) {
        SCOPED_TRACE(recorded ? "recorded" : "not recorded");
        QDir(home.filePath(u"ParvelData"_s)).removeRecursively();
        // Half the data moved when the run was killed.
        writeFile(profile + u"/a.txt"_s, "a");
        writeFile(moved + u"/b/b.txt"_s, "b");
        CloneInstance stored = clone;
        if (recorded)
            stored.profileDirectoryPath = moved;
        store.saveClones({stored});
        claimOfEndedRun(moved, {{u"movedFrom"_s, profile}, {u"cloneID"_s, Json::formatUuid(clone.id)}});

        EXPECT_EQ(WorkInProgress::removeAbandoned(store), QStringList());
        if (recorded) {
            EXPECT_EQ(readFile(moved + u"/b/b.txt"_s), "b");
            EXPECT_EQ(readFile(profile + u"/a.txt"_s), "a");
        } else {
            EXPECT_EQ(readFile(profile + u"/a.txt"_s), "a");
            EXPECT_EQ(readFile(profile + u"/b/b.txt"_s), "b");
            EXPECT_FALSE(QFileInfo::exists(moved));
        }
        EXPECT_TRUE(QDir(WorkInProgress::claimsFolder()).isEmpty());
    }
}

// A claim is written with the keys and forms every earlier run reads: the cloneID, the folder
// moved from and the empty-folder mark only when there is one.
TEST_F(AbandonedWork, AClaimIsWrittenInTheFormEarlierRunsRead)
{
    const QUuid id = QUuid::fromString(u"{0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F0}"_s);
    const qint32 pid = Platform::currentProcessID();
    const QString started = QString::number(Platform::processStartTime(pid)->toMSecsSinceEpoch());
    const QString own = uR"("pid":%1,"processStartedAt":%2})"_s.arg(pid).arg(started);
    const QString moved = home.filePath(u"Old/Work"_s);
    struct Case {
        const char *name;
        std::function<void()> claim;
        QString bytes;
    };
    const Case cases[] = {
        {"plain", [&] { WorkInProgress::claim(profile); }, uR"({"path":")"_s + profile + u"\","_s + own},
        {"empty folder", [&] { WorkInProgress::claimEmptyFolder(profile, id); },
         uR"({"cloneID":"0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F0","emptyFolderOnly":true,"path":")"_s + profile + u"\","_s +
             own},
        {"move", [&] { WorkInProgress::claimMove(moved, profile, id); },
         uR"({"cloneID":"0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F0","movedFrom":")"_s + moved + uR"(","path":")"_s + profile +
             u"\","_s + own},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        test.claim();
        const QStringList files = QDir(WorkInProgress::claimsFolder()).entryList({u"*.claim"_s}, QDir::Files);
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(readFile(WorkInProgress::claimsFolder() + u'/' + files.first()).toStdString(),
                  test.bytes.toUtf8().toStdString());
        EXPECT_TRUE(WorkInProgress::isClaimedByLiveRun(profile));
        WorkInProgress::release(profile);
    }
}

// A search for a few paths looks closely only at texts that can name them: every way a record
// may spell a path still counts (tilde, dots, escapes, something inside), and a neighbour whose
// name merely holds the path's does not.
TEST_F(AbandonedWork, APathIsNamedHoweverARecordSpellsIt)
{
    const QString owner = Platform::standardizedPath(home.filePath(u"ParvelData/Wörk — 1a2b"_s));
    const QString menuFolder = Platform::standardizedPath(QFileInfo(Platform::ApplicationRegistry::entryPath(u"/x.app"_s)).path());
    const QByteArray spelled = owner.toUtf8();
    const QByteArray home = Platform::standardizedPath(this->home.path()).toUtf8();
    const struct {
        QByteArray text;
        QStringList named;
    } cases[] = {
        {spelled, {owner}},
        {spelled + "/Default/Cache", {owner}},
        {spelled + "/", {owner}},
        {"~/ParvelData/W\\u00f6rk \\u2014 1a2b", {owner}},
        {home + "/ParvelData/other/../W\\u00f6rk \\u2014 1a2b/./x", {owner}},
        {QByteArray(spelled).replace("/", "\\/"), {owner}},
        {home + "//ParvelData///Wörk — 1a2b", {owner}},
        {spelled + "-old", {}},
        {spelled + "/..", {}},
        {home + "/ParvelData", {}},
        {"ParvelData/Wörk — 1a2b", {}},
        // A shortcut's menu entry lies in the menu's folder, named by no text but the shortcut's.
        {home + "/Applications/Work.app", {menuFolder}},
        {home + "/Applications/Work.app/", {menuFolder}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QDir(store.rootDirectory()).removeRecursively();
        writeStore("[]");
        writeStore("[{\"profileDirectoryPath\": \"" + c.text + "\"}]", u"clones.json.set-aside-20260101T000000Z"_s);
        EXPECT_EQ(WorkInProgress::pathsNamedByStoreFiles(store, {owner, menuFolder}), c.named);
    }
}

// A long store is read in parts side by side: a record in any part names its path, and one
// that does not read in any part has the whole file searched as bytes, as a short one is.
TEST_F(AbandonedWork, EveryPartOfALongStoreCounts)
{
    const QString owner = Platform::standardizedPath(home.filePath(u"ParvelData/kept"_s));
    const QString other = Platform::standardizedPath(home.filePath(u"ParvelData/other"_s));
    const auto records = [&](qsizetype count, qsizetype special, const QByteArray &record) {
        QByteArray bytes = "[";
        for (qsizetype i = 0; i < count; ++i) {
            bytes += i ? ",\n" : "\n";
            bytes += i == special ? record
                                  : "{\"name\": \"c" + QByteArray::number(i) + "\", \"profileDirectoryPath\": \"" +
                                        home.filePath(u"ParvelData/c%1"_s.arg(i)).toUtf8() + "\"}";
        }
        return bytes + "\n]";
    };
    const struct {
        const char *name;
        qsizetype special;
        QByteArray record;
        QStringList named;
    } cases[] = {
        {"named in the first part", 10, "{\"profileDirectoryPath\": \"" + owner.toUtf8() + "/Cache\"}", {owner}},
        {"named in the last part", 4990, "{\"profileDirectoryPath\": \"" + owner.toUtf8() + "\"}", {owner}},
        {"only in a note", 4990, "{\"notes\": \"see " + owner.toUtf8() + "\"}", {}},
        // The note then counts, as its bytes are searched.
        {"a record that does not read", 3600, "{\"notes\": \"see " + owner.toUtf8() + "\", \"x\": tru}", {owner}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeStore(records(5000, c.special, c.record));
        EXPECT_EQ(WorkInProgress::pathsNamedByStoreFiles(store, {owner, other}), c.named);
    }
}
