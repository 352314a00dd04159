/*
 * Reads the lines of an image with tesseract: recognize turns the language tags into installed
 * models, gives a new engine a grey copy of the image and converts the boxes it finds. modelsFor
 * has to run before that engine is set up, because it calls installedLanguages, whose first call
 * also silences the engine's messages. The list of installed data is made once per process, so
 * data added later is not noticed until the next start.
 */
#include "Platform/Vision/TesseractTextRecognizer.h"

#include <QPainter>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Platform {
namespace {

// Language subtag → tesseract's name for its data.
constexpr std::pair<const char *, const char *> languageTable[] = {
    {"ar", "ara"}, {"az", "aze"}, {"bg", "bul"}, {"ca", "cat"}, {"cs", "ces"}, {"da", "dan"},
    {"de", "deu"}, {"el", "ell"}, {"en", "eng"}, {"es", "spa"}, {"fa", "fas"}, {"fi", "fin"},
    {"fr", "fra"}, {"he", "heb"}, {"hi", "hin"}, {"hr", "hrv"}, {"hu", "hun"}, {"id", "ind"},
    {"it", "ita"}, {"ja", "jpn"}, {"ko", "kor"}, {"ms", "msa"}, {"nb", "nor"}, {"no", "nor"},
    {"nl", "nld"}, {"pl", "pol"}, {"pt", "por"}, {"ro", "ron"}, {"ru", "rus"}, {"sk", "slk"},
    {"sv", "swe"}, {"th", "tha"}, {"tr", "tur"}, {"uk", "ukr"}, {"vi", "vie"},
};


// Builds the list tesseract takes for several languages, such as "deu+eng", in the order of the
// tags. A tag without installed data is dropped silently as long as another one is left; only an
// empty result throws. Tags that share a model count once: "nb" and "no" both give "nor".
QString modelsFor(const QStringList &languages)
{
    const QStringList installed = TesseractTextRecognizer::installedLanguages();
    QStringList models;
    for (const QString &tag : languages) {
        const QString model = TesseractTextRecognizer::tesseractLanguage(tag);
        if (installed.contains(model) && !models.contains(model))
            models << model;
    }
    // English stands in for an empty list only, not for tags whose data is missing.
    if (languages.isEmpty() && installed.contains(QStringLiteral("eng")))
        models << QStringLiteral("eng");
    if (models.isEmpty())
        throw TextRecognitionError(
            QStringLiteral("No text recognition data is installed for %1.")
                .arg(languages.isEmpty() ? QStringLiteral("English") : languages.join(QStringLiteral(", "))));
    return models.join(QLatin1Char('+'));
}

// Eight-bit grey; transparent parts count as white paper, as they would show on a page.
QImage grayscale(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_Grayscale8);
    // This format has no alpha channel, so drawing blends the image onto the white fill.
    // Converting the image directly would bring out whatever colour lies under its transparent
    // pixels.
    QImage flattened(image.size(), QImage::Format_RGB32);
    flattened.fill(Qt::white);
    QPainter painter(&flattened);
    painter.drawImage(0, 0, image);
    painter.end();
    return flattened.convertToFormat(QImage::Format_Grayscale8);
}

} // namespace

QStringList TesseractTextRecognizer::installedLanguages()
{
    // An engine set up without a language loads nothing but learns where the data lies.
    // It also sends the engine's messages, which would otherwise reach the program's
    // standard error, away: that setting is shared by all engines, so it is made once here,
    // before any engine reads.
    static const QStringList installed = [] {
        tesseract::TessBaseAPI probe;
        probe.Init(nullptr, "", tesseract::OEM_LSTM_ONLY);
        probe.SetVariable("debug_file", "/dev/null");
        std::vector<std::string> names;
        probe.GetAvailableLanguagesAsVector(&names);
        QStringList result;
        for (const std::string &name : names)
            if (name != "osd")
                result << QString::fromStdString(name);
        return result;
    }();
    // Initialising a local static is thread-safe: threads that arrive together wait for the one
    // probe, and later calls get the kept list.
    return installed;
}

