/*
 * Carries a drawing request through JSON and puts the finished icon file on disk. Reading and
 * writing share one table of fields, so the keys of both directions agree. The preview is taken
 * from the icon file's own entries, so no second drawing is needed.
 */
#include "ParvelCore/Builder/CloneIconRequest.h"

#include "ParvelCore/Model/ParvelError.h"
#include "Platform/Files/Files.h"
#include "Platform/Formats/Icns.h"

#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// `auto &r` binds both to a request being filled and to the const one toJson writes. A member
// added to the struct needs a line here, or it is lost on the way through JSON.
const auto iconRequestKeys = [](auto &r, auto &&field) {
    field(u"kind"_s, r.kind, cloneKindNames);
    field(u"sourceAppPath"_s, r.sourceAppPath);
    field(u"displayName"_s, r.displayName);
    field(u"webURL"_s, r.webURL);
    field(u"style"_s, r.style);
    field(u"effect"_s, r.effect);
    field(u"icnsPath"_s, r.icnsPath);
    field(u"previewPNGPath"_s, r.previewPNGPath);
};

} // namespace

CloneIconRequest CloneIconRequest::fromJson(const Json::Reader &reader)
{
    return Json::readFields<CloneIconRequest>(reader, iconRequestKeys);
}

QJsonObject CloneIconRequest::toJson() const { return Json::writeFields(*this, iconRequestKeys); }

bool CloneIconRequest::drawsAsIn(const CloneIconRequest &other) const
{
    // Evening out both paths on a copy lets the defaulted comparison judge the rest, so a member
    // added later counts as part of the picture.
    CloneIconRequest placed = *this;
    placed.icnsPath = other.icnsPath;
    placed.previewPNGPath = other.previewPNGPath;
    return placed == other;
}

void writeCloneIconFiles(const QByteArray &iconFile, const QString &icnsPath, const std::optional<QString> &previewPNGPath)
{
    // Without a preview path the bytes are not decoded at all. Bytes that fail to decode become an
    // empty list and end in the same exception as a file lacking the entry.
    if (previewPNGPath) {
        // Every 256-pixel entry holds the same picture.
        const QList<Platform::Icns::Entry> entries = Platform::Icns::decode(iconFile).value_or(QList<Platform::Icns::Entry>());
        const auto isPreview = [](const Platform::Icns::Entry &entry) {
            const QList<Platform::Icns::IconsetSlot> &sizes = Platform::Icns::iconsetSlots();
            return std::any_of(sizes.begin(), sizes.end(), [&entry](const Platform::Icns::IconsetSlot &slot) {
                return slot.pixels == 256 && entry.type == slot.type;
            });
        };
        const auto preview = std::find_if(entries.begin(), entries.end(), isPreview);
        // Thrown before any folder or file is made, so neither output is touched.
        if (preview == entries.end())
            throw ParvelError::iconGenerationFailed(QStringLiteral("The drawn icon file holds no 256-pixel picture."));
        // The thumbnails live in the store's folder, which is made for the user alone.
        Platform::createFolders(QFileInfo(*previewPNGPath).absolutePath(), Platform::Access::ownerOnly);
        Platform::writeFileAtomically(*previewPNGPath, preview->data, Platform::Access::shared, Platform::Durability::unsynced);
    }
    // Both are drawn again by a rebuild: not waited for on the disk.
    Platform::createFolders(QFileInfo(icnsPath).absolutePath());
    Platform::writeFileAtomically(icnsPath, iconFile, Platform::Access::shared, Platform::Durability::unsynced);
}
