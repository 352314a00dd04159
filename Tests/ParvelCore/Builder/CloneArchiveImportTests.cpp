/*
 * Checks that a clone exported to a zip backup comes back as an independent clone, and that a
 * damaged or hostile archive is refused with nothing left on disk. Most tests build a real clone
 * through the fixture, obtain an archive by exporting it, by writing raw zip entries around an
 * encoded manifest, or from a stored fixture, then import it and compare files. Originals and
 * imports share one profiles folder but have separate shortcut folders. A refusal check therefore
 * needs both the profiles folder emptied and the import folder absent beforehand. The last test
 * covers the numbering of clone names and touches no files.
 */
#include "Support/ArchiveTesting.h"
#include "../EarlierFiles.h"
#include "BuilderTesting.h"

#include "ParvelCore/Builder/CloneArchiveService.h"
#include "ParvelCore/Model/ParvelError.h"
#include "Platform/Files/FileError.h"
#include "Platform/Formats/ZipArchiveReader.h"
#include "Support/FileTesting.h"
#include "Support/TempHome.h"
#include "VantoKit/Foundation/Process/VantoProcessRunner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
namespace BuilderTesting {
using ArchiveTesting::RawEntry;
using FileTesting::readFile;
using FileTesting::writeFile;

namespace {

// Gives each test its own temporary home, with the paths that the builder and the importer both
// take. The helpers are const and keep no record of what they made; state passes between them only
// through the folders on disk.
struct ArchiveImport : ::testing::Test {
    // Goes through the real builder, so even a test that wants just a manifest gets a shortcut and
    // a profile on disk. Such a test removes both before it calls expectNothingMade.
    CloneInstance create(const QString &name, const SymlinkShareOptions &share = {}) const
    {
        CloneCreateSpec request;
        request.kind = CloneKind::webApp;
        request.name = name;
        request.webURL = u"https://mail.example.org"_s;
        // Kept apart from `output`, so the original's shortcut neither takes the name an import
        // wants nor makes the import folder exist.
        request.outputDirectory = home.filePath(u"Original Apps"_s);
        request.symlinkShare = share;
        request.notes = u"notes survive"_s;
        return CloneBundleBuilder::createClone(request, profiles, runtime, thumbnails, launcher);
    }
    // With the archive's launch settings kept, as a user who saw them and chose so.
    CloneInstance import(const QString &archive) const
    {
        return CloneArchiveService::importClone(archive, output, profiles, runtime, thumbnails, true, false, launcher, {},
                                                {}, CloneArchiveService::LaunchSettingsChoice::keepAll());
    }
    // The import fails with an engine error whose English text is `expected`, and leaves nothing.
    void expectRefused(const QString &archive, const QString &expected) const
    {
        // Other exception types are not caught here, so a decode error would escape and fail the
        // test. The language is passed explicitly, which keeps the comparison independent of the
        // machine's locale.
        try {
            import(archive);
            ADD_FAILURE() << "imported " << archive.toStdString();
        } catch (const ParvelError &error) {
            EXPECT_EQ(error.localizedDescription(VantoLanguage::en), expected);
        }
        // Runs after a wrong message or an unexpected success too, because the expectations above
        // do not end the function.
        expectNothingMade();
    }
    // No shortcut, no profile, and no staging folder left in the profiles folder.
    void expectNothingMade() const
    {
        // The folder itself must be absent, not just empty, so a test with an earlier successful
        // import has to delete it first.
        EXPECT_FALSE(QFileInfo::exists(output));
        EXPECT_TRUE(FileTesting::tree(profiles).isEmpty());
    }
    // Every regular file of a profile except its marker, with its content.
    static QMap<QString, QByteArray> dataOf(const QString &profile)
    {
        QMap<QString, QByteArray> files = ArchiveTesting::filesBelow(profile);
        // The marker holds the clone's own id, which differs between an original and its import,
        // so leaving it in would make equal profiles compare as different.
        files.remove(u".parvel-profile"_s);
        return files;
    }
    // The flag only sets what the manifest claims; it packs no files. Tests add `profile-data`
    // entries themselves, and the import unpacks them even where the manifest says false.
    QString manifestOf(const CloneInstance &clone, bool withData = false) const
    {
        CloneArchiveService::CloneArchiveManifest manifest;
        // A required key: an archive whose manifest lacks it fails to decode, as the bad-manifest
        // cases show.
        manifest.exportedAt = QDateTime::currentDateTimeUtc();
        manifest.includesProfileData = withData;
        manifest.clone = clone;
        return QString::fromUtf8(manifest.encoded());
    }

