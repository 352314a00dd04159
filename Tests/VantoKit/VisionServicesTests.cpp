/*
 * Exercises text recognition, image alignment and feature prints on images painted in the test
 * itself, so no picture files are needed. The recognition tests mostly run the real recognizer and
 * compare its lines with the painted ones, while ScriptedRecognizer replaces it to show the order
 * of the retries. The other tests measure a known shift, compare prints of similar and different
 * pictures, and check which error code an unusable image brings. Text boxes and offsets have their
 * y axis pointing up, unlike QPainter, so signs flip between what is painted and what is expected.
 */
#include "VantoKit/Foundation/Vision/VantoVisionServices.h"

#include "Platform/Vision/TextRecognizer.h"

#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

#include <thread>

namespace {

using Level = Platform::TextRecognitionLevel;

// Paints one line of text per entry in black. The height grows by 70 pixels a line: two lines give
// 220, with baselines at 90 and 160, which leaves 60 pixels below the last. The format has an
// alpha channel so that a transparent background stays transparent.
QImage textImage(const QStringList &lines, const QColor &background)
{
    QImage image(900, 80 + 70 * int(lines.size()), QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(40, 90 + 70 * int(i), lines.at(i));
    return image;
}

// Shapes and text on a grey ground, drawn `dx` to the right and `dy` down.
QImage texturedImage(int dx, int dy)
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(200, 200, 200));
    QPainter painter(&image);
    // Only what is painted afterwards moves; the grey ground is already filled and stays put.
    // Anything pushed past the edge is cut off, as the rectangle is at a dx of 90, where it would
    // reach x = 350 in a 320 pixel image.
    painter.translate(dx, dy);
    painter.setBrush(Qt::darkBlue);
    painter.drawEllipse(40, 30, 80, 60);
    painter.setBrush(Qt::darkRed);
    painter.drawRect(170, 50, 90, 40);
    painter.setBrush(Qt::darkGreen);
    painter.drawPolygon(QPolygon({QPoint(60, 200), QPoint(150, 120), QPoint(180, 210)}));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(28);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(190, 170, QStringLiteral("Parvel"));
    return image;
}

// Fails its first `failures` calls and records every call.
class ScriptedRecognizer : public Platform::TextRecognizer {
public:
    struct Call {
        QStringList languages;
        Level level;
        bool cpuOnly;
    };
    explicit ScriptedRecognizer(int failures) : m_failures(failures) {}

    QList<Platform::RecognizedTextLine> recognize(const QImage &, const QStringList &languages, Level level,
                                                  bool cpuOnly) override
    {
        // Recorded before the throw, so failed calls are listed too and the list size is the
        // number of the current call. With two failures, calls 1 and 2 throw and call 3 returns
        // lines.
        calls << Call{languages, level, cpuOnly};
        if (calls.size() <= m_failures)
            throw Platform::TextRecognitionError(QStringLiteral("failure %1").arg(calls.size()));
        // Fixed lines whatever the image holds. The boxes are measured from the lower left, so
        // "one" at y 0.5 lies above "two" at 0.2.
        return {{QStringLiteral("one"), QRectF(0.1, 0.5, 0.5, 0.2), 0.9f},
                {QStringLiteral("two"), QRectF(0.1, 0.2, 0.5, 0.2), 0.8f}};
    }

    QList<Call> calls;

private:
    int m_failures;
};

} // namespace

TEST(VisionServices, ReadsBackRenderedTextOnOpaqueAndTransparentGrounds)
{
    const QStringList lines{QStringLiteral("Parvel reads this line"), QStringLiteral("Second line 2025")};
    // Qt::transparent is black with zero alpha, so black text would vanish if the alpha were
    // simply dropped. The second round passes only if the image is laid on a lighter ground first.
    for (const QColor &background : {QColor(Qt::white), QColor(Qt::transparent)}) {
        const VantoOCRResult result = VantoVisionServices::recognizeText(textImage(lines, background),
                                                                         {QStringLiteral("en-US")}, true);
        // Stops the test here on a wrong count, since the at() calls below need both lines.
        ASSERT_EQ(result.lines.size(), 2) << result.fullText().toStdString();
        EXPECT_EQ(result.fullText(), lines.join(QLatin1Char('\n')));
        // Lower-left origin: the first line lies above the second.
        const QRectF first = result.lines.at(0).boundingBox;
        const QRectF second = result.lines.at(1).boundingBox;
        EXPECT_GT(first.y(), second.y());
        EXPECT_GT(first.x(), 0.0);
        // Boxes are fractions of the image size, so the right and top edges may not pass 1.
        EXPECT_LE(first.x() + first.width(), 1.0);
        EXPECT_LE(first.y() + first.height(), 1.0);
        EXPECT_GT(result.lines.at(0).confidence, 0.5f);
        EXPECT_LE(result.lines.at(0).confidence, 1.0f);
    }
}

