#include "Parvel/ViewModel/Editors/ClonePreview.h"

#include "ParvelCore/Builder/CloneIconComposer.h"

IconComposer defaultIconComposer()
{
    return &CloneIconComposer::composePreviewImage;
}

QImage composeClonePreview(const IconComposer &composer, const ClonePreviewInputs &inputs, const IconStyleConfig &style,
                           const DockEffectSettings &effect, double phase, int pixelSize)
{
    const std::optional<QString> sourcePath =
        inputs.kind == CloneKind::appInstance ? inputs.sourceAppPath : std::optional<QString>();
    return composer(inputs.kind, sourcePath, inputs.displayName, inputs.webURL, style, effect, phase, pixelSize);
}
