/*
 * Packs archives, damages some of them, and checks what the reader accepts, refuses and writes to
 * disk. Most tests share a fixture with a target folder surrounded by files that must stay as they
 * are, and the refusal tests go through one helper that compares the surroundings before and
 * after. Hostile archives come from raw entries or from patched header bytes, while the round
 * trips use the writer, whose work ends with commit. Failures are expected as ZipArchiveError,
 * from opening as well as from unpacking.
 */
#include "Platform/Files/Files.h"
#include "Platform/Formats/ZipArchiveError.h"
#include "Platform/Formats/ZipArchiveReader.h"
#include "Platform/Formats/ZipArchiveWriter.h"
#include "Support/ArchiveTesting.h"
#include "Support/ByteProgressTesting.h"
#include "Support/FileTesting.h"
#include "Support/QtPrinters.h"
#include "Support/TempHome.h"
#include "VantoKit/Foundation/Process/VantoProcessRunner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace Platform {

using ArchiveTesting::filesBelow;
using ArchiveTesting::RawEntry;
using ArchiveTesting::writeRawZip;
using FileTesting::readFile;
using FileTesting::writeFile;

namespace {

// Gives each test a fresh home with an empty target folder, a sibling file next to that folder and
// a document elsewhere, so that a write escaping the target has something to hit.
class ZipArchiveReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(target);
        writeFile(home.filePath(u"parent/sibling.txt"_s), "sibling");
        writeFile(home.filePath(u"Documents/real.txt"_s), "real");
    }
    // Lists the paths in the home apart from the target and what lies below it. Contents are not
    // part of the list, which is why expectRefused reads real.txt separately.
    QStringList outside() const
    {
        QStringList paths = FileTesting::tree(home.path());
        paths.removeIf([](const QString &path) { return path.startsWith(u"parent/target/"_s) || path == u"parent/target/"_s; });
        return paths;
    }
    // Unpacking fails with a message holding `expected`, and nothing outside the target changed.
    void expectRefused(const QString &archive, const QString &expected)
    {
        // Taken after the caller has written the archive, which itself lies in the home and would
        // otherwise show up as a change.
        const QStringList before = outside();
        try {
            // Opening is inside the try too, so a refusal by the constructor counts as much as one
            // by extractAll.
            ZipArchiveReader(archive).extractAll(target);
            // This failure does not end the function, so the checks on the surroundings still run
            // after an unwanted success.
            ADD_FAILURE() << "unpacked " << archive.toStdString();
        } catch (const ZipArchiveError &error) {
            EXPECT_TRUE(error.message().contains(expected)) << error.message().toStdString();
        }
        EXPECT_EQ(outside(), before);
        EXPECT_EQ(readFile(home.filePath(u"Documents/real.txt"_s)), "real");
    }

    // Must stay declared before target, whose initializer calls it: members are initialized in
    // declaration order.
    TempHome home;
    // The folder to unpack into, inside a parent whose other contents must never change.
    QString target = home.filePath(u"parent/target"_s);
};

} // namespace

