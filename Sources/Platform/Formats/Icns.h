#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Apple icon files ("icns"): a header and a list of typed entries. We write only PNG
// entries; reading keeps every entry so a caller can take the PNG ones it understands.
namespace Platform::Icns {

struct Entry {
    QByteArray type; // four characters, e.g. "ic10"
    QByteArray data;

    bool operator==(const Entry &) const = default;
};

// One file of an iconset folder ("icon_32x32@2x.png" and the like).
struct IconsetSlot {
    const char *fileName;
    int pixels;
    const char *type;
};

// The ten iconset files in their usual order, with their pixel sizes and entry types.
const QList<IconsetSlot> &iconsetSlots();

QByteArray encode(const QList<Entry> &entries);
// Nothing when the bytes are no well-formed icon file.
std::optional<QList<Entry>> decode(const QByteArray &bytes);

// The PNG entry with the most pixels, or nothing when the file holds none.
std::optional<QByteArray> largestPng(const QList<Entry> &entries);
// Pixel width of PNG data from its header; 0 when the data is no PNG.
int pngWidth(const QByteArray &png);

} // namespace Platform::Icns
