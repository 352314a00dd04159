/*
 * Runs the parvel-cli program's clean-cache command against a temporary home and checks its exit
 * status, its output and the files left on disk. Tests that need clones lay them out with add()
 * and then call save(), because the tool runs as its own process and learns of clones only from
 * the stored list. The expected text mostly comes from report(), and cachesEmptied() inspects a
 * profile afterwards.
 */
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Support/FileTesting.h"
#include "Support/Programs.h"
#include "Support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The fixture is built anew for each test, so the home and the list of clones start empty every
// time.
class CleanCacheCommand : public ::testing::Test {
protected:
    // A clone whose profile lies in the default profiles folder, with caches of `cacheBytes`
    // bytes in two files and a login file beside them.
    CloneInstance &add(const QString &name, qint64 cacheBytes, const QString &profilesRoot = {})
    {
        CloneInstance clone;
        clone.name = name;
        // The path is derived from the id and the name, so the name has to be set before this. An
        // empty root means the store's own profiles folder.
        clone.profileDirectoryPath = ParvelPaths::profileDirectory(
            clone.id, name, profilesRoot.isEmpty() ? ParvelStore(ParvelPaths::appSupportRoot()).profilesDirectory() : profilesRoot);
        FileTesting::writeFile(clone.profileDirectoryPath + u"/user-data/Default/Cache/data_0"_s, QByteArray(cacheBytes / 2, 'x'));
        // Taking the remainder instead of a second half keeps the total exact for odd sizes: 12345
        // becomes 6172 and 6173 bytes.
        FileTesting::writeFile(clone.profileDirectoryPath + u"/gecko-profile/cache2/entry"_s, QByteArray(cacheBytes - cacheBytes / 2, 'y'));
        FileTesting::writeFile(clone.profileDirectoryPath + u"/user-data/Default/Cookies"_s, "session");
        // The marker holds the clone's id. Without it the command refuses to touch the profile,
        // which Failures relies on.
        FileTesting::writeFile(clone.profileDirectoryPath + u"/.parvel-profile"_s, Json::formatUuid(clone.id).toUtf8());
        clones.append(clone);
        // The reference points into the list, and a later add() may move its elements, so the
        // tests keep copies.
        return clones.last();
    }
    // Writes the whole list, so call it after the last add() and before running the tool.
    void save() { ParvelStore(ParvelPaths::appSupportRoot()).saveClones(clones); }
    static VantoProcessResult cleanCache(const QStringList &arguments)
    {
        return TestPrograms::run(u"parvel-cli"_s, QStringList{u"clean-cache"_s} + arguments);
    }
    static QString report(int clones, qint64 bytes, int files)
    {
        // Singular and plural are picked separately for clones and files: one clone with two files
        // reads "1 clone" and "(2 files".
        return u"Cleaned caches across %1 %2 — freed %3 (%4 %5, logins kept)"_s.arg(clones)
            .arg(clones == 1 ? u"clone"_s : u"clones"_s, Platform::formatByteCount(bytes, Platform::ByteCountStyle::File))
            .arg(files)
            .arg(files == 1 ? u"file"_s : u"files"_s);
    }
    static bool cachesEmptied(const CloneInstance &clone)
    {
        // True only if both cache files are gone while the Cache folder itself remains and the
        // login file is unchanged.
        return !QFile::exists(clone.profileDirectoryPath + u"/user-data/Default/Cache/data_0"_s) &&
               !QFile::exists(clone.profileDirectoryPath + u"/gecko-profile/cache2/entry"_s) &&
               QFile::exists(clone.profileDirectoryPath + u"/user-data/Default/Cache"_s) &&
               FileTesting::readFile(clone.profileDirectoryPath + u"/user-data/Default/Cookies"_s) == "session";
    }

    TempHome home;
    QList<CloneInstance> clones;
};

} // namespace