TEST(ZipArchiveReaderNames, UnsafeNames)
{
    // A name is unsafe when it starts with a slash or has a component that is exactly two dots,
    // even where the path would stay inside, as in "a/..". Dots that are only part of a component,
    // as in "a/..b/c", are fine, and so is the empty name.
    const struct {
        const char *name;
        bool safe;
    } cases[] = {
        {"/etc/passwd", false}, {"../escape", false},     {"a/../../b", false}, {"a//../b", false},
        {"..", false},          {"a/..", false},          {"..hidden/x", true}, {"./here", true},
        {"folder/", true},      {"a/..b/c", true},        {"a/b../c", true},    {"", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZipArchiveReader::isSafeName(c.name), c.safe) << c.name;
}

TEST_F(ZipArchiveReaderTest, DamagedFilesAreNoArchive)
{
    // A real archive to cut short.
    const QString good = home.filePath(u"good.zip"_s);
    ASSERT_TRUE(writeRawZip(good, {{"top/", {}, S_IFDIR | 0755}, {"top/data.bin", QByteArray(100000, 'z')}}));
    const QByteArray bytes = readFile(good);

    // A zip closes with an end record of at least 22 bytes, so losing the last 10 bytes cuts into
    // it, and losing half the file removes it.
    const struct {
        const char *name;
        QByteArray contents;
    } cases[] = {
        {"empty.zip", {}},
        {"text.zip", "this is not a zip archive at all, just some text\n"},
        {"truncated.zip", bytes.left(bytes.size() / 2)},
        {"no-end.zip", bytes.left(bytes.size() - 10)},
    };
    for (const auto &c : cases) {
        const QString path = home.filePath(QString::fromLatin1(c.name));
        writeFile(path, c.contents);
        // The braces matter: with parentheses, the statement would declare a new variable called
        // path instead of opening the file.
        EXPECT_THROW(ZipArchiveReader{path}, ZipArchiveError) << c.name;
    }
    EXPECT_THROW(ZipArchiveReader{home.filePath(u"missing.zip"_s)}, ZipArchiveError);
}

TEST_F(ZipArchiveReaderTest, RefusesEntriesThatCouldLeaveTheFolder)
{
    // The second name resolves to parent/sibling.txt, the file made in SetUp. For the link entry,
    // the data is the path the link would point to. The last two have harmless names and must be
    // refused for their file type, taken from the mode.
    const struct {
        const char *file;
        RawEntry entry;
        const char *message;
    } cases[] = {
        {"absolute.zip", {"/tmp/parvel-evil.txt", "evil"}, "not a plain file or folder"},
        {"parent.zip", {"top/../../sibling.txt", "evil"}, "not a plain file or folder"},
        {"link.zip", {"top/Documents", "../../Documents", S_IFLNK | 0777}, "not a plain file or folder"},
        {"fifo.zip", {"top/pipe", {}, S_IFIFO | 0600}, "not a plain file or folder"},
    };
    for (const auto &c : cases) {
        const QString archive = home.filePath(QString::fromLatin1(c.file));
        // The harmless entry comes first, so a reader that checked entries while unpacking would
        // leave top/ok.txt behind and fail the empty-target check.
        ASSERT_TRUE(writeRawZip(archive, {{"top/ok.txt", "fine"}, c.entry})) << c.file;
        expectRefused(archive, QString::fromLatin1(c.message));
        EXPECT_TRUE(FileTesting::tree(target).isEmpty()) << "checked before anything is unpacked: " << c.file;
    }
    // This path lies outside the home, where the comparison in expectRefused cannot see it.
    EXPECT_FALSE(QFileInfo::exists(u"/tmp/parvel-evil.txt"_s));
}

TEST_F(ZipArchiveReaderTest, NeverWritesThroughALinkInTheFolder)
{
    ASSERT_TRUE(QDir().mkpath(target + u"/Home"_s));
    // The entry names below contain nothing suspicious; the danger is a link already in the
    // target, which only a look at the folder on disk can reveal.
    ASSERT_TRUE(QFile::link(home.filePath(u"Documents"_s), target + u"/Home/Documents"_s));
    const QString archive = home.filePath(u"through-link.zip"_s);
    ASSERT_TRUE(writeRawZip(archive, {{"Home/Documents/real.txt", "overwritten"}, {"Home/Documents/new.txt", "new"}}));
    // The message must name the first entry, the one that would have overwritten the document.
    expectRefused(archive, u"Home/Documents/real.txt"_s);
    EXPECT_FALSE(QFileInfo::exists(home.filePath(u"Documents/new.txt"_s)));
}

TEST_F(ZipArchiveReaderTest, PasswordProtectedEntriesAreRefused)
{
    writeFile(home.filePath(u"plain/secret.txt"_s), "secret");
    const QString archive = home.filePath(u"locked.zip"_s);
    VantoProcessOptions options;
    // Running inside the folder lets zip store the entry as plain secret.txt, without a leading
    // path.
    options.workingDirectory = home.filePath(u"plain"_s);
    const VantoProcessResult zipped =
        VantoProcessRunner::run(u"/usr/bin/zip"_s, {u"-q"_s, u"-P"_s, u"pass"_s, archive, u"secret.txt"_s}, options);
    ASSERT_EQ(zipped.exitCode, 0) << zipped.stderrString().toStdString();
    expectRefused(archive, u"password-protected"_s);
    EXPECT_TRUE(FileTesting::tree(target).isEmpty());
}

TEST_F(ZipArchiveReaderTest, DeclaredSizesBeyondTheFreeSpaceAreRefused)
{
    // Entries of one byte each whose headers claim almost 4 GiB: unpacked, they would need
    // terabytes. The check comes before a single byte is written.
    QList<RawEntry> entries;
    // Each entry will claim 4,294,967,280 bytes, so 2000 of them declare about 8.6 TB.
    for (int i = 0; i < 2000; ++i)
        entries.append({"bomb/" + QByteArray::number(i), "x"});
    const QString archive = home.filePath(u"bomb.zip"_s);
    ASSERT_TRUE(writeRawZip(archive, entries));
    QByteArray bytes = readFile(archive);
    // Overwrites four bytes at the given offset from each signature. Sizes are little-endian, so
    // F0 FF FF FF reads as 0xFFFFFFF0, just below 0xFFFFFFFF, which zip reserves to say that the
    // size is in a zip64 field.
    const auto patch = [&bytes](const QByteArray &signature, int offset) {
        for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4))
            for (int i = 0; i < 4; ++i)
                bytes[at + offset + i] = char(i == 0 ? 0xF0 : 0xFF);
    };
    // The unpacked size is stored twice: 22 bytes into an entry's local header and 24 bytes into
    // its central directory record. Both are changed so that they agree.
    patch(QByteArray("PK\x03\x04", 4), 22);
    patch(QByteArray("PK\x01\x02", 4), 24);
    writeFile(archive, bytes);
    expectRefused(archive, u"are free"_s);
    EXPECT_TRUE(FileTesting::tree(target).isEmpty());
}

