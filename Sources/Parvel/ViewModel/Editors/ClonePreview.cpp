/*
 * Draws preview frames through an exchangeable composer and tells when changed inputs need no new
 * drawing.
 */
#include "Parvel/ViewModel/Editors/ClonePreview.h"

#include "ParvelCore/Builder/CloneIconComposer.h"
#include "ParvelCore/Builder/CloneIconLabels.h"

IconComposer defaultIconComposer()
{
    return &CloneIconComposer::composePreviewImage;
}

bool drawsAlike(const ClonePreviewInputs &a, const ClonePreviewInputs &b)
{
    if (a.kind != b.kind || a.sourceAppPath != b.sourceAppPath || a.webURL != b.webURL || a.iconStyle != b.iconStyle)
        return false;
    // Equal names settle it without working out any letters; different names still draw alike when
    // their monogram texts match.
    return a.displayName == b.displayName ||
           CloneIconLabels::monogramText(a.displayName, a.webURL) == CloneIconLabels::monogramText(b.displayName, b.webURL);
}

// The style drawn is the separate argument: inputs.iconStyle is not read here.
QImage composeClonePreview(const IconComposer &composer, const ClonePreviewInputs &inputs, const IconStyleConfig &style,
                           const DockEffectSettings &effect, double phase, int pixelSize)
{
    const std::optional<QString> sourcePath =
        inputs.kind == CloneKind::appInstance ? inputs.sourceAppPath : std::optional<QString>();
    return composer(inputs.kind, sourcePath, inputs.displayName, inputs.webURL, style, effect, phase, pixelSize);
}
