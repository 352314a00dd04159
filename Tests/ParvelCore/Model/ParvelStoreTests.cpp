#include "../ModelTesting.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "Support/FileTesting.h"
#include "Support/Programs.h"
#include "Support/TempHome.h"
#include "Support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using FileTesting::readFile;
using FileTesting::writeFile;
using namespace Qt::StringLiterals;

namespace {

CloneInstance named(const QString &name, const char *id = nullptr)
{
    CloneInstance c;
    c.name = name;
    if (id)
        c.id = QUuid(QString::fromLatin1(id));
    c.createdAt = *Json::parseDate(u"2025-03-14T09:26:53Z"_s);
    return c;
}

QStringList corruptCopies(const QString &folder)
{
    return QDir(folder).entryList({u"*.corrupt-*"_s}, QDir::Files, QDir::Name);
}

// Processes that each add clones "Writer<w> <n>" to the store, one update apiece, all at once.
void appendAtOnce(const QString &root, int writers, int times)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int w = 0; w < writers; ++w) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(TestPrograms::path(u"store-writer"_s),
                                {u"--append"_s, root, u"Writer%1"_s.arg(w), QString::number(times)});
    }
    for (const auto &process : processes) {
        ASSERT_TRUE(process->waitForFinished(60000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }
}

class ParvelStoreTest : public ::testing::Test {
protected:
    TempHome home;
    QString root = home.dataHome() + u"/Parvel"_s;
};

} // namespace

TEST_F(ParvelStoreTest, EmptyRootLoadsDefaultsAndCreatesNothing)
{
    const ParvelStore store(root);
    EXPECT_TRUE(store.loadClones().isEmpty());
    EXPECT_TRUE(store.loadGroups().isEmpty());
    EXPECT_EQ(store.loadSettings(), ParvelSettings());
    EXPECT_EQ(store.loadSettings().defaultOutputDirectoryPath, home.path() + u"/Applications/Parvel Apps"_s);
    EXPECT_FALSE(store.findClone(u"x"_s));
    EXPECT_EQ(store.profilesDirectory(), home.path() + u"/ParvelData"_s);
    EXPECT_FALSE(QFileInfo::exists(root));
}

// A stored record keeps a bad variable name it already has (the launch skips it, the doctor
// names it); a change never brings a new one in, and then nothing of the change is saved.
TEST_F(ParvelStoreTest, ABadVariableNameIsKeptWhereStoredAndNeverAdded)
{
    ParvelStore store(root);
    CloneInstance old = named(u"Old"_s);
    old.environmentVariables = {{QUuid::createUuid(), u"X\nLD_PRELOAD"_s, u"/x.so"_s}};
    QDir().mkpath(root);
    writeFile(root + u"/clones.json"_s, Json::encodePretty(QJsonArray{old.toJson()}));
    store.updateClones([](QList<CloneInstance> &clones) { clones.first().name = u"Renamed"_s; }, VantoLanguage::en);
    ASSERT_EQ(store.loadClones().size(), 1);
    EXPECT_EQ(store.loadClones().first().environmentVariables, old.environmentVariables);

    for (const QString &name : {u"NODE_OPTIONS=--import"_s, u"A B"_s}) {
        try {
            store.updateClones([&name](QList<CloneInstance> &clones) {
                clones.first().name = u"Changed"_s;
                clones.first().environmentVariables.append({QUuid::createUuid(), name, u"1"_s});
            }, VantoLanguage::en);
            ADD_FAILURE() << "saved " << name.toStdString();
        } catch (const ParvelStoreError &error) {
            EXPECT_EQ(error.message(), u"Changed: Not a variable name: "_s + name +
                                           u". Names are letters, digits and _, not beginning with a digit."_s);
        }
    }
    EXPECT_EQ(store.loadClones().first().name, u"Renamed"_s);
}

TEST_F(ParvelStoreTest, LocationsFollowTheRootAndOverrides)
{
    const ParvelStore standard(ParvelPaths::appSupportRoot());
    EXPECT_EQ(standard.thumbnailsDirectory(), ParvelPaths::thumbnailsRoot());
    EXPECT_EQ(standard.runtimeDirectory(), ParvelPaths::runtimeRoot());
    const ParvelStore custom(home.filePath(u"other"_s), u"/profiles"_s, u"/run"_s);
    EXPECT_EQ(custom.thumbnailsDirectory(), home.filePath(u"other/Thumbnails"_s));
    EXPECT_EQ(custom.profilesDirectory(), u"/profiles"_s);
    EXPECT_EQ(custom.runtimeDirectory(), u"/run"_s);
    EXPECT_EQ(custom.profilesDirectoryOverride(), u"/profiles"_s);
}

TEST_F(ParvelStoreTest, SavesAndLoadsEveryFile)
{
    ParvelStore store(root);
    const QList<CloneInstance> clones{named(u"Work"_s), named(u"Home"_s)};
    store.saveClones(clones);
    EXPECT_EQ(store.loadClones(), clones);
    EXPECT_EQ(readFile(root + u"/clones.json"_s), Json::encodePretty(QJsonArray{clones[0].toJson(), clones[1].toJson()}));

    CloneWorkspaceGroup group;
    group.cloneIDs = {clones[0].id};
    group.createdAt = *Json::parseDate(u"2024-05-01T08:30:00Z"_s);
    store.saveGroups({group});
    EXPECT_EQ(store.loadGroups(), QList<CloneWorkspaceGroup>{group});

    ParvelSettings settings;
    settings.defaultProfilesDirectoryPath = home.filePath(u"Elsewhere"_s);
    settings.defaultAddToDock = false;
    store.saveSettings(settings);
    EXPECT_EQ(store.loadSettings(), settings);
    EXPECT_EQ(store.profilesDirectory(), home.filePath(u"Elsewhere"_s));

    store.saveClones({});
    EXPECT_EQ(readFile(root + u"/clones.json"_s), QByteArray("[]"));
    EXPECT_TRUE(store.loadClones().isEmpty());
    EXPECT_TRUE(corruptCopies(root).isEmpty());
}

TEST_F(ParvelStoreTest, FilesArePrettySortedAndWholeSeconds)
{
    ParvelStore store(root);
    CloneInstance clone = named(u"A"_s);
    clone.createdAt = QDateTime::currentDateTimeUtc(); // carries milliseconds
    store.saveClones({clone});
    const QByteArray bytes = readFile(root + u"/clones.json"_s);
    EXPECT_TRUE(bytes.startsWith("[\n  {\n    \"appearance\" : \"followSystem\",\n"));
    const QList<CloneInstance> loaded = store.loadClones();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0].createdAt.toSecsSinceEpoch(), clone.createdAt.toSecsSinceEpoch());
    EXPECT_EQ(loaded[0].createdAt.time().msec(), 0);
}

TEST_F(ParvelStoreTest, UndecodableFilesLoadAsEmptyAndAreKeptAsideBeforeASave)
{
    const ParvelStore reader(root);
    ParvelStore store(root);
    const struct {
        QString file;
        QByteArray content;
    } cases[] = {
        {u"clones.json"_s, "{}"},
        {u"clones.json"_s, "[{\"name\": \"trunc"},
        {u"groups.json"_s, R"([{"launchDelayMilliseconds": 500)"},
        {u"settings.json"_s, R"({"defaultAddToDock": "no"})"},
        {u"settings.json"_s, ""},
    };
    for (const auto &c : cases) {
        const QString path = root + u'/' + c.file;
        writeFile(path, c.content);
        EXPECT_TRUE(reader.loadClones().isEmpty() || c.file != u"clones.json"_s);
        EXPECT_TRUE(reader.loadGroups().isEmpty() || c.file != u"groups.json"_s);
        EXPECT_EQ(reader.loadSettings(), ParvelSettings());
        // Loading leaves the file alone.
        EXPECT_EQ(readFile(path), c.content);
        EXPECT_TRUE(corruptCopies(root).isEmpty());

        if (c.file == u"clones.json"_s)
            store.saveClones({named(u"New"_s)});
        else if (c.file == u"groups.json"_s)
            store.saveGroups({});
        else
            store.saveSettings(ParvelSettings());
        const QStringList copies = corruptCopies(root);
        ASSERT_EQ(copies.size(), 1) << c.content.toStdString();
        EXPECT_TRUE(copies[0].startsWith(c.file + u".corrupt-"_s));
        EXPECT_EQ(readFile(root + u'/' + copies[0]), c.content);
        QFile::remove(root + u'/' + copies[0]);
    }
    EXPECT_EQ(store.loadClones().size(), 1);
    // A file that decodes is simply replaced.
    store.saveClones({});
    EXPECT_TRUE(corruptCopies(root).isEmpty());
}

