/*
 * Describes an attached image for display and upload: its size as localized text and a MIME type
 * taken from the file name alone.
 */
#include "VantoKit/Feedback/VantoFeedbackScreenshot.h"

#include "VantoKit/Foundation/Localization/VantoByteCount.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

QString VantoFeedbackScreenshot::formattedSize(VantoLanguage language) const
{
    return vantoByteCount(data.size(), Platform::ByteCountStyle::File, language);
}

QString VantoFeedbackScreenshot::mimeTypeForFileName(const QString &fileName)
{
    // suffix() is what follows the last dot, so "shot.old.JPG" gives "jpg".
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == u"jpg"_s || extension == u"jpeg"_s)
        return u"image/jpeg"_s;
    if (extension == u"webp"_s || extension == u"gif"_s)
        return u"image/"_s + extension;
    return u"image/png"_s;
}
