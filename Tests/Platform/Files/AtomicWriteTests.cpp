#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"
#include "Support/FileTesting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace FileTesting {
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Platform::Access;

namespace {

// Runs the body under a permissive umask, so only the modes the code asks for decide.
template <class Body>
void withUmask(mode_t mask, Body body)
{
    const mode_t saved = ::umask(mask);
    body();
    ::umask(saved);
}

void age(const QString &path, int seconds)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds), QFileDevice::FileModificationTime));
}

} // namespace

TEST(AtomicWrite, OwnerOnlyFilesAre0600FromTheStartSharedOnesKeepWhatTheyReplace)
{
    QTemporaryDir dir;
    withUmask(0, [&] {
        const QString secret = dir.filePath(u"secret.json"_s);
        ASSERT_NO_THROW(Platform::writeFileAtomically(secret, "1", Access::ownerOnly));
        EXPECT_EQ(modeOf(secret), 0600u);
        // A file that was readable by others becomes private when it is next written.
        ASSERT_TRUE(QFile::setPermissions(secret, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        ASSERT_NO_THROW(Platform::writeFileAtomically(secret, "2", Access::ownerOnly));
        EXPECT_EQ(modeOf(secret), 0600u);
        EXPECT_EQ(readFile(secret), QByteArray("2"));

        const QString shared = dir.filePath(u"tool"_s);
        ASSERT_NO_THROW(Platform::writeFileAtomically(shared, "a"));
        EXPECT_EQ(modeOf(shared), 0666u);
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0750), 0);
        ASSERT_NO_THROW(Platform::writeFileAtomically(shared, "b"));
        EXPECT_EQ(modeOf(shared), 0750u);
    });
    // Nothing of the writes is left beside the files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(AtomicWrite, FilesWrittenTogetherAreWrittenWholeAndOneThatFailsStopsNoOther)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(u"a.claim"_s);
    const QString blocked = dir.filePath(u"b.claim"_s);
    const QString last = dir.filePath(u"nested/c.claim"_s);
    writeFile(first, "old");
    // A folder in its place: the rename over it fails, after every file was written.
    makeFolder(blocked + u"/inside"_s);
    try {
        Platform::writeFilesAtomically({{first, "one"}, {blocked, "two"}, {last, "three"}}, Access::ownerOnly);
        ADD_FAILURE() << "a folder in the way was replaced";
    } catch (const Platform::FileError &error) {
        EXPECT_EQ(error.path(), blocked);
    }
    EXPECT_EQ(readFile(first), QByteArray("one"));
    EXPECT_EQ(readFile(last), QByteArray("three"));
    EXPECT_EQ(modeOf(last), 0600u);
    EXPECT_TRUE(QFileInfo(blocked + u"/inside"_s).isDir());
    // No temporary copy is left of any of them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"a.claim"_s});
    EXPECT_EQ(QDir(dir.filePath(u"nested"_s)).entryList(QDir::Files | QDir::Hidden), QStringList{u"c.claim"_s});
}

TEST(AtomicWrite, StaleTemporaryFilesOfTheTargetGoYoungOnesAndOtherNamesStay)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"clones.json"_s);
    const QStringList old{u"clones.json.Ab3xZ9"_s, u"clones.json.000000"_s};
    const QStringList kept{u"clones.json.Young1"_s, u"clones.json.lock"_s, u"clones.json.corrupt-20250101T000000Z"_s,
                           u"clones.json.toolong7"_s, u"groups.json.Ab3xZ9"_s, u"clones.json"_s};
    for (const QString &name : old + kept) {
        writeFile(dir.filePath(name), "x");
        if (name != u"clones.json.Young1"_s)
            age(dir.filePath(name), 120);
    }
    Platform::removeStaleTemporaryFiles(target, 60s);
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST(CreateFolders, OwnerOnlyFoldersAre0700AndExistingOnesStayAsTheyAre)
{
    QTemporaryDir dir;
    withUmask(0, [&] {
        const QString existing = dir.filePath(u"existing"_s);
        makeFolder(existing);
        ASSERT_EQ(::chmod(QFile::encodeName(existing).constData(), 0755), 0);
        Platform::createFolders(existing + u"/store/inner"_s, Access::ownerOnly);
        EXPECT_EQ(modeOf(existing), 0755u);
        EXPECT_EQ(modeOf(existing + u"/store"_s), 0700u);
        EXPECT_EQ(modeOf(existing + u"/store/inner"_s), 0700u);
        Platform::createFolders(dir.filePath(u"open"_s));
        EXPECT_EQ(modeOf(dir.filePath(u"open"_s)), 0777u);
    });
}

TEST(RegularFile, RefusesPipesDevicesFoldersAndOversizedFilesWithAReason)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"big"_s), QByteArray(2048, 'x'));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(u"pipe"_s)).constData(), 0600), 0);
    makeLink(u"/dev/zero"_s, dir.filePath(u"zero"_s));
    const struct {
        QString path;
        const char *reason;
    } cases[] = {
        {dir.filePath(u"pipe"_s), "a named pipe"},
        {dir.filePath(u"zero"_s), "a device"},
        {dir.path(), "a folder"},
        {dir.filePath(u"big"_s), "larger than 1 KB"},
    };
    for (const auto &c : cases) {
        try {
            Platform::readRegularFile(c.path, 1024);
            ADD_FAILURE() << c.path.toStdString();
        } catch (const Platform::FileError &error) {
            EXPECT_EQ(error.path(), c.path);
            EXPECT_FALSE(error.isMissing());
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QLatin1String(c.reason))) << error.what();
        }
    }
    try {
        Platform::readRegularFile(dir.filePath(u"missing"_s), 1024);
        ADD_FAILURE();
    } catch (const Platform::FileError &error) {
        EXPECT_TRUE(error.isMissing());
    }
    EXPECT_EQ(Platform::readRegularFile(dir.filePath(u"big"_s), 2048).size(), 2048);
}