TEST(VisionServices, FastLevelAndNoLanguagesReadEnglish)
{
    const QStringList lines{QStringLiteral("Quick brown fox")};
    // An empty language list is valid and must still read English, here at the fast level.
    const VantoOCRResult result = VantoVisionServices::recognizeText(textImage(lines, Qt::white), {}, false);
    EXPECT_EQ(result.fullText(), lines.first());
}

TEST(VisionServices, SeveralThreadsReadAtOnce)
{
    const QStringList texts{QStringLiteral("First thread"), QStringLiteral("Second thread"), QStringLiteral("Third thread")};
    QList<QImage> images;
    for (const QString &text : texts)
        images << textImage({text}, Qt::white);
    // Sized before the threads start, because growing the list while others write to it would be a
    // data race. Each thread assigns only the element at its own index, and the results are
    // compared after the joins.
    QStringList read(texts.size());
    std::vector<std::thread> threads;
    // The index is captured by value, as the loop changes it while threads run. Threads 0 and 2
    // read at the accurate level and thread 1 at the fast one, so both levels can overlap.
    for (qsizetype i = 0; i < texts.size(); ++i)
        threads.emplace_back([&, i] { read[i] = VantoVisionServices::recognizeText(images.at(i), {}, i % 2 == 0).fullText(); });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(read, texts);
}

