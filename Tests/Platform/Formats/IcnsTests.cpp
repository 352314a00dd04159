/*
 * Checks that icon entries survive encoding and decoding in order, that the largest PNG among them
 * is found by its width, and that damaged containers are refused. A helper makes just enough of a
 * PNG header for the width to be read. The damage tests change single length bytes in an otherwise
 * good container, so their offsets depend on its layout: an 8-byte file header, then entries with
 * 8-byte headers of their own.
 */
#include "Platform/Formats/Icns.h"

#include <gtest/gtest.h>

namespace {

// Builds 28 bytes: 16 up to the IHDR name, the width in big-endian order, and 8 zero bytes. A
// width of 1024 is written as 00 00 04 00.
QByteArray fakePng(quint32 width)
{
    QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    for (int shift : {24, 16, 8, 0})
        png.append(char((width >> shift) & 0xFF));
    png.append(QByteArray(8, '\0'));
    return png;
}

} // namespace

TEST(Icns, RoundTripsEntriesAndFindsTheLargestPng)
{
    // The largest image stands neither first nor last, and one entry is no PNG at all, so position
    // alone cannot give the right answer.
    const QList<Platform::Icns::Entry> entries{
        {"icp4", fakePng(16)}, {"ic10", fakePng(1024)}, {"it32", QByteArray("legacy data")}, {"ic08", fakePng(256)}};
    const QByteArray bytes = Platform::Icns::encode(entries);
    EXPECT_TRUE(bytes.startsWith("icns"));
    // Each entry costs 8 bytes plus its data: 8 + 3 * 36 + 19 makes 135.
    EXPECT_EQ(bytes.size(), 8 + 3 * (8 + 28) + (8 + 11));
    const auto decoded = Platform::Icns::decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, entries);
    EXPECT_EQ(Platform::Icns::largestPng(entries), fakePng(1024));
    EXPECT_EQ(Platform::Icns::pngWidth(fakePng(512)), 512);
    // Long enough to hold a header but without the PNG signature, so the width is 0.
    EXPECT_EQ(Platform::Icns::pngWidth("not a png at all, but long enough"), 0);
    EXPECT_FALSE(Platform::Icns::largestPng({{"it32", "x"}}));
}

TEST(Icns, RefusesDamagedFiles)
{
    const QByteArray good = Platform::Icns::encode({{"ic08", fakePng(256)}});
    QByteArray longer = good;
    // Bytes 4 to 7 hold the total in big-endian order. The good file has 8 + 8 + 28 = 44 bytes;
    // this claims 127.
    longer[7] = char(0x7F); // total length beyond the data
    QByteArray badEntry = good;
    badEntry[15] = char(0x02); // an entry shorter than its own header
    QByteArray overlong = good;
    // The entry's length sits in bytes 12 to 15 and was 36, or 0x24; with this byte it becomes
    // 0x1024, which is 4132.
    overlong[14] = char(0x10); // an entry running past the end
    for (const QByteArray &bytes : {QByteArray(), QByteArray("icns"), QByteArray("ICNS\0\0\0\x08", 8), longer,
                                    badEntry, overlong, good.left(good.size() - 1)})
        EXPECT_FALSE(Platform::Icns::decode(bytes)) << bytes.toHex().toStdString();
    // A header that counts only its own 8 bytes is a valid file without entries.
    EXPECT_TRUE(Platform::Icns::decode(QByteArray("icns\0\0\0\x08", 8)));
}
