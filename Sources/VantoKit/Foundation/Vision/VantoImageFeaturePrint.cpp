/*
 * Reduces an image to a fixed-length list of colour samples and compares two such lists. Each
 * print holds 32 × 32 × 3 = 3072 values, so images of different sizes and proportions can be
 * compared index by index.
 */
#include "VantoKit/Foundation/Vision/VantoImageFeaturePrint.h"

#include <QPainter>

#include <cmath>

VantoImageFeaturePrint::VantoImageFeaturePrint(const QImage &image)
{
    // Transparent parts count as white, as they would show on a page.
    QImage samples(side, side, QImage::Format_RGB32);
    samples.fill(Qt::white);
    QPainter painter(&samples);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, side, side),
                      image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    painter.end();

    m_data.reserve(side * side * 3);
    for (int y = 0; y < side; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(samples.constScanLine(y));
        for (int x = 0; x < side; ++x)
            m_data << qRed(row[x]) / 255.0f << qGreen(row[x]) / 255.0f << qBlue(row[x]) / 255.0f;
    }
}

float VantoImageFeaturePrint::computeDistance(const VantoImageFeaturePrint &other) const
{
    double sum = 0;
    for (qsizetype i = 0; i < m_data.size(); ++i) {
        const double difference = m_data.at(i) - other.m_data.at(i);
        sum += difference * difference;
    }
    // Dividing by the count keeps the result within 0…1: black against white sums to 3072, and the
    // root of 3072 / 3072 is 1.
    return float(std::sqrt(sum / double(m_data.size())));
}