TEST_F(ParvelStoreTest, SaveIntoAFileThrowsAndWritesNothing)
{
    writeFile(root, "occupied");
    ParvelStore store(root);
    EXPECT_THROW(store.saveClones({named(u"A"_s)}), ParvelStoreError);
    EXPECT_THROW(store.saveSettings(ParvelSettings()), ParvelStoreError);
    EXPECT_EQ(readFile(root), QByteArray("occupied"));
    EXPECT_TRUE(store.loadClones().isEmpty());
}

TEST_F(ParvelStoreTest, FailedWriteKeepsThePreviousFile)
{
    ParvelStore store(root);
    store.saveClones({named(u"Kept"_s)});
    const QByteArray before = readFile(root + u"/clones.json"_s);
    QList<CloneInstance> big;
    for (int i = 0; i < 200; ++i)
        big.append(named(u"Lost %1"_s.arg(i)));
    {
        // A file-size limit makes the write fail, for root as well.
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 64 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        EXPECT_THROW(store.saveClones(big), ParvelStoreError);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    EXPECT_EQ(readFile(root + u"/clones.json"_s), before);
    EXPECT_EQ(store.loadClones().first().name, u"Kept"_s);
}

TEST_F(ParvelStoreTest, ProtectedProfilesFolderIsRepairedOnLoad)
{
    ParvelStore store(root);
    QJsonObject json = ParvelSettings().toJson();
    json.insert(u"defaultProfilesDirectoryPath"_s, u"~/.local/share/Parvel/Profiles/"_s);
    writeFile(root + u"/settings.json"_s, Json::encodePretty(json));
    EXPECT_EQ(store.loadSettings().defaultProfilesDirectoryPath, home.path() + u"/ParvelData"_s);
    EXPECT_EQ(store.profilesDirectory(), home.path() + u"/ParvelData"_s);
    store.saveSettings(store.loadSettings());
    EXPECT_TRUE(corruptCopies(root).isEmpty());
    EXPECT_EQ(Json::parse(readFile(root + u"/settings.json"_s)).toObject().value(u"defaultProfilesDirectoryPath"),
              QJsonValue(home.path() + u"/ParvelData"_s));
}

TEST_F(ParvelStoreTest, FindClone)
{
    ParvelStore store(root);
    const QList<CloneInstance> clones{
        named(u"Workshop"_s, "11111111-aaaa-4000-8000-000000000001"),
        named(u"Work"_s, "22222222-bbbb-4000-8000-000000000002"),
        named(u"abc12345 notes"_s, "33333333-cccc-4000-8000-000000000003"),
        named(u"Target"_s, "ABC12345-dddd-4000-8000-000000000004"),
        named(u"22222222-BBBB-4000-8000-000000000002"_s, "44444444-eeee-4000-8000-000000000005"),
    };
    store.saveClones(clones);
    struct Case {
        QString query;
        std::optional<QString> found;
    };
    const Case cases[] = {
        {u"work"_s, u"Work"_s},          // exact name before containment, though Workshop comes first
        {u"  WORK \n"_s, u"Work"_s},
        {u"SHOP"_s, u"Workshop"_s},
        {u"33333333"_s, u"abc12345 notes"_s},
        {u"ABC12345"_s, u"abc12345 notes"_s}, // a name before it contains the query
        {u"abc12345-d"_s, u"Target"_s},
        // An exact identifier wins over a clone named after it.
        {u"22222222-bbbb-4000-8000-000000000002"_s, u"Work"_s},
        {u"99999999-0000-4000-8000-000000000000"_s, std::nullopt},
        {u"nothing"_s, std::nullopt},
        {QString(), std::nullopt},
        {u" \t\n"_s, std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<CloneInstance> found = store.findClone(c.query);
        EXPECT_EQ(found.has_value(), c.found.has_value()) << c.query.toStdString();
        if (found && c.found) {
            EXPECT_EQ(found->name, *c.found) << c.query.toStdString();
        }
    }
}

// A lookup reads the clones' own fields and only its match whole: the match has every field,
// and one whose options do not decode is passed over as a full read leaves it out.
// The match is read whole; one whose own fields do not decode is passed over, as a full read
// leaves it out, and one whose options do not all decode is found with those at their
// defaults, which the notes name.
TEST_F(ParvelStoreTest, FindCloneReadsItsMatchWholeAndPassesOverOneThatDoesNotDecode)
{
    QJsonObject broken = named(u"Mail"_s, "11111111-aaaa-4000-8000-000000000001").toJson();
    broken.insert(u"launchCount"_s, u"many"_s);
    CloneInstance good = named(u"Mail"_s, "22222222-bbbb-4000-8000-000000000002");
    good.customArguments = {u"--profile"_s, u"work"_s};
    good.iconStyle.badgeText = u"W"_s;
    CloneInstance docked = named(u"Docked"_s, "33333333-cccc-4000-8000-000000000003");
    docked.customArguments = {u"--kept"_s};
    QJsonObject dockedRecord = docked.toJson();
    dockedRecord.insert(u"dockEffects"_s, 5);
    writeFile(root + u"/clones.json"_s, Json::encodePretty(QJsonArray{broken, good.toJson(), dockedRecord}));
    ParvelStore store(root);
    QStringList notes;
    EXPECT_EQ(store.findClone(u"mail"_s, &notes), good);
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_EQ(store.findClone(u"22222222-BBBB-4000-8000-000000000002"_s), good);
    EXPECT_FALSE(store.findClone(u"11111111-aaaa-4000-8000-000000000001"_s));
    EXPECT_EQ(store.findClone(u"docked"_s, &notes), docked);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains(u"\"Docked\""_s) && notes[0].contains(u"dockEffects"_s)) << notes[0].toStdString();
    EXPECT_EQ(store.loadClones(), (QList<CloneInstance>{good, docked}));
}

TEST_F(ParvelStoreTest, TwoStoresSeeEachOthersSaves)
{
    ParvelStore first(root), second(root);
    first.saveClones({named(u"One"_s)});
    EXPECT_EQ(second.loadClones().first().name, u"One"_s);
    second.saveClones({named(u"Two"_s)});
    EXPECT_EQ(first.loadClones().first().name, u"Two"_s);
}

TEST_F(ParvelStoreTest, ConcurrentCallsOnOneStoreStayWhole)
{
    ParvelStore store(root);
    QList<CloneInstance> clones;
    for (int i = 0; i < 50; ++i)
        clones.append(named(u"Clone %1"_s.arg(i)));
    store.saveClones(clones);
    std::atomic<int> badLoads = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                if (t % 2 == 0)
                    store.saveClones(clones);
                else if (store.loadClones().size() != clones.size())
                    ++badLoads;
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(badLoads, 0);
    EXPECT_TRUE(corruptCopies(root).isEmpty());
}

TEST_F(ParvelStoreTest, ProcessesThatUpdateAtOnceLoseNoChange)
{
    constexpr int writers = 6;
    constexpr int times = 15;
    appendAtOnce(root, writers, times);
    QStringList names;
    for (const CloneInstance &clone : ParvelStore(root).loadClones())
        names.append(clone.name);
    EXPECT_EQ(names.size(), writers * times);
    for (int w = 0; w < writers; ++w)
        for (int i = 0; i < times; ++i)
            EXPECT_TRUE(names.contains(u"Writer%1 %2"_s.arg(w).arg(i))) << w << " " << i;
}

TEST_F(ParvelStoreTest, AnUpdateChangesWhatIsStoredNowAndAFailedChangeSavesNothing)
{
    ParvelStore first(root), second(root);
    first.saveClones({named(u"One"_s)});
    const QList<CloneInstance> seenByFirst = first.loadClones();
    second.updateClones([](QList<CloneInstance> &clones) { clones.append(named(u"Two"_s)); }, VantoLanguage::en);
    const QList<CloneInstance> saved =
        first.updateClones([](QList<CloneInstance> &clones) { clones.append(named(u"Three"_s)); }, VantoLanguage::en);
    EXPECT_EQ(saved.size(), 3);
    EXPECT_EQ(first.loadClones(), saved);
    EXPECT_EQ(seenByFirst.size(), 1);

    const QByteArray before = readFile(root + u"/clones.json"_s);
    EXPECT_THROW(first.updateClones([](QList<CloneInstance> &clones) {
        clones.clear();
        throw std::runtime_error("changed my mind");
    }, VantoLanguage::en),
                 std::runtime_error);
    EXPECT_EQ(readFile(root + u"/clones.json"_s), before);
    const ParvelSettings settings = first.updateSettings([](ParvelSettings &s) { s.defaultAddToDock = false; });
    EXPECT_EQ(second.loadSettings(), settings);
}

TEST_F(ParvelStoreTest, StoreFilesAreTheUsersAloneAndANewFolderToo)
{
    const mode_t savedMask = ::umask(0);
    ParvelStore store(root);
    store.saveClones({named(u"A"_s)});
    store.saveGroups({});
    store.saveSettings(ParvelSettings());
    const QString other = home.filePath(u"existing"_s);
    FileTesting::makeFolder(other);
    ::chmod(QFile::encodeName(other).constData(), 0755);
    ParvelStore(other).saveClones({});
    ::umask(savedMask);

    EXPECT_EQ(FileTesting::modeOf(root), 0700u);
    for (const char *file : {"clones.json", "groups.json", "settings.json", "clones.json.lock"})
        EXPECT_EQ(FileTesting::modeOf(root + u'/' + QLatin1String(file)), 0600u) << file;
    EXPECT_EQ(FileTesting::modeOf(other), 0755u);
    EXPECT_EQ(FileTesting::modeOf(other + u"/clones.json"_s), 0600u);
}

// A pipe, a device, a folder or a huge file in a store file's place: never read (no hang, no
// exhausted memory), never replaced, and the error names the file.
TEST_F(ParvelStoreTest, WhatIsNoSmallRegularFileIsNeitherReadNorReplaced)
{
    const QString path = root + u"/clones.json"_s;
    const auto pipe = [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); };
    const auto device = [&] { FileTesting::makeLink(u"/dev/zero"_s, path); };
    const auto folder = [&] { FileTesting::makeFolder(path); };
    const auto huge = [&] {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(257 * 1024 * 1024)); // sparse: quick to make
    };
    const std::function<void()> makers[] = {pipe, device, folder, huge};
    for (const auto &make : makers) {
        FileTesting::makeFolder(root);
        make();
        const struct stat before = [&] {
            struct stat info {};
            ::lstat(QFile::encodeName(path).constData(), &info);
            return info;
        }();
        ParvelStore store(root);
        try {
            store.loadClones();
            ADD_FAILURE() << "loaded";
        } catch (const ParvelStoreError &error) {
            EXPECT_TRUE(error.message().contains(path)) << error.what();
        }
        EXPECT_THROW(store.saveClones({named(u"New"_s)}), ParvelStoreError);
        EXPECT_THROW(store.findClone(u"New"_s), ParvelStoreError);
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_TRUE(corruptCopies(root).isEmpty());
        QDir(root).removeRecursively();
    }
}

