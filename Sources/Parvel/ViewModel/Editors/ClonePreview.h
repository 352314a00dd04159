#pragma once

#include "ParvelCore/Model/CloneKind.h"
#include "ParvelCore/Model/DockIconEffectsConfig.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

// What the editors' previews draw a clone's icon from: the embedding screen's values.
struct ClonePreviewInputs {
    CloneKind kind = CloneKind::appInstance;
    std::optional<QString> sourceAppPath;
    QString displayName;
    std::optional<QString> webURL;
    IconStyleConfig iconStyle;

    bool operator==(const ClonePreviewInputs &) const = default;
};

// The composer the previews call: CloneIconComposer::composePreviewImage unless a test gives
// another.
using IconComposer = std::function<QImage(CloneKind kind, const std::optional<QString> &sourceAppPath,
                                          const QString &displayName, const std::optional<QString> &webURL,
                                          const IconStyleConfig &style, const DockEffectSettings &effect,
                                          double animationPhase, int pixelSize)>;
IconComposer defaultIconComposer();

// Whether the two draw the same picture: a name reaches it only as the letters of a lettered
// tile, so a name typed on past its first two words draws nothing again.
bool drawsAlike(const ClonePreviewInputs &a, const ClonePreviewInputs &b);

// One preview frame; a web app never passes the source application's path on.
QImage composeClonePreview(const IconComposer &composer, const ClonePreviewInputs &inputs, const IconStyleConfig &style,
                           const DockEffectSettings &effect, double phase, int pixelSize);
