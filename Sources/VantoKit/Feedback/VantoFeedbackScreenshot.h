#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

// One image attached to a feedback submission; its bytes are sent unchanged.
struct VantoFeedbackScreenshot {
    QUuid id;
    QString filename;
    QString mimeType; // "image/png" for pasted images
    QByteArray data;

    // The size of `data` as a file byte count in the language ("1.5 MB").
    QString formattedSize(VantoLanguage language) const;
    // By the name's extension in any letter case: jpg and jpeg "image/jpeg", webp
    // "image/webp", gif "image/gif", anything else "image/png".
    static QString mimeTypeForFileName(const QString &fileName);
};