TEST_F(CleanCacheCommand, CleansOneCloneAndReportsWhatItFreed)
{
    const CloneInstance mail = add(u"Mail"_s, 3000);
    const CloneInstance chat = add(u"Chat"_s, 12345);
    save();

    // The lower-case argument also shows that a clone's name is matched without regard to case.
    const VantoProcessResult result = cleanCache({u"mail"_s});
    EXPECT_EQ(result.exitCode, 0);
    // The 3000 bytes are the two cache files of 1500 each; the login file and the marker are not
    // counted.
    EXPECT_EQ(result.stdoutString(), report(1, 3000, 2) + u'\n');
    EXPECT_TRUE(cachesEmptied(mail));
    EXPECT_FALSE(cachesEmptied(chat));

    // Nothing left to free the second time.
    EXPECT_EQ(cleanCache({u"Mail"_s}).stdoutString(), report(1, 0, 0) + u'\n');
}

TEST_F(CleanCacheCommand, AllClonesAddUpAndANameBesideAllIsIgnored)
{
    const CloneInstance mail = add(u"Mail"_s, 3000);
    const CloneInstance chat = add(u"Chat"_s, 12345);
    save();
    const VantoProcessResult result = cleanCache({u"--all"_s, u"nobody"_s, u"--json"_s});
    EXPECT_EQ(result.exitCode, 0);
    // The sums are 3000 + 12345 = 15345 bytes and two files for each of two clones. The name
    // "nobody" would fail on its own, but here it changes nothing.
    const QJsonObject payload{{u"summary"_s, report(2, 15345, 4)}, {u"cloneCount"_s, 2}, {u"freedBytes"_s, 15345},
                              {u"removedFileCount"_s, 4}};
    EXPECT_EQ(result.standardOutput, Json::encodePretty(payload) + '\n');
    EXPECT_TRUE(cachesEmptied(mail));
    EXPECT_TRUE(cachesEmptied(chat));
}

TEST_F(CleanCacheCommand, AnEmptyStoreCleansNothing)
{
    const VantoProcessResult result = cleanCache({u"--all"_s});
    EXPECT_EQ(result.exitCode, 0);
    // Spelled out instead of built with report(), which pins the wording for zero bytes and the
    // plural for zero clones.
    EXPECT_EQ(result.stdoutString(), u"Cleaned caches across 0 clones — freed Zero KB (0 files, logins kept)\n"_s);
}

TEST_F(CleanCacheCommand, Failures)
{
    // Without its profile marker, inside the profiles folder or not: refused, nothing deleted.
    const CloneInstance stray = add(u"Stray"_s, 3000, home.filePath(u"Elsewhere"_s));
    QFile::remove(stray.profileDirectoryPath + u"/.parvel-profile"_s);
    save();
    const QString notParvels =
        stray.profileDirectoryPath + u" is not a profile folder Parvel made for this clone (no .parvel-profile marker names it): Parvel does not move, clean or erase it."_s;
    const QString usage = u"Usage: parvel-cli clean-cache <id-or-name | --all> [--json]"_s;
    const struct {
        QStringList arguments;
        QString message;
    } cases[] = {
        {{}, usage},
        {{u"--json"_s}, usage},
        {{QString(), u"--json"_s}, usage},
        {{u"nobody"_s, u"--json"_s}, u"No clone matched 'nobody'."_s},
        {{u"Stray"_s, u"--json"_s}, notParvels},
        {{u"--all"_s}, notParvels},
    };
    // All cases run against the same saved store, so a refusal must leave it fit for the next one.
    for (const auto &c : cases) {
        const VantoProcessResult result = cleanCache(c.arguments);
        EXPECT_EQ(result.exitCode, 1) << c.arguments.join(u' ').toStdString();
        // Errors go to standard error as plain text even with --json, and standard output stays
        // empty.
        EXPECT_EQ(result.stderrString(), u"Error: "_s + c.message + u'\n');
        EXPECT_TRUE(result.standardOutput.isEmpty());
    }
    // Checked after the loop, so it covers the refusal by name and the one under --all.
    EXPECT_TRUE(QFile::exists(stray.profileDirectoryPath + u"/user-data/Default/Cache/data_0"_s));
}