TEST_F(ParvelStoreTest, ALockFileThatIsALinkAFolderOrAnotherUsersStopsTheSave)
{
    const QString lock = root + u"/clones.json.lock"_s;
    const QString elsewhere = home.filePath(u"elsewhere"_s);
    std::vector<std::function<void()>> makers{
        [&] { FileTesting::makeLink(elsewhere, lock); },
        [&] { FileTesting::makeFolder(lock); },
    };
    if (::geteuid() == 0)
        makers.push_back([&] {
            FileTesting::writeFile(lock);
            ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), 65534, 65534), 0);
        });
    for (const auto &make : makers) {
        ParvelStore store(root);
        store.saveClones({named(u"Kept"_s)});
        QFile::remove(lock);
        make();
        const QByteArray before = readFile(root + u"/clones.json"_s);
        try {
            store.saveClones({named(u"Lost"_s)});
            ADD_FAILURE() << "saved";
        } catch (const ParvelStoreError &error) {
            EXPECT_TRUE(error.message().contains(lock)) << error.what();
        }
        EXPECT_EQ(readFile(root + u"/clones.json"_s), before);
        EXPECT_FALSE(QFileInfo::exists(elsewhere));
        QDir(root).removeRecursively();
    }
}

// A store file this process may not read loads as empty, but an update never replaces it:
// it would lose every record in it.
TEST_F(ParvelStoreTest, AFileThatCannotBeReadIsNeverReplaced)
{
    ParvelStore(root).saveClones({named(u"Precious"_s)});
    const QString path = root + u"/clones.json"_s;
    const QByteArray before = readFile(path);
    Unprivileged::handOver(home.path());
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    const int status = Unprivileged::run([&] {
        ParvelStore store(root);
        if (!store.loadClones().isEmpty())
            return 1;
        try {
            store.updateClones([](QList<CloneInstance> &clones) { clones.append(named(u"New"_s)); }, VantoLanguage::en);
            return 2;
        } catch (const ParvelStoreError &) {
            return 0;
        }
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(path), before);
}

namespace {

QStringList setAsideCopies(const QString &folder)
{
    return QDir(folder).entryList({u"clones.json.set-aside-*"_s}, QDir::Files, QDir::Name);
}

// Five clones as the programs write them, with the record at `bad` replaced.
QByteArray fiveClonesWith(qsizetype bad, const QJsonObject &replacement, QList<QByteArray> *records = nullptr)
{
    QByteArray file = "[";
    for (qsizetype i = 0; i < 5; ++i) {
        CloneInstance clone = named(u"Clone %1"_s.arg(i));
        clone.id = QUuid(u"00000000-0000-4000-8000-00000000000%1"_s.arg(i));
        clone.profileDirectoryPath = u"/profiles/clone-%1"_s.arg(i);
        const QByteArray record = Json::encodePretty(i == bad ? replacement : clone.toJson(), 1);
        if (records)
            records->append(record);
        file += (i == 0 ? "\n  " : ",\n  ") + record;
    }
    return file + "\n]";
}

QJsonObject cloneRecord(int index, const QJsonObject &changes)
{
    CloneInstance clone = named(u"Clone %1"_s.arg(index));
    clone.id = QUuid(u"00000000-0000-4000-8000-00000000000%1"_s.arg(index));
    clone.profileDirectoryPath = u"/profiles/clone-%1"_s.arg(index);
    QJsonObject object = clone.toJson();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

} // namespace

// One record that does not decode costs only itself: the others load, the file stays as it
// is until a save, which keeps the record's bytes in a side file before it writes the others
// back, byte for byte.
TEST_F(ParvelStoreTest, ARecordThatDoesNotDecodeIsSetAsideAndTheOthersKept)
{
    const struct {
        QJsonObject record;
        const char *problem;
    } cases[] = {
        {cloneRecord(2, {{u"launchCount"_s, u"many"_s}}), "launchCount"},
        {cloneRecord(2, {{u"createdAt"_s, u"2025-03-14T09:26:53.120Z"_s}}), "createdAt"},
        {cloneRecord(2, {{u"id"_s, u"not an id"_s}}), "id"},
    };
    const QString path = root + u"/clones.json"_s;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.problem);
        QDir(root).removeRecursively();
        QList<QByteArray> records;
        const QByteArray original = fiveClonesWith(2, c.record, &records);
        writeFile(path, original);
        ParvelStore store(root);

        const StoreRead<CloneInstance> read = store.readClones();
        ASSERT_EQ(read.items.size(), 4);
        EXPECT_EQ(read.items[2].name, u"Clone 3"_s);
        ASSERT_EQ(read.report.recordProblems.size(), 1);
        EXPECT_TRUE(read.report.recordProblems[0].contains(QLatin1String(c.problem)))
            << read.report.recordProblems[0].toStdString();
        EXPECT_TRUE(read.report.recordProblems[0].contains(u"Clone 2"_s));
        EXPECT_EQ(readFile(path), original);
        EXPECT_TRUE(setAsideCopies(root).isEmpty());

        const QList<CloneInstance> saved =
            store.updateClones([](QList<CloneInstance> &clones) { clones.append(named(u"New"_s)); }, VantoLanguage::en);
        EXPECT_EQ(saved.size(), 5);
        const QStringList aside = setAsideCopies(root);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readFile(root + u'/' + aside[0]), "[\n  " + records[2] + "\n]\n");
        const QByteArray rewritten = readFile(path);
        EXPECT_FALSE(rewritten.contains(records[2]));
        for (qsizetype i : {0, 1, 3, 4})
            EXPECT_TRUE(rewritten.contains(records[i])) << i;

        const StoreRead<CloneInstance> after = store.readClones();
        EXPECT_EQ(after.items, saved);
        EXPECT_TRUE(after.report.recordProblems.isEmpty());
        EXPECT_EQ(after.report.keptFiles, QStringList{root + u'/' + aside[0]});
        // A later save has nothing more to set aside.
        store.updateClones([](QList<CloneInstance> &clones) { clones.removeLast(); }, VantoLanguage::en);
        EXPECT_EQ(setAsideCopies(root).size(), 1);
        EXPECT_EQ(store.loadClones().size(), 4);
    }
}

