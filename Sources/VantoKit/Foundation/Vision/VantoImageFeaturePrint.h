#pragma once

#include <QImage>
#include <QList>

// A small description of how an image looks, to tell similar images from different ones:
// the image scaled to 32 × 32 colour samples.
class VantoImageFeaturePrint {
public:
    static constexpr int side = 32;

    // The image must be readable (not null).
    explicit VantoImageFeaturePrint(const QImage &image);

    // side × side × 3 values in 0…1: red, green, blue per sample, rows from the top.
    const QList<float> &data() const { return m_data; }
    // Root-mean-square difference of the samples: 0 for identical looks, 1 for black
    // against white.
    float computeDistance(const VantoImageFeaturePrint &other) const;

private:
    QList<float> m_data;
};