TEST_F(ZipArchiveReaderTest, AnEntryThatHoldsMoreThanItDeclaresIsCutOff)
{
    // 100 MB of zeros that compress to almost nothing, declared as 10 bytes.
    const QString archive = home.filePath(u"liar.zip"_s);
    {
        ZipArchiveWriter writer(archive);
        writer.addData("liar.bin", QByteArray(100'000'000, '\0'));
        writer.commit();
    }
    QByteArray bytes = readFile(archive);
    const auto patch = [&bytes](const QByteArray &signature, int offset) {
        for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4)) {
            const char declared[4] = {10, 0, 0, 0};
            // Four bytes replace four, so the later offsets in the archive stay valid.
            bytes.replace(at + offset, 4, declared, 4);
        }
    };
    patch(QByteArray("PK\x03\x04", 4), 22);
    patch(QByteArray("PK\x01\x02", 4), 24);
    writeFile(archive, bytes);
    // Proves that the patch took effect. With no entries, value(0) gives a default entry, so the
    // check fails without reading out of range.
    ASSERT_EQ(ZipArchiveReader(archive).entries().value(0).size, 10u);

    EXPECT_THROW(ZipArchiveReader(archive).extractAll(target), ZipArchiveError);
    // The reader may remove the partial file or leave it; what counts is that no more than the 10
    // declared bytes reached the disk.
    const std::optional<FileStatus> written = fileStatus(target + u"/liar.bin"_s);
    EXPECT_LE(written ? written->size : 0, 10u);
}