// A long list is decoded in parts side by side: what it gives comes together in the file's
// order, the records left out and the repeated id included, and the list command's read agrees.
TEST_F(ParvelStoreTest, ALongListReadsInTheFilesOrder)
{
    constexpr qsizetype count = 4'500;
    const QList<qsizetype> bad{10, 1'500, 3'999, 4'400};
    constexpr qsizetype repeating = 3'000;
    QByteArray file = "[";
    QList<QByteArray> badRecords;
    for (qsizetype i = 0; i < count; ++i) {
        CloneInstance clone = named(u"Clone %1"_s.arg(i));
        clone.id = QUuid(u"00000000-0000-4000-8000-%1"_s.arg(i == repeating ? 5 : i, 12, 10, QChar(u'0')));
        QJsonObject object = clone.toJson();
        if (bad.contains(i))
            object.insert(u"launchCount"_s, u"many"_s);
        const QByteArray record = Json::encodePretty(object, 1);
        if (bad.contains(i))
            badRecords.append(record);
        file += (i == 0 ? "\n  " : ",\n  ") + record;
    }
    writeFile(root + u"/clones.json"_s, file + "\n]");
    ParvelStore store(root);

    const StoreRead<CloneInstance> read = store.readClones();
    QStringList expected;
    for (qsizetype i = 0; i < count; ++i)
        if (!bad.contains(i))
            expected.append(u"Clone %1"_s.arg(i));
    QStringList names;
    for (const CloneInstance &clone : read.items)
        names.append(clone.name);
    EXPECT_EQ(names, expected);
    ASSERT_EQ(read.report.recordProblems.size(), bad.size());
    for (qsizetype k = 0; k < bad.size(); ++k)
        EXPECT_TRUE(read.report.recordProblems[k].contains(u"\"Clone %1\""_s.arg(bad[k]))) << read.report.recordProblems[k].toStdString();
    ASSERT_EQ(read.report.renamedRecords.size(), 1);
    EXPECT_TRUE(read.report.renamedRecords[0].contains(u"Clone %1"_s.arg(repeating)));

    const StoreRead<CloneInstance> listed = store.readCloneList();
    ASSERT_EQ(listed.items.size(), read.items.size());
    for (qsizetype i = 0; i < read.items.size(); ++i)
        ASSERT_EQ(std::pair(listed.items[i].id, listed.items[i].name), std::pair(read.items[i].id, read.items[i].name)) << i;
    EXPECT_EQ(listed.report.recordProblems, read.report.recordProblems);

    store.updateClones([](QList<CloneInstance> &clones) { clones.removeFirst(); }, VantoLanguage::en);
    const QStringList aside = setAsideCopies(root);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(root + u'/' + aside[0]), "[\n  " + badRecords.join(",\n  ") + "\n]\n");
    EXPECT_EQ(store.loadClones().size(), expected.size() - 1);
}

// A list of some clones decodes only the records asked for, and gives them as the whole list
// does; where an id repeats or is missing, whose renamed id comes from every record, it gives all.
TEST_F(ParvelStoreTest, AListOfSomeClonesGivesThemAsTheWholeListDoes)
{
    const QString path = root + u"/clones.json"_s;
    const auto ids = [](const QList<CloneInstance> &clones) {
        QList<QUuid> list;
        for (const CloneInstance &clone : clones)
            list.append(clone.id);
        return list;
    };
    const auto third = QUuid(u"00000000-0000-4000-8000-000000000003"_s);
    const struct {
        const char *name;
        QByteArray file;
        qsizetype given;
    } cases[] = {
        {"plain", fiveClonesWith(-1, {}), 2},
        // A record asked about whose fields do not decode is said, as the whole list says it.
        {"one that does not decode", fiveClonesWith(3, cloneRecord(3, {{u"name"_s, 7}})), 1},
        {"a repeated id", fiveClonesWith(4, cloneRecord(1, {})), 5},
        {"a missing id", fiveClonesWith(4, cloneRecord(4, {{u"id"_s, QJsonValue()}})), 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.file);
        ParvelStore store(root);
        const StoreRead<CloneInstance> whole = store.readCloneList();
        qsizetype asked = 0;
        const StoreRead<CloneInstance> some = store.readCloneList([&](const Json::Reader &record) {
            ++asked;
            const QUuid id = CloneInstance::fromJsonIdentity(record).id;
            return id == QUuid(u"00000000-0000-4000-8000-000000000001"_s) || id == third;
        });
        EXPECT_EQ(asked, 5);
        ASSERT_EQ(some.items.size(), c.given);
        QList<QUuid> expected;
        for (const CloneInstance &clone : whole.items)
            if (c.given == whole.items.size() || clone.id == QUuid(u"00000000-0000-4000-8000-000000000001"_s) || clone.id == third)
                expected.append(clone.id);
        EXPECT_EQ(ids(some.items), expected);
        for (const CloneInstance &clone : some.items)
            EXPECT_EQ(clone, *std::find_if(whole.items.cbegin(), whole.items.cend(), [&](const CloneInstance &w) { return w.id == clone.id; }));
        EXPECT_EQ(some.report.recordProblems, whole.report.recordProblems);
    }
}

// Thousands of clones of one application repeat its name, path and options: each part of the
// list the studio reads (and keeps) holds such a text once, and a record changed later changes
// only itself. A read of the list alone lives for one command and shares nothing.
TEST_F(ParvelStoreTest, TextsRepeatedAcrossALongListAreHeldOnce)
{
    constexpr qsizetype count = 4'000;
    QList<CloneInstance> clones;
    for (qsizetype i = 0; i < count; ++i) {
        CloneInstance clone = named(u"Clone %1"_s.arg(i));
        clone.sourceAppPath = u"/usr/share/applications/org.example.Browser.desktop"_s;
        clone.customArguments = {u"--window-size=1280,800"_s};
        clones.append(clone);
    }
    ParvelStore(root).saveClones(clones);

    StoreRead<CloneInstance> read = ParvelStore(root).readClones();
    ASSERT_EQ(read.items.size(), count);
    QSet<const QChar *> paths;
    QSet<const QChar *> names;
    QSet<const QChar *> arguments;
    for (const CloneInstance &clone : std::as_const(read.items)) {
        ASSERT_EQ(clone.sourceAppPath, clones.first().sourceAppPath);
        paths.insert(clone.sourceAppPath.constData());
        names.insert(clone.name.constData());
        arguments.insert(clone.customArguments.value(0).constData());
    }
    EXPECT_LE(paths.size(), 4);
    EXPECT_EQ(names.size(), count);
    EXPECT_LE(arguments.size(), 4);
    read.items[1].sourceAppPath.append(u'~');
    EXPECT_EQ(read.items.at(0).sourceAppPath, clones.first().sourceAppPath);
    EXPECT_EQ(read.items.at(2).sourceAppPath, clones.first().sourceAppPath);

    const StoreRead<CloneInstance> listed = ParvelStore(root).readCloneList();
    ASSERT_EQ(listed.items.size(), count);
    EXPECT_EQ(listed.items.at(count - 1).sourceAppPath, clones.first().sourceAppPath);
}

