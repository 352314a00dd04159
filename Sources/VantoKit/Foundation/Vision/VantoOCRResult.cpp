/*
 * Builds the plain text of a recognition result, leaving out boxes and confidences.
 */
#include "VantoKit/Foundation/Vision/VantoOCRResult.h"

#include <QStringList>

QString VantoOCRResult::fullText() const
{
    QStringList texts;
    for (const VantoOCRLine &line : lines)
        texts << line.text;
    return texts.join(QLatin1Char('\n'));
}
