/*
 * Carries error messages as UTF-8 through std::runtime_error, and hands out one shared recogniser
 * that is created on first use.
 */
#include "Platform/Vision/TextRecognizer.h"

#include "Platform/Vision/TesseractTextRecognizer.h"

namespace Platform {

TextRecognitionError::TextRecognitionError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

TextRecognizer &TextRecognizer::system()
{
    static TesseractTextRecognizer recognizer;
    return recognizer;
}

} // namespace Platform