// Two records with one id would share a profile, and what is done to one would be done to
// both: the later one is read with an id of its own, the same at every read, which the next
// save stores, and a profile folder of its own.
TEST_F(ParvelStoreTest, ARepeatedIdIsReadAsANewOneThatTheNextSaveKeeps)
{
    const QString path = root + u"/clones.json"_s;
    writeFile(path, fiveClonesWith(3, cloneRecord(0, {{u"name"_s, u"Copy"_s}})));
    ParvelStore store(root);
    const StoreRead<CloneInstance> first = store.readClones();
    ASSERT_EQ(first.items.size(), 5);
    const CloneInstance &copy = first.items[3];
    EXPECT_EQ(copy.name, u"Copy"_s);
    QSet<QUuid> ids;
    for (const CloneInstance &clone : first.items)
        ids.insert(clone.id);
    EXPECT_EQ(ids.size(), 5);
    EXPECT_NE(copy.profileDirectoryPath, first.items[0].profileDirectoryPath);
    EXPECT_EQ(QFileInfo(copy.profileDirectoryPath).path(), u"/profiles"_s);
    ASSERT_EQ(first.report.renamedRecords.size(), 1);
    EXPECT_TRUE(first.report.renamedRecords[0].contains(Json::formatUuid(copy.id)));
    EXPECT_EQ(store.loadClones(), first.items);
    EXPECT_EQ(store.findClone(Json::formatUuid(copy.id))->name, u"Copy"_s);

    store.updateClones([](QList<CloneInstance> &clones) { clones.append(named(u"New"_s)); }, VantoLanguage::en);
    const StoreRead<CloneInstance> saved = store.readClones();
    ASSERT_EQ(saved.items.size(), 6);
    EXPECT_EQ(saved.items.mid(0, 5), first.items);
    EXPECT_TRUE(saved.report.isEmpty());
    EXPECT_TRUE(setAsideCopies(root).isEmpty());
}

// A save rewrites only what it changed: other records keep their bytes, and a changed one the
// keys this version does not know.
TEST_F(ParvelStoreTest, ASaveKeepsUnknownKeysAndUntouchedRecordsAsTheyWere)
{
    const QString path = root + u"/clones.json"_s;
    QJsonObject later = cloneRecord(1, {{u"addedLater"_s, QJsonObject{{u"x"_s, 1}}}, {u"webURL"_s, u"https://a.test"_s}});
    const QByteArray untouched = R"({"name":"Hand written","id":"00000000-0000-4000-8000-000000000009","futureKey":[1,2]})";
    writeFile(path, "[" + untouched + ",\n  " + Json::encodePretty(later, 1) + "]");
    ParvelStore store(root);
    store.updateClones([](QList<CloneInstance> &clones) {
        clones[1].name = u"Renamed"_s;
        clones[1].webURL.reset();
    }, VantoLanguage::en);
    const QByteArray rewritten = readFile(path);
    EXPECT_TRUE(rewritten.startsWith("[\n  " + untouched + ",\n  {")) << rewritten.toStdString();
    const QJsonArray list = Json::parse(rewritten).toArray();
    ASSERT_EQ(list.size(), 2);
    later.insert(u"name"_s, u"Renamed"_s);
    later.remove(u"webURL"_s);
    EXPECT_EQ(Json::encodeCompact(list[1]), Json::encodeCompact(later));

    // Groups that repeat an id are each written from what they hold, never over each other.
    const QString groups = root + u"/groups.json"_s;
    writeFile(groups, R"([{"id": "00000000-0000-4000-8000-000000000001", "name": "One", "extra": 1},
                          {"id": "00000000-0000-4000-8000-000000000001", "name": "Two"}])");
    store.updateGroups([](QList<CloneWorkspaceGroup> &list) { list[0].colorHex = u"#000000"_s; });
    const QList<CloneWorkspaceGroup> saved = store.loadGroups();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].name, u"One"_s);
    EXPECT_EQ(saved[0].colorHex, u"#000000"_s);
    EXPECT_EQ(saved[1].name, u"Two"_s);
}

// Processes adding clones at once to a store with a record that does not decode and a
// repeated id: every addition is kept, the bad record is set aside once, and the repeated
// id's record keeps the id the first read gave it.
TEST_F(ParvelStoreTest, ProcessesThatUpdateAPartlyBadStoreAtOnceLoseNothing)
{
    const QString path = root + u"/clones.json"_s;
    QList<QByteArray> records;
    QByteArray file = fiveClonesWith(1, cloneRecord(1, {{u"launchCount"_s, u"many"_s}}), &records);
    file.chop(2);
    file += ",\n  " + Json::encodePretty(cloneRecord(0, {{u"name"_s, u"Copy"_s}}), 1) + "\n]";
    writeFile(path, file);
    const QList<CloneInstance> before = ParvelStore(root).loadClones();
    ASSERT_EQ(before.size(), 5);

    constexpr int writers = 4;
    constexpr int times = 10;
    appendAtOnce(root, writers, times);
    const StoreRead<CloneInstance> after = ParvelStore(root).readClones();
    ASSERT_EQ(after.items.size(), 5 + writers * times);
    EXPECT_EQ(after.items.mid(0, 5), before);
    EXPECT_TRUE(after.report.recordProblems.isEmpty());
    EXPECT_TRUE(after.report.renamedRecords.isEmpty());
    const QStringList aside = setAsideCopies(root);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(root + u'/' + aside[0]), "[\n  " + records[1] + "\n]\n");
}

// A clone whose launch options or hot key do not all decode is read, listed and found like
// any other, with those options at their defaults; each read names it once, and its file keeps
// what it holds through saves that do not set the option again.
TEST_F(ParvelStoreTest, AnOptionThatDoesNotDecodeIsReadAtItsDefaultAndKept)
{
    const struct {
        const char *key;
        QJsonValue value;
    } cases[] = {
        {"dockEffects", 5},
        {"iconStyle", QJsonArray{1}},
        {"proxy", QJsonObject{{u"port"_s, u"many"_s}}},
        {"environmentVariables", u"PATH"_s},
        {"appearance", u"sepia"_s},
        {"globalHotkey", QJsonArray{}},
    };
    const QString path = root + u"/clones.json"_s;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        QDir(root).removeRecursively();
        const QString key = QLatin1String(c.key);
        writeFile(path, fiveClonesWith(2, cloneRecord(2, {{key, c.value}, {u"notes"_s, u"kept"_s}})));
        ParvelStore store(root);

        const StoreRead<CloneInstance> read = store.readClones();
        ASSERT_EQ(read.items.size(), 5);
        EXPECT_EQ(read.items[2].notes, u"kept"_s);
        EXPECT_EQ(read.items[2].launchOptions(), CloneLaunchOptions());
        EXPECT_TRUE(read.report.recordProblems.isEmpty());
        ASSERT_EQ(read.report.defaultedOptions.size(), 1);
        EXPECT_TRUE(read.report.defaultedOptions[0].contains(key)) << read.report.defaultedOptions[0].toStdString();
        EXPECT_EQ(read.report.messages(VantoLanguage::en).filter(u"Clone 2"_s).size(), 1);
        const StoreRead<CloneInstance> listed = store.readCloneList();
        ASSERT_EQ(listed.items.size(), 5);
        EXPECT_EQ(listed.items[2].id, read.items[2].id);

        store.updateClones([](QList<CloneInstance> &clones) { clones[2].name = u"Renamed"_s; }, VantoLanguage::en);
        const QJsonObject saved = Json::parse(readFile(path)).toArray().at(2).toObject();
        EXPECT_EQ(saved.value(u"name"_s).toString(), u"Renamed"_s);
        EXPECT_EQ(saved.value(key), c.value);
        EXPECT_TRUE(setAsideCopies(root).isEmpty());
    }
}

