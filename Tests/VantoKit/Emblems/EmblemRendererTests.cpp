/*
 * Pins down the emblem renderer: how a point size and a scale become a pixel size, when a request
 * yields no image, which requests share a cached image, and how the PNG bytes relate to the drawn
 * bitmap. The cache outlives a single test, so a test about points or first use needs an emblem
 * and pixel size nobody asked for earlier. The last test sends the same requests from several
 * threads and compares the identities of the images they get.
 */
#include "EmblemTesting.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

namespace EmblemTesting {
using namespace Qt::StringLiterals;

TEST(EmblemRenderer, PixelSizesPointSizesAndKeys)
{
    // Each row its own emblem: the cache hands a pixel size to whoever asked for it first.
    const struct {
        VantoAppIdentity::Case app;
        qreal points, scale;
        int pixels;
        qreal imagePoints;
    } cases[] = {
        {VantoAppIdentity::parvel, 16, 2, 32, 16},
        {VantoAppIdentity::quenmor, 16, 0.5, 16, 16},  // the scale counts as 1
        {VantoAppIdentity::wickle, 16, 5, 48, 16},     // ... and as 3
        {VantoAppIdentity::fethrow, 4, 2, 20, 10},     // the point size is raised to 10
        {VantoAppIdentity::olbrisk, 12, 1, 16, 12},    // 12 pixels raised to 16
        {VantoAppIdentity::marnith, 10.5, 3, 32, 10.5}, // 31.5 rounds away from zero
        {VantoAppIdentity::culvane, 10.25, 1.5, 16, 10.25},
    };
    // Pixels are points times scale, with the scale held between 1 and 3, rounded and then raised
    // to at least 16. So 10.25 at 1.5 gives 15.375 and ends at 16 pixels, while its point size
    // stays 10.25.
    for (const auto &row : cases) {
        const auto emblem = VantoEmblemRenderer::image(row.app, row.points, row.scale, true);
        ASSERT_TRUE(emblem) << row.points << "@" << row.scale;
        EXPECT_EQ(emblem->image.size(), QSize(row.pixels, row.pixels)) << row.points << "@" << row.scale;
        EXPECT_EQ(emblem->pointSize(), QSizeF(row.imagePoints, row.imagePoints)) << row.points << "@" << row.scale;
        EXPECT_TRUE(emblem->isTemplate);
    }
    // The key holds the pixel size, not points and scale, so 16 at 2 and 32 at 1 meet in one
    // entry.
    EXPECT_EQ(VantoEmblemRenderer::cacheKey(VantoAppIdentity::parvel, 32, true), u"parvel_32_tpl"_s);
    EXPECT_EQ(VantoEmblemRenderer::cacheKey(VantoAppIdentity::parvel, 32, false), u"parvel_32_glass"_s);
}

TEST(EmblemRenderer, TemplateAndGlassAreSeparateEntriesOfTheSamePixels)
{
    const auto templated = VantoEmblemRenderer::image(VantoAppIdentity::sellark, 16, 2, true);
    const auto glass = VantoEmblemRenderer::image(VantoAppIdentity::sellark, 16, 2, false);
    ASSERT_TRUE(templated && glass);
    EXPECT_TRUE(templated->isTemplate);
    EXPECT_FALSE(glass->isTemplate);
    EXPECT_EQ(templated->image, glass->image);
    // 16 points at 2 are 32 pixels, hence the size asked of bitmap().
    EXPECT_EQ(glass->image, VantoEmblemRenderer::bitmap(VantoAppIdentity::sellark, 32));
    // The template image is a mask icon for the tray.
    EXPECT_TRUE(templated->icon().isMask());
    EXPECT_FALSE(glass->icon().isMask());
}

TEST(EmblemRenderer, TheFirstImageOfAPixelSizeIsKept)
{
    const auto first = VantoEmblemRenderer::image(VantoAppIdentity::nodvane, 16, 2, false);
    const auto second = VantoEmblemRenderer::image(VantoAppIdentity::nodvane, 32, 1, false);
    ASSERT_TRUE(first && second);
    // Both requests come to 32 pixels, so the second gets the stored image with the first one's 16
    // points, not its own 32.
    EXPECT_EQ(second->pointSize(), QSizeF(16, 16));
    EXPECT_EQ(second->image.cacheKey(), first->image.cacheKey()); // the very same image
}

TEST(EmblemRenderer, NoImageForSizesThatAreNotFiniteOrTooLarge)
{
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    const qreal infinity = std::numeric_limits<qreal>::infinity();
    // An infinite scale is refused, although a large finite one such as 5 is lowered to 3. The
    // last two rows ask for 4098 and 5000 pixels.
    const std::pair<qreal, qreal> cases[] = {
        {nan, 2}, {infinity, 2}, {-infinity, 2}, {16, nan}, {16, infinity}, {1366, 3}, {5000, 1},
    };
    for (const auto &[points, scale] : cases)
        EXPECT_FALSE(VantoEmblemRenderer::image(VantoAppIdentity::parvel, points, scale, false)) << points << "@" << scale;
}

TEST(EmblemRenderer, PngDataAtAnySizeWithinBounds)
{
    // 8 and 1 lie below the 16 pixels that image() raises to; pngData() keeps the size it is
    // given.
    for (const int pixels : {64, 8, 1}) {
        const QByteArray data = VantoEmblemRenderer::pngData(VantoAppIdentity::parvel, pixels);
        QBuffer buffer;
        buffer.setData(data);
        QImageReader reader(&buffer, "png");
        const QImage decoded = reader.read();
        ASSERT_FALSE(decoded.isNull()) << pixels;
        EXPECT_EQ(decoded.size(), QSize(pixels, pixels));
        EXPECT_TRUE(decoded.hasAlphaChannel());
        // The decoded picture may have another pixel format, so it is converted to the bitmap's
        // premultiplied one before comparing.
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  VantoEmblemRenderer::bitmap(VantoAppIdentity::parvel, pixels));
    }
    for (const int pixels : {0, -1, VantoEmblemRenderer::maximumPixelSize + 1, std::numeric_limits<int>::max()})
        EXPECT_TRUE(VantoEmblemRenderer::pngData(VantoAppIdentity::parvel, pixels).isEmpty()) << pixels;
}

TEST(EmblemRenderer, ThreadsShareOneCache)
{
    constexpr int threads = 6;
    // Sized before the threads start: each worker appends to its own inner vector, so the results
    // need no lock.
    std::vector<std::vector<qint64>> seen(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&seen, t] {
            // 33 emblems at 40 pixels each, the even indices as templates and the odd ones as
            // glass.
            for (int index = 49; index < 82; ++index) {
                const auto emblem = VantoEmblemRenderer::image(identityAt(index), 20, 2, index % 2 == 0);
                seen[size_t(t)].push_back(emblem ? emblem->image.cacheKey() : -1);
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    // Every thread got the one image each request keeps.
    for (int t = 1; t < threads; ++t)
        EXPECT_EQ(seen[size_t(t)], seen[0]) << t;
    // Threads that all failed alike would also match each other, so the -1 marks are counted too.
    EXPECT_EQ(std::count(seen[0].begin(), seen[0].end(), -1), 0);
}

} // namespace EmblemTesting