TEST_F(ZipArchiveReaderTest, UnpacksFilesAndFoldersAsWritten)
{
    writeFile(home.filePath(u"src/tool.sh"_s), "#!/bin/sh\n");
    ::chmod(QFile::encodeName(home.filePath(u"src/tool.sh"_s)).constData(), 0750);
    // Zip keeps times in two-second steps: an even time comes back exactly.
    const struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(home.filePath(u"src/tool.sh"_s)).constData(), times, 0), 0);
    // Noted after the mode and time are set, because the writer is handed this status along with
    // the path.
    const std::optional<FileStatus> info = fileStatus(home.filePath(u"src/tool.sh"_s));
    ASSERT_TRUE(info);
    // 3,145,745 bytes, an odd number, so copying in blocks of any even size ends with a partial
    // block.
    const QByteArray large(3 * 1024 * 1024 + 17, 'q');
    writeFile(home.filePath(u"src/large.bin"_s), large);
    const std::optional<FileStatus> largeInfo = fileStatus(home.filePath(u"src/large.bin"_s));
    ASSERT_TRUE(largeInfo);

    const QString archive = home.filePath(u"round.zip"_s);
    {
        ZipArchiveWriter writer(archive);
        writer.addDirectory("top/");
        writer.addDirectory("top/empty/", 0700);
        // Tests a name beyond ASCII, given as UTF-8 bytes. The folder top/bin in the next entry
        // gets no entry of its own, so unpacking has to create it.
        writer.addData("top/Caf\xc3\xa9.txt", "caf\xc3\xa9");
        writer.addFile("top/bin/tool.sh", QFile::encodeName(home.filePath(u"src/tool.sh"_s)), *info);
        writer.addFile("top/large.bin", QFile::encodeName(home.filePath(u"src/large.bin"_s)), *largeInfo);
        writer.commit();
    }

    ZipArchiveReader reader(archive);
    ASSERT_EQ(reader.entries().size(), 5);
    EXPECT_EQ(reader.entries().at(1).kind, ZipEntry::Kind::Directory);
    QList<QByteArray> seen;
    // The number counts from 1: on the first call seen is still empty, so 0 + 1 is expected before
    // the name is appended.
    reader.extractAll(target, [&](int number, int count, const QByteArray &name) {
        EXPECT_EQ(number, seen.size() + 1);
        EXPECT_EQ(count, 5);
        seen.append(name);
    });
    EXPECT_EQ(seen.size(), 5);
    EXPECT_EQ(filesBelow(target), (QMap<QString, QByteArray>{{u"top/Café.txt"_s, "café"},
                                                              {u"top/bin/tool.sh"_s, "#!/bin/sh\n"},
                                                              {u"top/large.bin"_s, large}}));
    const QFileInfo tool(target + u"/top/bin/tool.sh"_s);
    // Qt keeps permissions as one hex digit per class, so the octal mode 0750 appears as 0x0750.
    // The mask drops the separate owner digit above them.
    EXPECT_EQ(tool.permissions() & 0x0777, QFileDevice::Permissions(0x0750));
    EXPECT_EQ(tool.lastModified().toSecsSinceEpoch(), 1700000000);
    // Checked by itself because an empty folder adds no file to the map compared above.
    EXPECT_TRUE(QFileInfo(target + u"/top/empty"_s).isDir());
}

// Packing tells the bytes of the added files read of all they hold (data added in memory is not
// counted), unpacking the bytes written of all the file entries declare: rising, ending at the total.
TEST_F(ZipArchiveReaderTest, PackingAndUnpackingTellTheBytesDoneOfTheTotal)
{
    const QByteArray large(1 << 20, 'x');
    writeFile(home.filePath(u"src/large.bin"_s), large);
    writeFile(home.filePath(u"src/small.txt"_s), "small");
    const QString archive = home.filePath(u"counted.zip"_s);
    ToldBytes packed;
    {
        ZipArchiveWriter writer(archive);
        writer.addData("note.txt", "in memory");
        for (const QString &name : {u"large.bin"_s, u"small.txt"_s})
            writer.addFile(name.toUtf8(), QFile::encodeName(home.filePath(u"src/"_s + name)),
                           *fileStatus(home.filePath(u"src/"_s + name)));
        writer.commit({}, packed.callback());
    }
    // 1,048,576 + 5 = 1,048,581: the large file and "small", without the note held in memory.
    packed.expectRisingTo(quint64(large.size()) + 5);
    ToldBytes unpacked;
    // Hides the fixture's target, so this test unpacks into a folder of its own.
    const QString target = home.filePath(u"out"_s);
    QDir().mkpath(target);
    ZipArchiveReader(archive).extractAll(target, {}, unpacked.callback());
    // Now the 9 bytes of "in memory" count as well, since they are written out like the rest:
    // 1,048,590.
    unpacked.expectRisingTo(quint64(large.size()) + 5 + 9);
}

TEST_F(ZipArchiveReaderTest, WriterRefusesAFileThatChangedSinceItWasNoted)
{
    const QString source = home.filePath(u"src/data.txt"_s);
    writeFile(source, "original");
    // The status describes the original file; the swap below keeps the path but puts something
    // else behind it.
    const std::optional<FileStatus> info = fileStatus(source);
    ASSERT_TRUE(info);
    // Replaced by a link to the user's documents before the archive is written.
    ASSERT_TRUE(QFile::remove(source));
    ASSERT_TRUE(QFile::link(home.filePath(u"Documents/real.txt"_s), source));

    const QString archive = home.filePath(u"changed.zip"_s);
    ZipArchiveWriter writer(archive);
    writer.addFile("data.txt", QFile::encodeName(source), *info);
    // The refusal is expected from commit, not from addFile, and must leave no archive at the
    // destination.
    EXPECT_THROW(writer.commit(), ZipArchiveError);
    EXPECT_FALSE(QFileInfo::exists(archive));
}

} // namespace Platform
