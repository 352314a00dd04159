#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// Where the catalogue in use came from.
enum class VantoAICatalogOrigin { remote, localCache, bundled };

namespace VantoAICatalogOrigins {
QString rawValue(VantoAICatalogOrigin origin);
std::optional<VantoAICatalogOrigin> fromRawValue(const QString &text);
} // namespace VantoAICatalogOrigins

// The record kept beside the cached catalogue ("sync-meta.json"). Its times are UTC texts in
// whole seconds ("2025-03-14T09:26:53Z"), kept as written.
struct VantoAIModelSyncMeta {
    std::optional<QString> etag = {};
    std::optional<QString> lastSyncedAt = {};
    std::optional<QString> lastCheckedAt = {};
    QString sourceUrl = {};
    std::optional<QString> catalogVersion = {};
    VantoAICatalogOrigin origin = VantoAICatalogOrigin::bundled;

    // Strict like the catalogue: throws Json::DecodeError.
    static VantoAIModelSyncMeta fromJson(const QJsonObject &object);
    static VantoAIModelSyncMeta decode(const QByteArray &bytes);
    QJsonObject toJson() const;
    friend bool operator==(const VantoAIModelSyncMeta &, const VantoAIModelSyncMeta &) = default;
};
