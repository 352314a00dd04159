/*
 * Reads and writes icon files as an 8-byte file header followed by typed entries, each with the
 * same kind of header: four type characters, then a big-endian length that counts the header
 * itself. encode and decode mirror each other, and largestPng picks from decoded entries by asking
 * pngWidth about each one.
 */
#include "Platform/Formats/Icns.h"

#include <QtEndian>

#include <limits>

namespace Platform::Icns {
namespace {

constexpr qsizetype headerSize = 8;
const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);

void appendHeader(QByteArray &out, const QByteArray &type, quint32 length)
{
    // The type always takes four bytes, cut or padded with spaces, so the length after it stays in
    // place.
    out.append(type.left(4).leftJustified(4, ' '));
    char size[4];
    qToBigEndian(length, size);
    out.append(size, 4);
}

} // namespace

const QList<IconsetSlot> &iconsetSlots()
{
    static const QList<IconsetSlot> table{
        {"icon_16x16.png", 16, "icp4"},       {"icon_16x16@2x.png", 32, "ic11"},
        {"icon_32x32.png", 32, "icp5"},       {"icon_32x32@2x.png", 64, "ic12"},
        {"icon_128x128.png", 128, "ic07"},    {"icon_128x128@2x.png", 256, "ic13"},
        {"icon_256x256.png", 256, "ic08"},    {"icon_256x256@2x.png", 512, "ic14"},
        {"icon_512x512.png", 512, "ic09"},    {"icon_512x512@2x.png", 1024, "ic10"},
    };
    return table;
}

QByteArray encode(const QList<Entry> &entries)
{
    // The total is summed before anything is written, because it stands in the file header ahead
    // of the entries.
    quint32 total = headerSize;
    for (const Entry &entry : entries)
        total += quint32(headerSize + entry.data.size());
    QByteArray out;
    out.reserve(total);
    appendHeader(out, "icns", total);
    for (const Entry &entry : entries) {
        appendHeader(out, entry.type, quint32(headerSize + entry.data.size()));
        out.append(entry.data);
    }
    return out;
}

std::optional<QList<Entry>> decode(const QByteArray &bytes)
{
    if (bytes.size() < headerSize || !bytes.startsWith("icns"))
        return std::nullopt;
    // Bytes after the stated total are ignored; a total larger than the input is refused.
    const quint32 total = qFromBigEndian<quint32>(bytes.constData() + 4);
    if (total < headerSize || total > quint32(bytes.size()))
        return std::nullopt;
    QList<Entry> entries;
    for (qsizetype offset = headerSize; offset < qsizetype(total);) {
        if (qsizetype(total) - offset < headerSize)
            return std::nullopt;
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + offset + 4);
        // A length of at least 8 also makes each pass move forward, so a zero length cannot loop
        // forever.
        if (length < headerSize || length > quint32(qsizetype(total) - offset))
            return std::nullopt;
        entries.append({bytes.mid(offset, 4), bytes.mid(offset + headerSize, length - headerSize)});
        offset += length;
    }
    return entries;
}

int pngWidth(const QByteArray &png)
{
    // The signature, then the IHDR chunk: length, "IHDR", width, height.
    if (png.size() < 24 || !png.startsWith(pngSignature) || png.mid(12, 4) != "IHDR")
        return 0;
    const quint32 width = qFromBigEndian<quint32>(png.constData() + 16);
    // A width beyond int gives 0, which largestPng skips like data that is no PNG.
    return width > quint32(std::numeric_limits<int>::max()) ? 0 : int(width);
}

std::optional<QByteArray> largestPng(const QList<Entry> &entries)
{
    std::optional<QByteArray> best;
    int bestWidth = 0;
    for (const Entry &entry : entries) {
        const int width = pngWidth(entry.data);
        // Strictly greater, so among equal widths the first entry wins.
        if (width > bestWidth) {
            bestWidth = width;
            best = entry.data;
        }
    }
    return best;
}

} // namespace Platform::Icns
