#pragma once

#include "VantoKit/Foundation/Vision/VantoOCRLine.h"

#include <QList>
#include <QString>

// The lines recognised in one image, in the order the engine found them.
struct VantoOCRResult {
    QList<VantoOCRLine> lines;

    // The lines' texts joined by line feeds; empty without lines.
    QString fullText() const;

    friend bool operator==(const VantoOCRResult &, const VantoOCRResult &) = default;
};