// Outside Chinese only the first subtag counts, in either case and with "-" or "_" after it:
// "pt_BR" gives "por". For Chinese, a script or region anywhere in the tag chooses the characters,
// so "zh-TW" gives "chi_tra" and plain "zh" gives "chi_sim".
QString TesseractTextRecognizer::tesseractLanguage(const QString &tag)
{
    const QStringList parts = QString(tag).replace(QLatin1Char('_'), QLatin1Char('-')).split(QLatin1Char('-'));
    const QString language = parts.first().toLower();
    if (language == QLatin1String("zh")) {
        const bool traditional = parts.contains(QStringLiteral("Hant"), Qt::CaseInsensitive)
                                 || parts.contains(QStringLiteral("TW"), Qt::CaseInsensitive)
                                 || parts.contains(QStringLiteral("HK"), Qt::CaseInsensitive)
                                 || parts.contains(QStringLiteral("MO"), Qt::CaseInsensitive);
        return traditional ? QStringLiteral("chi_tra") : QStringLiteral("chi_sim");
    }
    for (const auto &[code, model] : languageTable)
        if (language == QLatin1String(code))
            return QString::fromLatin1(model);
    return {};
}

QList<RecognizedTextLine> TesseractTextRecognizer::recognize(const QImage &image, const QStringList &languages,
                                                             TextRecognitionLevel level, bool)
{
    if (image.isNull())
        throw TextRecognitionError(QStringLiteral("The image is empty."));
    if (image.width() > maximumSide || image.height() > maximumSide)
        throw TextRecognitionError(QStringLiteral("The image is too large to read."));

    const QByteArray models = modelsFor(languages).toUtf8();
    // Names and values are matched by index, so both vectors must keep the same length and order.
    std::vector<std::string> variables{"tessedit_do_invert"};
    std::vector<std::string> values{level == TextRecognitionLevel::accurate ? "1" : "0"};
    tesseract::TessBaseAPI engine;
    if (engine.Init(nullptr, models.constData(), tesseract::OEM_LSTM_ONLY, nullptr, 0, &variables, &values, false) != 0)
        throw TextRecognitionError(QStringLiteral("The text recognition data could not be loaded."));
    engine.SetPageSegMode(tesseract::PSM_AUTO);

    const QImage gray = grayscale(image);
    // QImage pads its rows to a multiple of four bytes, so the engine needs the real row length: a
    // grey row of 5 pixels takes 8 bytes. The 1 is the number of bytes per pixel.
    engine.SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
    // Screen images carry no resolution; this is what tesseract would guess, said quietly.
    engine.SetSourceResolution(70);
    if (engine.Recognize(nullptr) != 0)
        throw TextRecognitionError(QStringLiteral("The text recognition engine failed."));

    QList<RecognizedTextLine> lines;
    // The caller owns the iterator, but it reads data held by the engine. Being declared after the
    // engine, it is destroyed first.
    const std::unique_ptr<tesseract::ResultIterator> line(engine.GetIterator());
    if (!line)
        return lines;
    // Kept as doubles, so the divisions below give fractions instead of whole numbers.
    const double width = gray.width();
    const double height = gray.height();
    do {
        // The text comes as an array the caller must free with delete[], hence the array form of
        // the pointer. It may also be null.
        const std::unique_ptr<char[]> text(line->GetUTF8Text(tesseract::RIL_TEXTLINE));
        const QString trimmed = text ? QString::fromUtf8(text.get()).trimmed() : QString();
        // Here continue jumps to the loop's condition, so Next() still moves on to the following
        // line.
        if (trimmed.isEmpty())
            continue;
        int left = 0, top = 0, right = 0, bottom = 0;
        line->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom);
        // Tesseract counts pixels down from the top, while the result counts up from the bottom.
        // In an image 200 pixels high, a line from 20 to 50 gets y = 1 - 50/200 = 0.75 and height
        // 30/200 = 0.15. Confidence comes as a percentage, so 87 becomes 0.87.
        lines << RecognizedTextLine{
            trimmed,
            QRectF(left / width, 1.0 - bottom / height, (right - left) / width, (bottom - top) / height),
            std::clamp(line->Confidence(tesseract::RIL_TEXTLINE) / 100.0f, 0.0f, 1.0f),
        };
    } while (line->Next(tesseract::RIL_TEXTLINE));
    return lines;
}

} // namespace Platform
