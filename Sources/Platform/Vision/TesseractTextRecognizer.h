#pragma once

#include "Platform/Vision/TextRecognizer.h"

namespace Platform {

// Tesseract's LSTM engine with the installed language data. Every call sets up its own
// engine, so calls on several threads do not meet. Tesseract runs only on the processor,
// so `cpuOnly` changes nothing; the fast level skips the second pass over inverted text.
class TesseractTextRecognizer final : public TextRecognizer {
public:
    // Tesseract keeps its coordinates in 16 bits.
    static constexpr int maximumSide = 32767;

    QList<RecognizedTextLine> recognize(const QImage &image, const QStringList &languages,
                                        TextRecognitionLevel level, bool cpuOnly) override;

    // The language data tesseract finds ("eng", "tur", …), without the script detector.
    static QStringList installedLanguages();
    // The tesseract language of a tag; empty when the tag names no language tesseract knows.
    static QString tesseractLanguage(const QString &tag);
};

} // namespace Platform
