#pragma once

#include "VantoKit/Foundation/Vision/VantoImageFeaturePrint.h"
#include "VantoKit/Foundation/Vision/VantoOCRResult.h"
#include "VantoKit/Foundation/Vision/VantoVisionError.h"

#include <QImage>
#include <QStringList>

namespace Platform {
class TextRecognizer;
}

// How far one image's content lies from another's, in pixels: x to the right, y upwards.
struct VantoImageOffset {
    double dx = 0;
    double dy = 0;
    friend bool operator==(const VantoImageOffset &, const VantoImageOffset &) = default;
};

// Text recognition and image comparison on bitmap images. Each call finishes on the calling
// thread; calls on several threads may run at once. A null image, or one with a side over
// 32767 pixels or more than 2^28 pixels, is refused with VantoVisionError: unreadableImage or
// imageTooLarge, and featurePrintUnavailable from featurePrint().
namespace VantoVisionServices {

// Tries the level asked for, then the same level kept to the processor, then the fast
// level kept to the processor; the last attempt's error is thrown.
VantoOCRResult recognizeText(const QImage &image, const QStringList &languages, bool accurate);
// The same with another engine.
VantoOCRResult recognizeText(Platform::TextRecognizer &recognizer, const QImage &image,
                             const QStringList &languages, bool accurate);

VantoImageFeaturePrint featurePrint(const QImage &image);

// The shift that moves `from`'s content onto `to`'s: to(x + dx, y + dy) ≈ from(x, y). Images
// without anything to align (both plain) give (0, 0).
VantoImageOffset translationalOffset(const QImage &from, const QImage &to);

} // namespace VantoVisionServices