// Whether the kernel may back the memory at `address` with huge pages, as /proc/self/smaps
// says of the mapping holding it.
bool mayHoldHugePages(const void *address)
{
    QFile maps(u"/proc/self/smaps"_s);
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const auto at = quintptr(address);
    bool inside = false;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        const qsizetype colon = line.indexOf(':');
        if (dash > 0 && space > dash && (colon < 0 || colon > space)) { // "<from>-<to> <mode> …"
            bool ok = false;
            const quintptr from = line.left(dash).toULongLong(&ok, 16);
            const quintptr to = line.mid(dash + 1, space - dash - 1).toULongLong(&ok, 16);
            inside = from <= at && at < to;
        } else if (inside && line.startsWith("THPeligible:")) {
            return line.trimmed().endsWith('1');
        }
    }
    return false;
}

// A store file of megabytes is read into memory that starts on a huge page and is advised as
// huge pages to its end, so it is faulted in a few times, not once per 4 KiB; what is read and
// the array that holds it are as for any other size.
TEST(RegularFile, ALargeFileIsReadIntoHugePagesWithItsBytesIntact)
{
    QTemporaryDir dir;
    constexpr qsizetype hugePage = 2 << 20;
    QFile setting(u"/sys/kernel/mm/transparent_hugepage/enabled"_s);
    const bool hugePagesOffered = setting.open(QIODevice::ReadOnly) && !setting.readAll().contains("[never]");
    for (const qsizetype size : {qsizetype(0), qsizetype(1), hugePage - 1, hugePage, hugePage + 1, 3 * hugePage + 4321}) {
        SCOPED_TRACE(size);
        QByteArray written(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            written[i] = char('a' + i % 23);
        const QString path = writeFile(dir.filePath(QString::number(size)), written);
        QByteArray read = Platform::readRegularFile(path, 16 * hugePage);
        EXPECT_EQ(read, written);
        EXPECT_EQ(read.constData()[read.size()], '\0');
        if (size >= hugePage) {
            EXPECT_EQ(quintptr(read.constData()) % hugePage, 0u);
            EXPECT_GE(read.capacity(), size);
            if (hugePagesOffered) {
                EXPECT_TRUE(mayHoldHugePages(read.constData()));
                EXPECT_TRUE(mayHoldHugePages(read.constData() + size));
            }
        }
        // An array like any other: copied, changed apart, grown at either end and cut.
        const QByteArray copy = read;
        read.prepend('#');
        read.append("tail");
        EXPECT_EQ(copy, written);
        EXPECT_EQ(read, '#' + written + "tail");
        read.truncate(size / 2 + 1);
        EXPECT_EQ(read, '#' + written.left(size / 2));
    }
}

// A built folder takes its place in one step, whatever is there; what it replaced is left
// where the built one was.
TEST(SwapIntoPlace, ABuiltFolderReplacesWhateverIsThereInOneStep)
{
    QTemporaryDir dir;
    const QString built = dir.filePath(u".built"_s);
    const QString target = dir.filePath(u"Target.app"_s);
    writeFile(built + u"/new.txt"_s, "new");
    Platform::swapIntoPlace(built, target);
    EXPECT_EQ(readFile(target + u"/new.txt"_s), "new");
    EXPECT_FALSE(QFileInfo::exists(built));

    writeFile(built + u"/newer.txt"_s, "newer");
    Platform::swapIntoPlace(built, target);
    EXPECT_EQ(readFile(target + u"/newer.txt"_s), "newer");
    EXPECT_FALSE(QFileInfo::exists(target + u"/new.txt"_s));
    EXPECT_EQ(readFile(built + u"/new.txt"_s), "new");

    EXPECT_THROW(Platform::swapIntoPlace(dir.filePath(u"missing"_s), target), Platform::FileError);
    EXPECT_EQ(readFile(target + u"/newer.txt"_s), "newer");
}

// A copy has the source's bytes and mode; what was at the destination goes, a link there is
// replaced and never written through, and a source that is no file is refused.
TEST(CopyFile, CopiesBytesAndModeAndReplacesWhateverIsThere)
{
    QTemporaryDir dir;
    QByteArray bytes(300 * 1024, 'x');
    bytes.append("end");
    const QString source = writeFile(dir.filePath(u"program"_s), bytes);
    ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 0750), 0);
    const QString elsewhere = writeFile(dir.filePath(u"elsewhere"_s), "untouched");
    const QString copy = dir.filePath(u"copy"_s);
    makeLink(elsewhere, copy);

    Platform::copyFile(source, copy);
    EXPECT_EQ(readFile(copy), bytes);
    EXPECT_EQ(modeOf(copy), 0750u);
    EXPECT_EQ(readFile(elsewhere), QByteArray("untouched"));
    Platform::copyFile(dir.filePath(u"elsewhere"_s), copy);
    EXPECT_EQ(readFile(copy), QByteArray("untouched"));

    EXPECT_THROW(Platform::copyFile(dir.path(), dir.filePath(u"folder-copy"_s)), Platform::FileError);
    EXPECT_THROW(Platform::copyFile(dir.filePath(u"absent"_s), dir.filePath(u"absent-copy"_s)), Platform::FileError);
    EXPECT_FALSE(QFile::exists(dir.filePath(u"folder-copy"_s)));
}

} // namespace FileTesting
