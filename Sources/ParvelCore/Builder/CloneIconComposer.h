#pragma once

#include "ParvelCore/Builder/CloneIconRequest.h"
#include "ParvelCore/Model/CloneKind.h"
#include "ParvelCore/Model/DockIconEffectsConfig.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

// Draws a clone's icon: the source application's icon (or the user's picture, or a lettered
// tile), recoloured, masked and ringed, with a label or badge, optionally as one frame of an
// animated Dock tile. Stateless; safe to call from several threads.
namespace CloneIconComposer {

// One frame, rendered at max(pixelSize, 32) pixels with the device pixel ratio that makes its
// logical size pixelSize. Never fails: a canvas that cannot be made gives a blank 32 × 32 image.
QImage composePreviewImage(CloneKind kind, const std::optional<QString> &sourceAppPath, const QString &displayName,
                           const std::optional<QString> &webURL, const IconStyleConfig &style,
                           const DockEffectSettings &effect, double animationPhase, int pixelSize);

// The still icon as the bytes of an icon file with PNG entries from 16 to 512 pixels (what
// writeICNS writes). Throws ParvelError::iconGenerationFailed when a PNG cannot be encoded.
QByteArray composeIconFile(CloneKind kind, const std::optional<QString> &sourceAppPath, const QString &displayName,
                           const std::optional<QString> &webURL, const IconStyleConfig &style,
                           const DockEffectSettings &staticEffect);

// The still icon as an icon file with PNG entries from 16 to 512 pixels and, when a preview
// path is given, a 256-pixel PNG there (written first, so it exists even when the icon file
// cannot be written). Folders are created as needed. Throws ParvelError::iconGenerationFailed
// when a PNG cannot be encoded and Platform::FileError when a folder or file cannot be written.
void writeICNS(CloneKind kind, const std::optional<QString> &sourceAppPath, const QString &displayName,
               const std::optional<QString> &webURL, const IconStyleConfig &style,
               const DockEffectSettings &staticEffect, const QString &icnsPath,
               const std::optional<QString> &previewPNGPath);

// The icon the desktop would show for an application bundle: the picture file its Info.plist
// names (an icon file gives its largest entry); for a desktop entry, its icon from the icon
// theme. Nothing when it names none or it cannot be read.
std::optional<QImage> applicationIcon(const QString &appPath);

// Whether every picture the icon may be drawn from is an icon file (or there is none): those
// are read by Qt's own PNG reader, so drawing the icon needs no image format plugin.
bool readsOnlyIconFiles(CloneKind kind, const std::optional<QString> &sourceAppPath, const IconStyleConfig &style);

} // namespace CloneIconComposer