// A clone without a usable id (none, null, the nil id) is read with one made from its bytes:
// the same at every read, so it can be found, changed and deleted, until a save stores it.
TEST_F(ParvelStoreTest, ACloneWithoutAnIdIsReadWithAStableOne)
{
    const QString path = root + u"/clones.json"_s;
    QJsonObject missing = cloneRecord(1, {});
    missing.remove(u"id"_s);
    const QJsonObject null = cloneRecord(2, {{u"id"_s, QJsonValue()}});
    const QJsonObject nil = cloneRecord(3, {{u"id"_s, u"00000000-0000-0000-0000-000000000000"_s}});
    writeFile(path, Json::encodePretty(QJsonArray{cloneRecord(0, {}), missing, null, nil, missing}));
    ParvelStore store(root);

    const StoreRead<CloneInstance> first = store.readClones();
    ASSERT_EQ(first.items.size(), 5);
    QSet<QUuid> ids;
    for (const CloneInstance &clone : first.items) {
        EXPECT_FALSE(clone.id.isNull());
        ids.insert(clone.id);
    }
    EXPECT_EQ(ids.size(), 5);
    EXPECT_EQ(first.report.renamedRecords.size(), 4);
    EXPECT_TRUE(first.report.renamedRecords[0].contains(u"no usable id"_s)) << first.report.renamedRecords[0].toStdString();
    EXPECT_EQ(store.readClones().items, first.items);
    EXPECT_EQ(store.readCloneList().items.at(2).id, first.items[2].id);
    EXPECT_EQ(store.findClone(Json::formatUuid(first.items[2].id))->name, u"Clone 2"_s);

    const QUuid renamed = first.items[2].id;
    const QUuid deleted = first.items[3].id;
    store.updateClones([&](QList<CloneInstance> &clones) {
        for (CloneInstance &clone : clones)
            if (clone.id == renamed)
                clone.name = u"Renamed"_s;
        clones.removeIf([&](const CloneInstance &clone) { return clone.id == deleted; });
    }, VantoLanguage::en);
    const StoreRead<CloneInstance> saved = store.readClones();
    ASSERT_EQ(saved.items.size(), 4);
    EXPECT_EQ(saved.items[2].id, renamed);
    EXPECT_EQ(saved.items[2].name, u"Renamed"_s);
    EXPECT_EQ(saved.items[1].id, first.items[1].id);
    EXPECT_TRUE(saved.report.renamedRecords.isEmpty());
}

// Two groups with one id: the later one is read with an id of its own, so a change or a
// deletion of one leaves the other as it was.
TEST_F(ParvelStoreTest, GroupsThatRepeatAnIdAreEachTheirOwn)
{
    const QString path = root + u"/groups.json"_s;
    writeFile(path, R"([{"id": "00000000-0000-4000-8000-000000000001", "name": "One", "createdAt": "2025-03-14T09:26:53Z"},
                        {"id": "00000000-0000-4000-8000-000000000001", "name": "Two", "createdAt": "2025-03-14T09:26:53Z"},
                        {"name": "Three", "createdAt": "2025-03-14T09:26:53Z"}])");
    ParvelStore store(root);
    const StoreRead<CloneWorkspaceGroup> read = store.readGroups();
    ASSERT_EQ(read.items.size(), 3);
    EXPECT_NE(read.items[0].id, read.items[1].id);
    EXPECT_NE(read.items[2].id, QUuid());
    EXPECT_EQ(read.report.renamedRecords.size(), 2);
    EXPECT_EQ(store.loadGroups(), read.items);

    const QUuid two = read.items[1].id;
    store.updateGroups([&](QList<CloneWorkspaceGroup> &groups) {
        groups.removeIf([&](const CloneWorkspaceGroup &group) { return group.id == two; });
    });
    const StoreRead<CloneWorkspaceGroup> after = store.readGroups();
    ASSERT_EQ(after.items.size(), 2);
    EXPECT_EQ(after.items[0], read.items[0]);
    EXPECT_EQ(after.items[1], read.items[2]);
    EXPECT_TRUE(after.report.isEmpty());
}

