#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <stdexcept>

// Reading the text in a bitmap image, one recognised line at a time.
namespace Platform {

struct RecognizedTextLine {
    QString text;
    // Normalised to 0…1 on both axes, origin at the lower-left corner.
    QRectF boundingBox;
    // 0…1.
    float confidence = 0;
};

enum class TextRecognitionLevel { fast, accurate };

// The engine could not read the image: no language data, an image it cannot take, or a
// failure inside the engine. The message says which, in English.
class TextRecognitionError : public std::runtime_error {
public:
    explicit TextRecognitionError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;

    // `languages` are language tags ("en-US", "tr", "zh-Hant"); an empty list reads English.
    // `cpuOnly` asks the engine to keep off other processors. Lines come top to bottom.
    // Throws TextRecognitionError.
    virtual QList<RecognizedTextLine> recognize(const QImage &image, const QStringList &languages,
                                                TextRecognitionLevel level, bool cpuOnly) = 0;

    // The machine's engine (tesseract). Safe to use from several threads at once.
    static TextRecognizer &system();
};

} // namespace Platform
