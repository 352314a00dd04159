#pragma once

#include "ParvelCore/Model/CloneKind.h"
#include "ParvelCore/Model/DockIconEffectsConfig.h"
#include "ParvelCore/Model/IconStyleConfig.h"
#include "Platform/Formats/Json.h"

#include <QString>

#include <optional>

// What a clone's still icon is drawn from and where it goes: the icon file and the preview
// (CloneIconComposer::writeICNS). As JSON it reaches a drawing program of its own, which
// needs no paths: it hands back the icon file's bytes.
struct CloneIconRequest {
    CloneKind kind = CloneKind::appInstance;
    std::optional<QString> sourceAppPath;
    QString displayName;
    std::optional<QString> webURL;
    IconStyleConfig style = IconStyleConfig::cloneDefault();
    DockEffectSettings effect;
    QString icnsPath;
    std::optional<QString> previewPNGPath;

    // Throws Json::DecodeError when a key holds the wrong kind of value.
    static CloneIconRequest fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    bool operator==(const CloneIconRequest &) const = default;
    // Whether the two draw the same picture, wherever each puts it.
    bool drawsAsIn(const CloneIconRequest &other) const;
};

// Puts a drawn icon file where it goes: its 256-pixel entry as the preview first (so that
// exists even when the icon file cannot be written), then the icon file, folders made as
// needed. Throws Platform::FileError, and ParvelError::iconGenerationFailed for bytes that are
// no icon file with that entry.
void writeCloneIconFiles(const QByteArray &iconFile, const QString &icnsPath, const std::optional<QString> &previewPNGPath);