// groups.json has caps, as clones.json has its size: beyond them the list is refused whole.
TEST_F(ParvelStoreTest, GroupsBeyondTheCapsAreRefusedAndKeptAside)
{
    const auto groupsWith = [](qsizetype groups, qsizetype members) {
        QJsonArray memberIDs;
        for (qsizetype i = 0; i < members; ++i)
            memberIDs.append(Json::formatUuid(QUuid::createUuid()));
        QJsonArray list;
        for (qsizetype i = 0; i < groups; ++i)
            list.append(QJsonObject{{u"name"_s, u"G%1"_s.arg(i)}, {u"cloneIDs"_s, i == 0 ? memberIDs : QJsonArray()}});
        return Json::encodePretty(list);
    };
    const struct {
        qsizetype groups;
        qsizetype members;
        bool loads;
    } cases[] = {{10'000, 10'000, true}, {10'001, 0, false}, {100'000, 0, false}, {1, 10'001, false}};
    const QString path = root + u"/groups.json"_s;
    for (const auto &c : cases) {
        QDir(root).removeRecursively();
        writeFile(path, groupsWith(c.groups, c.members));
        ParvelStore store(root);
        const QList<CloneWorkspaceGroup> groups = store.loadGroups();
        EXPECT_EQ(groups.size(), c.loads ? c.groups : 0) << c.groups << " groups, " << c.members << " members";
        if (c.loads)
            continue;
        store.updateGroups([](QList<CloneWorkspaceGroup> &list) { list.append(CloneWorkspaceGroup()); });
        EXPECT_EQ(store.loadGroups().size(), 1);
        EXPECT_EQ(corruptCopies(root).size(), 1);
    }
}

// A store uses the list it last wrote or read while the file is still that version, and reads
// the file again once anything else changed it: another store's save, or a rewrite in place
// of the same size. Saves from what it holds write untouched records back as their bytes, and
// tell that they went onto the store's own version.
TEST_F(ParvelStoreTest, AStoreReadsAgainOnlyWhenTheFileIsAnotherVersion)
{
    const QString path = root + u"/clones.json"_s;
    const QByteArray untouched = R"({"name":"Hand written","id":"00000000-0000-4000-8000-000000000009","futureKey":[1,2]})";
    writeFile(path, "[" + untouched + "]");
    ParvelStore store(root);
    ParvelStore other(root);
    ASSERT_EQ(store.loadClones().size(), 1);
    bool ownVersion = false;
    store.updateClones([](QList<CloneInstance> &clones) { clones.append(named(u"Two"_s)); }, VantoLanguage::en, &ownVersion);
    EXPECT_TRUE(ownVersion);
    store.updateClones([](QList<CloneInstance> &clones) { clones.append(named(u"Tri"_s)); }, VantoLanguage::en, &ownVersion);
    EXPECT_TRUE(ownVersion);
    EXPECT_TRUE(readFile(path).startsWith("[\n  " + untouched + ",\n  {")) << readFile(path).toStdString();

    other.updateClones([](QList<CloneInstance> &clones) { clones.append(named(u"Four"_s)); }, VantoLanguage::en, &ownVersion);
    EXPECT_FALSE(ownVersion);
    store.updateClones([](QList<CloneInstance> &clones) { clones[1].notes = u"second"_s; }, VantoLanguage::en, &ownVersion);
    EXPECT_FALSE(ownVersion);
    QList<CloneInstance> stored = other.loadClones();
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(stored[1].notes, u"second"_s);
    EXPECT_EQ(stored[3].name, u"Four"_s);

    // The kernel's clock moves in steps of a few milliseconds: a rewrite in the same step as
    // the save would carry its time.
    QThread::msleep(20);
    QByteArray bytes = readFile(path);
    ASSERT_TRUE(bytes.contains("\"Tri\""));
    bytes.replace("\"Tri\"", "\"Irt\"");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    EXPECT_EQ(store.loadClones()[2].name, u"Irt"_s);
    // The version it read last is its own again.
    store.updateClones([](QList<CloneInstance> &clones) { clones[3].notes = u"fourth"_s; }, VantoLanguage::en, &ownVersion);
    EXPECT_TRUE(ownVersion);
    stored = other.loadClones();
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(stored[2].name, u"Irt"_s);
    EXPECT_EQ(stored[3].notes, u"fourth"_s);
    EXPECT_TRUE(readFile(path).startsWith("[\n  " + untouched + ",\n  {"));
    // The hand-written record has no creation date: each read gives it the time of the read.
    EXPECT_EQ(store.loadClones().mid(1), stored.mid(1));
}

// A save after another writer's is the store's own version only when that writer changed
// nothing this change does not do itself: the studio then has nothing new to show. Of a version
// it only read a store knows no records (its reader holds them), so another writer's save is
// news to it whatever it changed.
TEST_F(ParvelStoreTest, AnotherWritersChangeCountsOnlyWhereItChangesTheResult)
{
    using Change = std::function<void(QList<CloneInstance> &)>;
    const auto removing = [](const QString &name) -> Change {
        return [name](QList<CloneInstance> &clones) { clones.removeIf([&](const CloneInstance &c) { return c.name == name; }); };
    };
    const auto noting = [](const QString &name) -> Change {
        return [name](QList<CloneInstance> &clones) {
            for (CloneInstance &clone : clones)
                if (clone.name == name)
                    clone.notes = u"noted"_s;
        };
    };
    const struct {
        const char *what;
        Change others;
        Change own;
        bool ownVersion;
        QStringList names;
    } cases[] = {
        {"both remove the same record", removing(u"B"_s), removing(u"B"_s), true, {u"A"_s, u"C"_s}},
        {"the other removed another record", removing(u"C"_s), removing(u"B"_s), false, {u"A"_s}},
        {"the other removed one, this one notes another", removing(u"B"_s), noting(u"A"_s), false, {u"A"_s, u"C"_s}},
        {"both note the same record", noting(u"C"_s), noting(u"C"_s), true, {u"A"_s, u"B"_s, u"C"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(root).removeRecursively();
        ParvelStore seeding(root);
        seeding.saveClones({named(u"A"_s), named(u"B"_s), named(u"C"_s)});
        for (const bool lastRead : {false, true}) {
            SCOPED_TRACE(lastRead ? "last read" : "last written");
            QDir(root).removeRecursively();
            ParvelStore seeding(root);
            seeding.saveClones({named(u"A"_s), named(u"B"_s), named(u"C"_s)});
            ParvelStore store(root);
            ParvelStore other(root);
            if (lastRead)
                ASSERT_EQ(store.loadClones().size(), 3);
            else
                ASSERT_EQ(store.updateClones([](QList<CloneInstance> &) {}, VantoLanguage::en).size(), 3);
            other.updateClones(c.others, VantoLanguage::en);
            bool ownVersion = !c.ownVersion;
            const QList<CloneInstance> saved = store.updateClones(c.own, VantoLanguage::en, &ownVersion);
            EXPECT_EQ(ownVersion, c.ownVersion && !lastRead);
            QStringList names;
            for (const CloneInstance &clone : other.loadClones())
                names.append(clone.name);
            EXPECT_EQ(names, c.names);
            EXPECT_EQ(saved, other.loadClones());
        }
    }
}

// What a store wrote it keeps decoded: after another writer's save only the records whose
// bytes that save changed are decoded again (the others are the very records it held), and
// what it writes is what a store that decodes the whole file writes. Long enough to be read
// in parts side by side.
TEST_F(ParvelStoreTest, AfterAnotherWritersSaveOnlyTheRecordsItChangedAreDecodedAgain)
{
    const QString path = root + u"/clones.json"_s;
    QList<CloneInstance> seed;
    for (int i = 0; i < 2'500; ++i) {
        seed.append(named(u"Clone %1"_s.arg(i)));
        seed.last().notes = u"Note of clone %1"_s.arg(i);
    }
    ParvelStore store(root);
    ParvelStore other(root);
    const QList<CloneInstance> written = store.updateClones([&](QList<CloneInstance> &clones) { clones = seed; }, VantoLanguage::en);
    other.updateClones([](QList<CloneInstance> &clones) {
        clones[1'700].notes = u"changed elsewhere"_s;
        clones.removeAt(10);
        clones.append(named(u"Made elsewhere"_s));
    }, VantoLanguage::en);
    const QByteArray othersFile = readFile(path);
    const auto change = [](QList<CloneInstance> &clones) { clones[0].isFavorite = true; };
    bool ownVersion = true;
    const QList<CloneInstance> saved = store.updateClones(change, VantoLanguage::en, &ownVersion);
    EXPECT_FALSE(ownVersion);
    ASSERT_EQ(saved.size(), seed.size());
    const struct {
        qsizetype savedAt;
        qsizetype writtenAt;
        bool decoded;
    } records[] = {{0, 0, false}, {9, 9, false}, {10, 11, false}, {1'698, 1'699, false},
                   {1'699, 1'700, true}, {1'700, 1'701, false}, {2'498, 2'499, false}};
    for (const auto &r : records) {
        SCOPED_TRACE(r.savedAt);
        EXPECT_EQ(saved[r.savedAt].id, written[r.writtenAt].id);
        EXPECT_EQ(saved[r.savedAt].notes.constData() != written[r.writtenAt].notes.constData(), r.decoded);
    }
    EXPECT_EQ(saved[1'699].notes, u"changed elsewhere"_s);
    EXPECT_EQ(saved.last().name, u"Made elsewhere"_s);
    EXPECT_TRUE(saved[0].isFavorite);

    const QByteArray savedFile = readFile(path);
    writeFile(path, othersFile);
    ParvelStore(root).updateClones(change, VantoLanguage::en);
    EXPECT_EQ(readFile(path), savedFile);
    EXPECT_EQ(ParvelStore(root).loadClones(), saved);

    // A removal another writer made already leaves the file as it is: nothing is written.
    const auto removing = [&](QList<CloneInstance> &clones) { clones.removeIf([&](const CloneInstance &c) { return c.id == saved[5].id; }); };
    other.updateClones(removing, VantoLanguage::en);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    EXPECT_EQ(store.updateClones(removing, VantoLanguage::en, &ownVersion).size(), seed.size() - 1);
    EXPECT_TRUE(ownVersion);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

// A reader that hands back what it holds of the version its store last read, or wrote and let
// go of, gets after another writer's save the records that writer left byte for byte from its
// own hands (their texts shared, nothing decoded again), and only the others decoded: what it
// reads is what a store that decodes the whole file reads. Long enough to be read in parts.
TEST_F(ParvelStoreTest, AReadOverWhatTheReaderHoldsDecodesOnlyTheRecordsThatChanged)
{
    QList<CloneInstance> seed;
    for (int i = 0; i < 2'500; ++i) {
        seed.append(named(u"Clone %1"_s.arg(i)));
        seed.last().notes = u"Note of clone %1"_s.arg(i);
    }
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "the version written and let go of" : "the version read");
        QDir(root).removeRecursively();
        ParvelStore store(root);
        ParvelStore other(root);
        QList<CloneInstance> held;
        if (written) {
            held = store.updateClones([&](QList<CloneInstance> &clones) { clones = seed; }, VantoLanguage::en);
            EXPECT_TRUE(store.keepsLists());
            store.releaseKeptLists();
        } else {
            other.saveClones(seed);
            held = store.readClones().items;
        }
        EXPECT_FALSE(store.keepsLists());
        other.updateClones([](QList<CloneInstance> &clones) {
            clones[1'700].notes = u"changed elsewhere"_s;
            clones.removeAt(10);
            clones.prepend(named(u"Made elsewhere"_s));
        }, VantoLanguage::en);
        const StoreRead<CloneInstance> read = store.readClones(held);
        EXPECT_EQ(read.items, ParvelStore(root).readClones().items);
        EXPECT_TRUE(read.report.isEmpty());
        const struct {
            qsizetype readAt;
            qsizetype heldAt;
            bool decoded;
        } records[] = {{1, 0, false}, {10, 9, false}, {11, 11, false}, {1'699, 1'699, false},
                       {1'700, 1'700, true}, {1'701, 1'701, false}, {2'499, 2'499, false}};
        for (const auto &r : records) {
            SCOPED_TRACE(r.readAt);
            EXPECT_EQ(read.items[r.readAt].id, held[r.heldAt].id);
            EXPECT_EQ(read.items[r.readAt].notes.constData() != held[r.heldAt].notes.constData(), r.decoded);
            EXPECT_EQ(read.items[r.readAt].name.constData() != held[r.heldAt].name.constData(), r.decoded);
        }
        EXPECT_EQ(read.items.first().name, u"Made elsewhere"_s);

        // What it holds now is of the version just read; a record it holds of an older one is
        // never taken for the same bytes.
        other.updateClones([](QList<CloneInstance> &clones) { clones[2].notes = u"changed again"_s; }, VantoLanguage::en);
        const QList<CloneInstance> again = store.readClones(read.items).items;
        EXPECT_EQ(again, ParvelStore(root).readClones().items);
        EXPECT_EQ(again[3].notes.constData(), read.items[3].notes.constData());
        EXPECT_NE(again[2].notes.constData(), read.items[2].notes.constData());
        // Handed what is not of that version (here: nothing), it decodes the whole file.
        other.updateClones([](QList<CloneInstance> &clones) { clones[2].notes = u"and again"_s; }, VantoLanguage::en);
        const QList<CloneInstance> whole = store.readClones().items;
        EXPECT_EQ(whole, ParvelStore(root).readClones().items);
        EXPECT_NE(whole[3].notes.constData(), again[3].notes.constData());
    }
}

namespace {

struct FileVersion {
    ino_t inode = 0;
    timespec modified{};
    QByteArray bytes;

    static FileVersion of(const QString &path)
    {
        struct stat status {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        return {status.st_ino, status.st_mtim, readFile(path)};
    }
    bool operator==(const FileVersion &other) const
    {
        return inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec && bytes == other.bytes;
    }
};

} // namespace

// A change that finds nothing to do (another writer, or a person, removed the record already)
// leaves the file as it is, in whatever layout it has, and the store keeps the version it read:
// its next real change is written as a store that reads the file afresh writes it.
TEST_F(ParvelStoreTest, AChangeThatFindsNothingToDoLeavesTheFileAlone)
{
    const QString path = root + u"/clones.json"_s;
    const CloneInstance a = named(u"A"_s, "00000000-0000-4000-8000-00000000000a");
    const CloneInstance b = named(u"B"_s, "00000000-0000-4000-8000-00000000000b");
    const CloneInstance c = named(u"C"_s, "00000000-0000-4000-8000-00000000000c");
    using Change = std::function<void(QList<CloneInstance> &)>;
    const auto removing = [](const CloneInstance &clone) -> Change {
        return [id = clone.id](QList<CloneInstance> &clones) { clones.removeIf([&](const CloneInstance &c) { return c.id == id; }); };
    };
    const auto compact = [](const QList<CloneInstance> &clones) {
        QJsonArray list;
        for (const CloneInstance &clone : clones)
            list.append(clone.toJson());
        return QJsonDocument(list).toJson(QJsonDocument::Compact) + '\n';
    };
    const struct {
        const char *what;
        std::function<void()> before;
        Change change;
        bool written;
        QStringList names;
    } cases[] = {
        {"another store removed the record", [&] { ParvelStore(root).updateClones(removing(b), VantoLanguage::en); }, removing(b), false, {u"A"_s, u"C"_s}},
        {"a person removed it in a layout of their own", [&] { writeFile(path, compact({a, c})); }, removing(b), false, {u"A"_s, u"C"_s}},
        {"the change removes another record", [&] { ParvelStore(root).updateClones(removing(b), VantoLanguage::en); }, removing(c), true, {u"A"_s}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        QDir(root).removeRecursively();
        ParvelStore store(root);
        store.saveClones({a, b, c});
        k.before();
        const FileVersion before = FileVersion::of(path);

        const QList<CloneInstance> saved = store.updateClones(k.change, VantoLanguage::en);
        QStringList names;
        for (const CloneInstance &clone : saved)
            names.append(clone.name);
        EXPECT_EQ(names, k.names);
        EXPECT_EQ(FileVersion::of(path) == before, !k.written);
        EXPECT_EQ(ParvelStore(root).loadClones(), saved);

        const FileVersion afterChange = FileVersion::of(path);
        const auto noting = [](QList<CloneInstance> &clones) { clones.first().notes = u"noted"_s; };
        const QList<CloneInstance> noted = store.updateClones(noting, VantoLanguage::en);
        ASSERT_EQ(noted.size(), saved.size());
        EXPECT_EQ(noted.first().notes, u"noted"_s);
        // Taken from what the store kept, not decoded again.
        EXPECT_EQ(noted.last().name.constData(), saved.last().name.constData());
        EXPECT_EQ(ParvelStore(root).loadClones(), noted);
        const QByteArray written = readFile(path);
        writeFile(path, afterChange.bytes);
        ParvelStore(root).updateClones(noting, VantoLanguage::en);
        EXPECT_EQ(readFile(path), written);
    }
}

// A long list is decoded in parts on threads that stay for the next read: reading it again
// and again makes no threads, and never more than the parts beside the reader's own.
TEST_F(ParvelStoreTest, ALongListIsDecodedOnThreadsThatStay)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one core: a list is decoded in one part";
    QList<CloneInstance> clones;
    for (int i = 0; i < 4'000; ++i)
        clones.append(named(u"Clone %1"_s.arg(i)));
    ParvelStore(root).saveClones(clones);

    const VantoProcessResult result = TestPrograms::run(u"store-writer"_s, {u"--read"_s, root, u"5"_s});
    ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    const QStringList reads = result.stdoutString().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(reads.size(), 5);
    QSet<QString> everSeen;
    QSet<QString> first;
    for (const QString &line : reads) {
        QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        ASSERT_EQ(fields.takeFirst(), u"4000"_s);
        const QSet<QString> threads(fields.begin(), fields.end());
        if (first.isEmpty())
            first = threads;
        EXPECT_TRUE(threads.contains(first)) << line.toStdString();
        everSeen.unite(threads);
    }
    EXPECT_FALSE(first.isEmpty());
    EXPECT_LE(everSeen.size(), 3);
}

// Where no thread can be started (a limit on the user's processes), the reader decodes every
// part itself.
TEST_F(ParvelStoreTest, ALongListIsReadWhereNoThreadCanBeStarted)
{
    QList<CloneInstance> clones;
    for (int i = 0; i < 4'000; ++i)
        clones.append(named(u"Clone %1"_s.arg(i)));
    ParvelStore(root).saveClones(clones);
    Unprivileged::handOver(home.path());
    const int status = Unprivileged::run([&] {
        // Limits do not bind root: the child runs as another user when the tests run as root.
        const rlimit none{0, 0};
        if (setrlimit(RLIMIT_NPROC, &none) != 0)
            return 1;
        return ParvelStore(root).loadClones() == clones ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
}

// Stores reading long lists at once, on threads of their own, each get their own list whole,
// whether a part found a pooled thread free or was read by its reader.
TEST_F(ParvelStoreTest, StoresDecodingLongListsAtOnceEachGetTheirOwn)
{
    constexpr int count = 5'000;
    const QStringList roots{root + u"/first"_s, root + u"/second"_s};
    QList<QStringList> expected;
    for (const QString &folder : roots) {
        QList<CloneInstance> clones;
        QStringList names;
        for (int i = 0; i < count; ++i) {
            clones.append(named(QFileInfo(folder).fileName() + u' ' + QString::number(i)));
            names.append(clones.last().name);
        }
        ParvelStore(folder).saveClones(clones);
        expected.append(names);
    }
    constexpr int readers = 4;
    constexpr int times = 3;
    std::vector<QList<QStringList>> read(readers);
    {
        std::vector<std::jthread> threads;
        for (int r = 0; r < readers; ++r)
            threads.emplace_back([&, r] {
                ParvelStore store(roots[r % 2]);
                for (int t = 0; t < times; ++t) {
                    QStringList names;
                    for (const CloneInstance &clone : store.loadClones())
                        names.append(clone.name);
                    read[size_t(r)].append(names);
                }
            });
    }
    for (int r = 0; r < readers; ++r)
        EXPECT_EQ(read[size_t(r)], QList<QStringList>(times, expected[r % 2])) << "reader " << r;
}