TEST(VisionServices, BlankImageGivesNoLines)
{
    QImage blank(400, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // Finding no text is a normal result, not an error: no exception, an empty list and an empty
    // text.
    const VantoOCRResult result = VantoVisionServices::recognizeText(blank, {QStringLiteral("en-US")}, true);
    EXPECT_TRUE(result.lines.isEmpty());
    EXPECT_EQ(result.fullText(), QString());
}

TEST(VisionServices, LanguageWithoutInstalledDataFailsAfterAllAttempts)
{
    try {
        VantoVisionServices::recognizeText(textImage({QStringLiteral("text")}, Qt::white), {QStringLiteral("xx-YY")}, true);
        // Reached only if nothing was thrown. The error must name the language asked for, so that
        // a reader can tell which data is lacking.
        FAIL() << "no error";
    } catch (const VantoVisionError &error) {
        EXPECT_EQ(error.code(), VantoVisionError::Code::recognitionFailed);
        EXPECT_TRUE(error.reason().contains(QStringLiteral("xx-YY")));
    }
}

TEST(VisionServices, UnreadableAndHugeImagesAreRefusedByEveryOperation)
{
    const QImage null;
    // Just 40000 pixels in all, so only a limit on the side length can refuse it. One bit per
    // pixel keeps such sizes cheap to allocate.
    const QImage tooWide(40000, 1, QImage::Format_Mono);
    const QImage tooMany(20000, 20000, QImage::Format_Mono); // 400 megapixels in 50 MB
    // QImage turns null when its memory cannot be allocated, and a null image would bring the
    // unreadable code instead of the too-large one.
    ASSERT_FALSE(tooWide.isNull());
    ASSERT_FALSE(tooMany.isNull());
    const QImage good = texturedImage(0, 0);
    // Holds references, so the images above must outlive the table; copying is not needed.
    const struct {
        const QImage &image;
        VantoVisionError::Code code;
    } cases[] = {
        {null, VantoVisionError::Code::unreadableImage},
        {tooWide, VantoVisionError::Code::imageTooLarge},
        {tooMany, VantoVisionError::Code::imageTooLarge},
    };
    for (const auto &c : cases) {
        // Runs one operation and checks the code of its error. ADD_FAILURE does not leave the
        // test, so the remaining operations are still tried when one of them fails to throw.
        const auto expectCode = [&](auto operation, VantoVisionError::Code code) {
            try {
                operation();
                ADD_FAILURE() << "no error for a " << c.image.width() << "x" << c.image.height() << " image";
            } catch (const VantoVisionError &error) {
                EXPECT_EQ(error.code(), code);
                EXPECT_EQ(VantoVisionError::domain(), QStringLiteral("VantoVisionServices"));
            }
        };
        expectCode([&] { VantoVisionServices::recognizeText(c.image, {}, true); }, c.code);
        // The bad image is tried in both positions, since a check of the first argument alone
        // would let the second through.
        expectCode([&] { VantoVisionServices::translationalOffset(c.image, good); }, c.code);
        expectCode([&] { VantoVisionServices::translationalOffset(good, c.image); }, c.code);
        // Feature prints report a single code whether the image is null or too large, unlike the
        // operations above.
        expectCode([&] { VantoVisionServices::featurePrint(c.image); }, VantoVisionError::Code::featurePrintUnavailable);
    }
    EXPECT_EQ(VantoVisionError(VantoVisionError::Code::featurePrintUnavailable).localizedDescription(VantoLanguage::en),
              QStringLiteral("Could not compute image feature print."));
}

TEST(VisionServices, RecognitionFallsBackThroughThreeAttempts)
{
    // The order is the requested level, the same level on the CPU only, then the fast level on the
    // CPU only. With two failures an accurate request therefore succeeds at fast. A request that
    // starts at fast makes its second and third attempts with equal settings, and there is no
    // fourth.
    const struct {
        bool accurate;
        int failures;
        QList<std::pair<Level, bool>> expectedCalls;
        bool succeeds;
    } cases[] = {
        {true, 0, {{Level::accurate, false}}, true},
        {true, 1, {{Level::accurate, false}, {Level::accurate, true}}, true},
        {true, 2, {{Level::accurate, false}, {Level::accurate, true}, {Level::fast, true}}, true},
        {true, 3, {{Level::accurate, false}, {Level::accurate, true}, {Level::fast, true}}, false},
        {false, 3, {{Level::fast, false}, {Level::fast, true}, {Level::fast, true}}, false},
    };
    // Its content does not matter to the scripted recognizer; it only has to be an image the
    // service accepts.
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (const auto &c : cases) {
        ScriptedRecognizer recognizer(c.failures);
        try {
            const VantoOCRResult result = VantoVisionServices::recognizeText(recognizer, image, {}, c.accurate);
            // Checked on both paths, so an unexpected success fails here and an unexpected error
            // fails in the handler.
            EXPECT_TRUE(c.succeeds);
            EXPECT_EQ(result.fullText(), QStringLiteral("one\ntwo"));
            EXPECT_EQ(result.lines.at(1), (VantoOCRLine{QStringLiteral("two"), QRectF(0.1, 0.2, 0.5, 0.2), 0.8f}));
        } catch (const VantoVisionError &error) {
            EXPECT_FALSE(c.succeeds);
            // The third attempt's error, not the first two.
            EXPECT_EQ(error.reason(), QStringLiteral("failure 3"));
        }
        // The sizes must match before the loop, which indexes both lists by the same i.
        ASSERT_EQ(recognizer.calls.size(), c.expectedCalls.size()) << c.failures;
        for (qsizetype i = 0; i < recognizer.calls.size(); ++i) {
            EXPECT_EQ(recognizer.calls.at(i).level, c.expectedCalls.at(i).first) << "attempt " << i;
            EXPECT_EQ(recognizer.calls.at(i).cpuOnly, c.expectedCalls.at(i).second) << "attempt " << i;
            // The empty language list has to reach the recognizer unchanged at each attempt.
            EXPECT_TRUE(recognizer.calls.at(i).languages.isEmpty());
        }
    }
}

TEST(VisionServices, ResultValuesCompareExactly)
{
    const VantoOCRLine line{QStringLiteral("a"), QRectF(0.1, 0.2, 0.3, 0.4), 0.5f};
    VantoOCRLine otherConfidence = line;
    otherConfidence.confidence = 0.50001f;
    EXPECT_NE(line, otherConfidence);
    VantoOCRLine otherBox = line;
    // setX moves the left edge and keeps the right one, so the width changes as well. Even a
    // difference of 1e-12 must make the lines unequal.
    otherBox.boundingBox.setX(0.1 + 1e-12);
    EXPECT_NE(line, otherBox);
    EXPECT_EQ(line, (VantoOCRLine{QStringLiteral("a"), QRectF(0.1, 0.2, 0.3, 0.4), 0.5f}));

    const VantoOCRResult three{{line, line, line}};
    // Lines are joined with a newline between them and none after the last.
    EXPECT_EQ(three.fullText(), QStringLiteral("a\na\na"));
    EXPECT_EQ(three, (VantoOCRResult{{line, line, line}}));
    EXPECT_NE(three, (VantoOCRResult{{line, line}}));
}

TEST(VisionServices, MeasuresTheShiftBetweenTwoImages)
{
    const QImage original = texturedImage(0, 0);
    // Pixels in painter terms. For {-12, 7} the picture moves left and down, so the offset should
    // be near dx -12 and dy -7. The last entry checks that equal pictures give about zero.
    const struct {
        int right;
        int down;
    } shifts[] = {{12, 0}, {0, 12}, {-12, 7}, {0, 0}};
    for (const auto &shift : shifts) {
        const VantoImageOffset offset =
            VantoVisionServices::translationalOffset(original, texturedImage(shift.right, shift.down));
        // y grows upwards, so moving down is a negative dy.
        EXPECT_NEAR(offset.dx, shift.right, 1.0) << shift.right << "," << shift.down;
        EXPECT_NEAR(offset.dy, -shift.down, 1.0) << shift.right << "," << shift.down;
    }
}

TEST(VisionServices, PlainImagesHaveNothingToAlign)
{
    QImage white(200, 150, QImage::Format_RGB32);
    white.fill(Qt::white);
    QImage grey(180, 160, QImage::Format_Grayscale8);
    grey.fill(128);
    // Without any structure no shift fits better than another, so the answer must be exactly zero
    // and not a stray peak. The second pair also differs in size and pixel format, which must not
    // raise an error.
    EXPECT_EQ(VantoVisionServices::translationalOffset(white, white), (VantoImageOffset{0, 0}));
    EXPECT_EQ(VantoVisionServices::translationalOffset(white, grey), (VantoImageOffset{0, 0}));
    // Tiny images still get an answer. (A new QImage holds whatever memory it was given: fill it.)
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::black);
    QImage bar(2, 3, QImage::Format_RGB32);
    bar.fill(Qt::black);
    EXPECT_EQ(VantoVisionServices::translationalOffset(dot, bar), (VantoImageOffset{0, 0}));
}

