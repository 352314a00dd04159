/*
 * Checks whole-file SHA-256 digests and a cheaper fingerprint that hashes the file size plus
 * samples from both ends. Expected values are computed in memory with Qt's own hash over the exact
 * bytes that should have been fed in, so the layout of the fingerprint is pinned too. Test files
 * are written to a temporary home, and failures must surface as file errors.
 */
#include "Platform/Files/FileError.h"
#include "Support/TempHome.h"
#include "VantoKit/Foundation/Formatting/VantoChecksum.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace VantoChecksum {

namespace {

// Replaces a file of the same name, which the fingerprint test uses to alter one in place. The
// file is closed on return, so the bytes are on hand for the hash that follows.
QString write(const TempHome &home, const QString &name, const QByteArray &bytes)
{
    const QString path = home.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator generator(42);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Lowest byte first: 100000 is 0x0186A0 and becomes A0 86 01 followed by five zero bytes.
QByteArray sizeBytes(quint64 size)
{
    QByteArray bytes;
    for (int i = 0; i < 8; ++i)
        bytes.append(char((size >> (8 * i)) & 0xFF));
    return bytes;
}

} // namespace

TEST(Checksum, Sha256OfWholeFiles)
{
    TempHome home;
    EXPECT_EQ(sha256(write(home, QStringLiteral("empty"), {})),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(sha256(write(home, QStringLiteral("abc"), "abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));

    // The odd length leaves a short last piece: with chunks of 65536, three full reads cover
    // 196608 bytes and 3393 remain.
    const QByteArray content = randomBytes(200001);
    const QString path = write(home, QStringLiteral("random"), content);
    // Every chunk size gives the same digest; 0 and negative sizes fall back to the default.
    for (qint64 chunk : {qint64(1), qint64(7), qint64(4096), qint64(65536), qint64(1) << 40, qint64(0), qint64(-3)})
        EXPECT_EQ(sha256(path, chunk), hex(content)) << chunk;
}

TEST(Checksum, PartialFingerprintSamplesTheEnds)
{
    TempHome home;
    const QByteArray small = randomBytes(100);
    const QString smallPath = write(home, QStringLiteral("small"), small);
    // No longer than the sample: the size's 8 bytes, then the whole file, once.
    EXPECT_EQ(partialFingerprint(smallPath, 100), hex(sizeBytes(100) + small));
    EXPECT_EQ(partialFingerprint(smallPath, 4096), hex(sizeBytes(100) + small));
    EXPECT_EQ(partialFingerprint(write(home, QStringLiteral("empty"), {}), 16), hex(sizeBytes(0)));

    QByteArray large = randomBytes(100000);
    const QString largePath = write(home, QStringLiteral("large"), large);
    // Hashes 8 + 1000 + 1000 bytes out of 100000. The order is size, start, end, and changing it
    // would change the fingerprint.
    const QString fingerprint = partialFingerprint(largePath, 1000);
    EXPECT_EQ(fingerprint, hex(sizeBytes(100000) + large.left(1000) + large.right(1000)));
    EXPECT_EQ(fingerprint.size(), 64);

    // A change in the middle goes unseen; a change in a sampled end does not.
    large[50000] = char(~large[50000]);
    EXPECT_EQ(partialFingerprint(write(home, QStringLiteral("large"), large), 1000), fingerprint);
    // Index 99999 is the last byte, within the sampled range from 99000 on; index 50000 above lies
    // outside both samples.
    large[99999] = char(~large[99999]);
    EXPECT_NE(partialFingerprint(write(home, QStringLiteral("large"), large), 1000), fingerprint);
    // One byte more changes the size and so the fingerprint.
    EXPECT_NE(partialFingerprint(write(home, QStringLiteral("longer"), large + 'x'), 1000), fingerprint);
}

// Without samples only the size is hashed, so two different files of 4 bytes share a fingerprint.
// Equal fingerprints then say no more than equal length.
TEST(Checksum, SampleSizeOfZeroOrLessSamplesNoBytes)
{
    TempHome home;
    const QString a = write(home, QStringLiteral("a"), "aaaa");
    const QString b = write(home, QStringLiteral("b"), "bbbb");
    for (qint64 sample : {qint64(0), qint64(-1), std::numeric_limits<qint64>::min()}) {
        EXPECT_EQ(partialFingerprint(a, sample), hex(sizeBytes(4))) << sample;
        EXPECT_EQ(partialFingerprint(a, sample), partialFingerprint(b, sample));
    }
    // A huge sample is read in bounded pieces and covers the whole file.
    EXPECT_EQ(partialFingerprint(a, std::numeric_limits<qint64>::max()), hex(sizeBytes(4) + "aaaa"));
}

TEST(Checksum, UnreadableFilesThrow)
{
    TempHome home;
    const QString missing = home.filePath(QStringLiteral("missing"));
    EXPECT_THROW(sha256(missing), Platform::FileError);
    EXPECT_THROW(partialFingerprint(missing, 16), Platform::FileError);
    // The checks above already prove that this throws; the catch is there to see that the error
    // names the file.
    try {
        sha256(missing);
    } catch (const Platform::FileError &error) {
        EXPECT_EQ(error.path(), missing);
    }
    // A folder is no file to hash.
    EXPECT_THROW(sha256(home.path()), Platform::FileError);
    EXPECT_THROW(partialFingerprint(home.path(), 16), Platform::FileError);
}

} // namespace VantoChecksum