    // Must stay the first member: the paths below are initialised from it in declaration order,
    // and it is destroyed after them.
    TempHome home;
    QString launcher = writeScript(home.filePath(u"tools/parvel-launcher"_s), u"exit 0\n"_s);
    QString profiles = home.filePath(u"ParvelData"_s);
    QString runtime = home.filePath(u"runtime"_s);
    QString thumbnails = home.filePath(u"Thumbnails"_s);
    QString output = home.filePath(u"Imported Apps"_s);
};

} // namespace

TEST_F(ArchiveImport, ExportThenImportRestoresTheData)
{
    const CloneInstance original = create(u"Work Mail"_s);
    // 70,000 bytes is more than 64 KiB (65,536), so content cut off at that size would show in the
    // comparison.
    writeFile(original.profileDirectoryPath + u"/Home/Library/Application Support/state.db"_s, QByteArray(70000, '\x07'));
    writeFile(original.profileDirectoryPath + u"/Home/.config/app/settings.ini"_s, "[a]\nb=1\n");
    // Zero bytes and bytes that are not valid UTF-8 reveal any handling of the content as text.
    writeFile(original.profileDirectoryPath + u"/cache/blob"_s, QByteArray::fromHex("00ff00ff7f80"));
    writeFile(original.profileDirectoryPath + u"/cache/preview.png"_s, "never archived");
    const QString archive = home.filePath(u"backup.zip"_s);
    CloneArchiveService::exportClone(original, archive, true);
    // Read from the original profile, not from the archive, so it still holds the preview picture
    // that the export leaves out. That entry is removed before the comparison.
    const QMap<QString, QByteArray> data = dataOf(original.profileDirectoryPath);

    QList<int> steps;
    const CloneInstance first =
        CloneArchiveService::importClone(archive, output, profiles, runtime, thumbnails, true, true, launcher,
                                         [&](int step, int, const QString &) {
                                             steps.append(step);
                                             // While the import reports progress, its staging
                                             // folder is the single one present. The name starts
                                             // with a dot, so without QDir::Hidden the listing
                                             // would miss it.
                                             EXPECT_EQ(QDir(profiles).entryList({u".parvel-import-*"_s}, QDir::Dirs | QDir::Hidden).size(), 1);
                                         });
    // Guards the check inside the callback, which would pass unnoticed if no step were ever
    // reported.
    EXPECT_FALSE(steps.isEmpty());
    EXPECT_NE(first.id, original.id);
    EXPECT_EQ(first.name, original.name);
    EXPECT_EQ(first.notes, original.notes);
    EXPECT_EQ(first.webURL, original.webURL);
    EXPECT_EQ(first.shortcutBundlePath, output + u"/Work Mail.app"_s);
    EXPECT_TRUE(QFileInfo(first.shortcutBundlePath + u"/Contents/Info.plist"_s).isFile());
    EXPECT_NE(first.profileDirectoryPath, original.profileDirectoryPath);
    QMap<QString, QByteArray> expected = data;
    expected.remove(u"cache/preview.png"_s);
    EXPECT_EQ(dataOf(first.profileDirectoryPath), expected);
    EXPECT_EQ(readFile(first.profileDirectoryPath + u"/.parvel-profile"_s), Json::formatUuid(first.id).toUtf8());
    // dataOf compares regular files, so a folder needs its own check.
    EXPECT_TRUE(QFileInfo(first.profileDirectoryPath + u"/Home/.cache"_s).isDir()) << "prepared again";

    // The same archive twice: two clones of their own.
    const CloneInstance second = import(archive);
    EXPECT_NE(second.id, first.id);
    EXPECT_NE(second.profileDirectoryPath, first.profileDirectoryPath);
    // The first import holds "Work Mail.app" in this folder, so the second gets "(2)". The
    // original's shortcut lies elsewhere and does not count.
    EXPECT_EQ(second.shortcutBundlePath, output + u"/Work Mail (2).app"_s);
    EXPECT_EQ(dataOf(second.profileDirectoryPath), expected);
    EXPECT_TRUE(QDir(profiles).entryList({u".parvel-import-*"_s}, QDir::Dirs | QDir::Hidden).isEmpty());
}

// A backup archive exported by an earlier build: its manifest encodes to the same bytes, and
// importing it gives a clone with every launch option and the profile data it carried.
TEST_F(ArchiveImport, EarlierArchiveReadsBackTheSame)
{
    const QString archive = EarlierFiles::path(u"backup.zip"_s);
    const QString unpacked = home.filePath(u"unpacked"_s);
    QDir().mkpath(unpacked);
    Platform::ZipArchiveReader(archive).extractAll(unpacked);
    const QString top = unpacked + u"/parvel-export-DD6A0FC6-F8F0-41F4-BA16-2C97B68D2E0C"_s;
    const QByteArray manifestBytes = readFile(top + u"/clone-manifest.json"_s);
    const auto manifest = CloneArchiveService::CloneArchiveManifest::decode(manifestBytes);
    EXPECT_TRUE(manifest.includesProfileData);
    EXPECT_EQ(manifest.clone.name, u"Mail Work"_s);
    EarlierFiles::expectFixtureOptions(manifest.clone);
    // Comparing bytes rather than fields also pins key order, spacing and number format, so a
    // change in the encoder's layout fails here.
    EXPECT_EQ(manifest.encoded(), manifestBytes);

    const CloneInstance imported = import(archive);
    EXPECT_NE(imported.id, manifest.clone.id);
    EXPECT_EQ(imported.kind, CloneKind::webApp);
    EXPECT_EQ(imported.webURL, u"https://mail.example.org"_s);
    EXPECT_EQ(imported.notes, u"Fixture notes"_s);
    EarlierFiles::expectFixtureOptions(imported);
    EXPECT_EQ(readFile(imported.profileDirectoryPath + u"/Home/notes.txt"_s), "kept\n");
}

TEST_F(ArchiveImport, ConfigOnlyArchiveGivesAFreshProfile)
{
    const CloneInstance original = create(u"Work"_s);
    writeFile(original.profileDirectoryPath + u"/cache/blob"_s, "data");
    const QString archive = home.filePath(u"config.zip"_s);
    CloneArchiveService::exportClone(original, archive, false);
    const CloneInstance imported = import(archive);
    // The original did have `cache/blob`, so a missing folder shows that no data travelled. The
    // marker below shows that a profile was still prepared.
    EXPECT_FALSE(QFileInfo::exists(imported.profileDirectoryPath + u"/cache"_s));
    EXPECT_EQ(readFile(imported.profileDirectoryPath + u"/.parvel-profile"_s), Json::formatUuid(imported.id).toUtf8());
}

// The manifest may lie at the root of the zip or, as in the other tests, one folder down; two
// folders down it is not found. `profile-data` is looked for beside it.
TEST_F(ArchiveImport, WhereTheManifestMayLie)
{
    const CloneInstance original = create(u"Work"_s);
    const QByteArray manifest = manifestOf(original).toUtf8();
    const QString top = home.filePath(u"top.zip"_s);
    ASSERT_TRUE(ArchiveTesting::writeRawZip(top, {{"clone-manifest.json", manifest}, {"profile-data/a.txt", "a"}}));
    EXPECT_EQ(readFile(import(top).profileDirectoryPath + u"/a.txt"_s), "a");

    const QString deep = home.filePath(u"deep.zip"_s);
    ASSERT_TRUE(ArchiveTesting::writeRawZip(deep, {{"one/two/clone-manifest.json", manifest}}));
    // The original and the import just made would both trip the check that a refusal leaves
    // nothing.
    QDir(output).removeRecursively();
    QDir(profiles).removeRecursively();
    expectRefused(deep, u"Failed to assemble the clone application bundle: Invalid Parvel backup archive: "
                        u"clone-manifest.json was not found."_s);
}

TEST_F(ArchiveImport, UnsafeEntriesAreRefusedBeforeAnythingIsUnpacked)
{
    // Only the encoded manifest is needed from this clone, so its shortcut and profile can go at
    // once.
    const QByteArray manifest = manifestOf(create(u"Work"_s)).toUtf8();
    QDir(home.filePath(u"Original Apps"_s)).removeRecursively();
    QDir(profiles).removeRecursively();
    writeFile(home.filePath(u"Documents/real.txt"_s), "real");

    // The second case climbs three levels from two folders deep, ending one above the unpacking
    // folder. The third collapses to plain `escape.txt`, inside that folder, and is refused all
    // the same. The last is a symbolic link: the mode bits say so, and the entry's content is the
    // link's target.
    const struct {
        const char *file;
        RawEntry entry;
    } cases[] = {
        {"absolute.zip", {"/tmp/parvel-import-evil.txt", "evil"}},
        {"parent.zip", {"top/profile-data/../../../Documents/real.txt", "evil"}},
        {"doubled.zip", {"top//../escape.txt", "evil"}},
        {"link.zip", {"top/profile-data/Home/Documents", home.filePath(u"Documents"_s).toUtf8(), S_IFLNK | 0777}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString archive = home.filePath(QString::fromLatin1(c.file));
        // The manifest is valid and comes first, so the refusal can only be due to the second
        // entry, and a good start does not let part of the archive through.
        ASSERT_TRUE(ArchiveTesting::writeRawZip(archive, {{"top/clone-manifest.json", manifest}, c.entry}));
        // The message quotes the entry's name as stored, before any tidying of the path.
        expectRefused(archive, u"The backup holds an unsafe entry: "_s + QString::fromUtf8(c.entry.name));
    }
    // expectNothingMade looks only at the shortcut and profile folders, so targets outside them
    // are checked separately.
    EXPECT_EQ(readFile(home.filePath(u"Documents/real.txt"_s)), "real");
    EXPECT_FALSE(QFileInfo::exists(u"/tmp/parvel-import-evil.txt"_s));

    // Names that only look alike are fine.
    const QString fine = home.filePath(u"fine.zip"_s);
    // `..hidden` is an ordinary folder name, `./y` lands as `y`, and the entry with a trailing
    // slash makes an empty folder.
    ASSERT_TRUE(ArchiveTesting::writeRawZip(fine, {{"top/clone-manifest.json", manifest},
                                                   {"top/profile-data/..hidden/x", "x"},
                                                   {"top/profile-data/./y", "y"},
                                                   {"top/profile-data/dir/", {}, S_IFDIR | 0755}}));
    const CloneInstance imported = import(fine);
    EXPECT_EQ(readFile(imported.profileDirectoryPath + u"/..hidden/x"_s), "x");
    EXPECT_EQ(readFile(imported.profileDirectoryPath + u"/y"_s), "y");
    EXPECT_TRUE(QFileInfo(imported.profileDirectoryPath + u"/dir"_s).isDir());
}

TEST_F(ArchiveImport, NeverWritesThroughTheNewProfilesLinks)
{
    // The new clone shares the real Documents through a link in its virtual home; the archive
    // carries a real folder of that name.
    writeFile(home.filePath(u"Documents/real.txt"_s), "real");
    SymlinkShareOptions share;
    // The option travels in the manifest, so the import sets up the same sharing for the new
    // clone.
    share.shareDocuments = true;
    const CloneInstance original = create(u"Work"_s, share);
    const QString archive = home.filePath(u"crafted.zip"_s);
    ASSERT_TRUE(ArchiveTesting::writeRawZip(archive, {{"top/clone-manifest.json", manifestOf(original, true).toUtf8()},
                                                      {"top/profile-data/Home/Documents/real.txt", "overwritten"},
                                                      {"top/profile-data/Home/Documents/planted.txt", "planted"}}));
    const CloneInstance imported = import(archive);
    // Had the import followed the link, `planted.txt` would be listed here. Together with the last
    // check, this shows that the archive's folder ended up inside the new profile.
    EXPECT_EQ(FileTesting::tree(home.filePath(u"Documents"_s)), QStringList{u"real.txt"_s});
    EXPECT_EQ(readFile(home.filePath(u"Documents/real.txt"_s)), "real");
    EXPECT_EQ(readFile(imported.profileDirectoryPath + u"/Home/Documents/planted.txt"_s), "planted");
}

TEST_F(ArchiveImport, BadArchivesGiveClearErrorsAndMakeNothing)
{
    const CloneInstance original = create(u"Work"_s);
    QDir(home.filePath(u"Original Apps"_s)).removeRecursively();
    QDir(profiles).removeRecursively();
    const QString prefix = u"Failed to assemble the clone application bundle: "_s;

    // A missing file is reported without the prefix that the unreadable archives below carry.
    expectRefused(home.filePath(u"missing.zip"_s), u"Backup archive not found: "_s + home.filePath(u"missing.zip"_s));

    const QString good = home.filePath(u"good.zip"_s);
    ASSERT_TRUE(ArchiveTesting::writeRawZip(good, {{"top/clone-manifest.json", manifestOf(original).toUtf8()},
                                                   {"top/profile-data/big", QByteArray(200000, 'b')}}));
    const QByteArray bytes = readFile(good);
    // A zip is located through a record at its end, so the first half of a good one cannot be
    // opened as an archive.
    for (const auto &[name, content] : {std::pair{"empty.zip", QByteArray()},
                                        std::pair{"text.zip", QByteArray("just some text, no archive\n")},
                                        std::pair{"truncated.zip", bytes.left(bytes.size() / 2)}}) {
        SCOPED_TRACE(name);
        const QString path = home.filePath(QString::fromLatin1(name));
        writeFile(path, content);
        // expectRefused compares the whole text; here only the start is fixed, since the detail
        // after it depends on the file.
        try {
            import(path);
            ADD_FAILURE();
        } catch (const ParvelError &error) {
            EXPECT_TRUE(error.localizedDescription(VantoLanguage::en).startsWith(prefix + u"Could not inspect backup archive: "_s))
                << error.localizedDescription(VantoLanguage::en).toStdString();
        }
        expectNothingMade();
    }

    // A password-protected archive, made by the system's zip.
    writeFile(home.filePath(u"plain/top/clone-manifest.json"_s), manifestOf(original).toUtf8());
    VantoProcessOptions inPlain;
    // Running inside this folder makes zip store the name as `top/clone-manifest.json`, which the
    // expected message quotes.
    inPlain.workingDirectory = home.filePath(u"plain"_s);
    const QString locked = home.filePath(u"locked.zip"_s);
    ASSERT_EQ(VantoProcessRunner::run(u"/usr/bin/zip"_s, {u"-q"_s, u"-r"_s, u"-P"_s, u"secret"_s, locked, u"top"_s}, inPlain)
                  .exitCode,
              0);
    // Zip encryption hides contents but not names, so the manifest is still found and the failure
    // comes when it is extracted.
    expectRefused(locked, prefix + u"Could not extract backup archive: top/clone-manifest.json is password-protected"_s);

    // A manifest of the wrong shape fails to decode, and nothing is created.
    QJsonObject wrongType = Json::parse(manifestOf(original).toUtf8()).toObject();
    // Three distinct faults: text in place of a boolean, an absent key, and a number as the name
    // inside the nested clone.
    wrongType.insert(u"includesProfileData"_s, u"yes"_s);
    QJsonObject missingKey = Json::parse(manifestOf(original).toUtf8()).toObject();
    missingKey.remove(u"exportedAt"_s);
    QJsonObject badClone = Json::parse(manifestOf(original).toUtf8()).toObject();
    badClone.insert(u"clone"_s, QJsonObject{{u"name"_s, 42}});
    for (const QJsonObject &manifest : {wrongType, missingKey, badClone}) {
        const QString path = home.filePath(u"manifest.zip"_s);
        ASSERT_TRUE(ArchiveTesting::writeRawZip(path, {{"top/clone-manifest.json", Json::encodePretty(manifest)}}));
        // Decoding errors reach the caller as their own type, not as a ParvelError, so
        // expectRefused does not fit here.
        EXPECT_THROW(import(path), Json::DecodeError);
        expectNothingMade();
    }
}

TEST(CloneArchiveNames, ANameInUseGetsTheNextFreeNumber)
{
    // For the first case, the plain name is taken and so is number 2 in lower case, which leaves
    // 3. "Mail" stays as it is because "Mail 3" is a different name. "Mail 3" itself is taken and
    // becomes "Mail 3 2": the number is appended, not counted up to 4.
    const QStringList taken{u"Firefox — Research"_s, u"firefox — research 2"_s, u"Mail 3"_s};
    const struct {
        QString name, expected;
    } cases[] = {
        {u"Firefox — Research"_s, u"Firefox — Research 3"_s}, // taken names ignore case
        {u"Mail"_s, u"Mail"_s},
        {u"Mail 3"_s, u"Mail 3 2"_s},
        {u"Notes"_s, u"Notes"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CloneArchiveService::freeCloneName(c.name, taken), c.expected) << c.name.toStdString();
}

} // namespace BuilderTesting