TEST(VisionServices, FeaturePrintsTellSimilarImagesFromDifferentOnes)
{
    const QImage original = texturedImage(0, 0);
    const VantoImageFeaturePrint print = VantoVisionServices::featurePrint(original);
    // The print has a fixed length, three values for each cell of a side by side grid, so prints
    // of images of different sizes can be compared.
    EXPECT_EQ(print.data().size(), VantoImageFeaturePrint::side * VantoImageFeaturePrint::side * 3);
    EXPECT_EQ(print.computeDistance(VantoVisionServices::featurePrint(original)), 0.0f);

    QImage touched = original;
    // A single changed pixel out of 76,800 must weigh less than moving the whole picture by 90 and
    // 70.
    touched.setPixelColor(5, 5, Qt::red);
    QImage white(original.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    QImage black(original.size(), QImage::Format_RGB32);
    black.fill(Qt::black);
    const float near = print.computeDistance(VantoVisionServices::featurePrint(touched));
    const float far = print.computeDistance(VantoVisionServices::featurePrint(texturedImage(90, 70)));
    EXPECT_LT(near, far);
    EXPECT_GT(far, 0.05f);
    // White against black fixes the scale: the two extremes lie at distance 1, which gives the
    // 0.05 above its meaning.
    EXPECT_FLOAT_EQ(VantoVisionServices::featurePrint(white).computeDistance(VantoVisionServices::featurePrint(black)), 1.0f);
}
