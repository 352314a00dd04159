#pragma once

#include "ParvelCore/Model/CloneInstance.h"

#include <QByteArray>
#include <QDateTime>

namespace CloneArchiveService {

// "clone-manifest.json" of a backup archive. Unlike the store's records, all four keys are
// required with their own types; the clone inside still loads with its tolerant defaults.
struct CloneArchiveManifest {
    static constexpr qint64 currentSchemaVersion = 1;

    qint64 schemaVersion = currentSchemaVersion;
    QDateTime exportedAt;
    bool includesProfileData = false;
    CloneInstance clone;

    // Throws Json::DecodeError.
    static CloneArchiveManifest fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    // Pretty-printed, keys sorted, whole-second dates.
    QByteArray encoded() const;
    // Throws Json::DecodeError.
    static CloneArchiveManifest decode(const QByteArray &bytes);
};

} // namespace CloneArchiveService
