#pragma once

#include "ParvelCore/Model/CloneKind.h"
#include "ParvelCore/Model/DockIconEffectsConfig.h"
#include "ParvelCore/Model/IconStyleConfig.h"
#include "Platform/Formats/Json.h"

#include <QString>

#include <optional>

// What a clone's still icon is drawn from and where it goes: the icon file and the preview
// (CloneIconComposer::writeICNS). As JSON it reaches a drawing program of its own.
struct CloneIconRequest {
    CloneKind kind = CloneKind::appInstance;
    std::optional<QString> sourceAppPath;
    QString displayName;
    std::optional<QString> webURL;
    IconStyleConfig style = IconStyleConfig::cloneDefault();
    DockEffectSettings effect;
    QString icnsPath;
    std::optional<QString> previewPNGPath;

    // Throws Json::DecodeError when a key holds the wrong kind of value; the icon file's path
    // is required.
    static CloneIconRequest fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    bool operator==(const CloneIconRequest &) const = default;
};
