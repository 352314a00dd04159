#pragma once

#include <QRectF>
#include <QString>

// One recognised line of text.
struct VantoOCRLine {
    QString text;
    // Normalised image coordinates, 0…1 on both axes, origin at the lower-left corner.
    QRectF boundingBox;
    // 0…1.
    float confidence = 0;

    // Exact comparison: QRectF's own operator is fuzzy.
    friend bool operator==(const VantoOCRLine &a, const VantoOCRLine &b)
    {
        return a.text == b.text && a.boundingBox.x() == b.boundingBox.x() && a.boundingBox.y() == b.boundingBox.y()
               && a.boundingBox.width() == b.boundingBox.width() && a.boundingBox.height() == b.boundingBox.height()
               && a.confidence == b.confidence;
    }
};
