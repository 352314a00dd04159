/*
 * Checks the glass controls by drawing them and reading single pixels. Most tests follow one
 * pattern: make the widget at its size hint, render it alone on a transparent image, and compare
 * alpha at a point of the fill and a point of the border with values worked out from the design
 * tokens. Behaviour over time, such as press easing and spinner turning, is observed by running
 * the event loop. The last two tests cover the stored pictures that shapes and surfaces are copied
 * from, including the memory these hold.
 */
#include "GlassTesting.h"
#include "Support/PaintCounter.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGlassCard.h"
#include "VantoKit/Chrome/VantoGlassInputField.h"
#include "VantoKit/Chrome/VantoGlassSurface.h"
#include "VantoKit/Chrome/VantoGroundBackground.h"
#include "VantoKit/Chrome/VantoPrimaryButtonStyle.h"
#include "VantoKit/Chrome/VantoSpinner.h"
#include "VantoKit/Chrome/VantoToastBanner.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Compares red, green and blue but not alpha, which the tests check separately; a failure prints
// the whole colour with its alpha.
void expectColor(const QColor &actual, const QColor &expected, int tolerance = 2)
{
    EXPECT_NEAR(actual.red(), expected.red(), tolerance) << actual.name(QColor::HexArgb).toStdString();
    EXPECT_NEAR(actual.green(), expected.green(), tolerance) << actual.name(QColor::HexArgb).toStdString();
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << actual.name(QColor::HexArgb).toStdString();
}

} // namespace

TEST(VantoTextStyle, SizesAndWeightsInLogicalPixels)
{
    const struct {
        VantoTextStyle style;
        int pixelSize;
        QFont::Weight weight;
    } cases[] = {
        {VantoTextStyle::headline, 13, QFont::Bold},   {VantoTextStyle::body, 13, QFont::Normal},
        {VantoTextStyle::callout, 12, QFont::Normal},  {VantoTextStyle::subheadline, 11, QFont::Normal},
        {VantoTextStyle::caption, 10, QFont::Normal},  {VantoTextStyle::caption2, 10, QFont::Medium},
    };
    for (const auto &entry : cases) {
        const QFont font = vantoFont(entry.style);
        EXPECT_EQ(font.pixelSize(), entry.pixelSize);
        // Qt reports a point size of -1 for a font whose size was set in pixels.
        EXPECT_EQ(font.pointSize(), -1) << "sized in pixels, never points";
        EXPECT_EQ(font.weight(), entry.weight);
        // A weight passed in replaces the style's own, as with the bold headline, which becomes
        // medium.
        EXPECT_EQ(vantoFont(entry.style, QFont::Medium).weight(), QFont::Medium);
    }
    // Halves round up: 12.5 gives 13 and 9.5 gives 10.
    EXPECT_EQ(vantoSystemFont(12.5).pixelSize(), 13);
    EXPECT_EQ(vantoSystemFont(9.5, QFont::Bold).pixelSize(), 10);

    const QFont mono = vantoMonospaced(vantoFont(VantoTextStyle::caption2));
    EXPECT_EQ(mono.pixelSize(), 10);
    EXPECT_EQ(mono.weight(), QFont::Medium);
    // QFontInfo describes the font that was actually matched, so this fails if a proportional font
    // is substituted.
    EXPECT_TRUE(QFontInfo(mono).fixedPitch());
}

TEST(VantoGroundBackground, PaintsThePaletteCornerToCornerAndLetsClicksThrough)
{
    const VantoProductPalette palette = VantoProductPalette::deepViolet;
    QWidget window;
    window.resize(800, 600);
    auto *underneath = new QPushButton(u"Beneath"_s, &window);
    underneath->setGeometry(350, 280, 100, 40);
    auto *ground = new VantoGroundBackground(palette, &window);
    ground->setGeometry(window.rect());
    // The ground lies above the button here, so a click reaches the button only because the ground
    // lets it through.
    ground->raise();
    window.show();

    EXPECT_TRUE(ground->testAttribute(Qt::WA_TransparentForMouseEvents));
    // childAt passes over widgets that are transparent for mouse events, so it finds the button,
    // which covers (400, 300), and nothing at (20, 20).
    EXPECT_EQ(window.childAt(400, 300), underneath);
    EXPECT_EQ(window.childAt(20, 20), nullptr) << "no widget of its own takes the click";

    underneath->hide();
    const QImage image = ground->grab().toImage();
    Screenshots::save(image, u"VantoKitUI"_s, u"ground-deepViolet"_s);
    const VantoGroundStops stops = palette.groundStops();
    // The gradient runs through the rectangle's own corners: the other two corners lie halfway
    // (and beyond the glow's reach).
    expectColor(image.pixelColor(799, 0), stops.middle);
    expectColor(image.pixelColor(799, 599), stops.bottomRight);
    expectColor(image.pixelColor(0, 599), stops.middle);
    // The glow brightens the top-leading corner by white at 0.09.
    const QColor corner = image.pixelColor(0, 0);
    // White at 0.09 over a channel of 100 gives 100 + 155 × 0.09 = 113.95, rounded to 114.
    const auto glowOver = [](int channel) { return qRound(channel + (255 - channel) * 0.09); };
    expectColor(corner, QColor(glowOver(stops.topLeft.red()), glowOver(stops.topLeft.green()), glowOver(stops.topLeft.blue())));

    // Right to left the glow and the gradient start at the top right.
    ground->setLayoutDirection(Qt::RightToLeft);
    const QImage mirrored = ground->grab().toImage();
    // The mirrored corner is compared with the colour already read at the top left, so both glow
    // and gradient have to move over.
    expectColor(mirrored.pixelColor(799, 0), corner);
    expectColor(mirrored.pixelColor(0, 599), stops.bottomRight);
}

TEST(VantoGlassCard, PaddingAroundTheContentBorderInside)
{
    for (const int padding : {16, 0}) {
        auto *content = new QWidget;
        content->setFixedSize(100, 40);
        VantoGlassCard card(padding, 14, content);
        card.adjustSize();
        card.show();
        // With a padding of 16 the card is 132 by 72; with 0 it is exactly the content's 100 by
        // 40.
        EXPECT_EQ(card.size(), QSize(100 + 2 * padding, 40 + 2 * padding));
        EXPECT_EQ(content->geometry(), QRect(padding, padding, 100, 40));
    }

    auto *content = new QWidget;
    content->setFixedSize(100, 40);
    VantoGlassCard card(16, 14, content);
    card.adjustSize();
    // The card is 132 by 72, so (66, 36) is its centre, column 131 its last and row 71 its last.
    const QImage image = renderAlone(&card);
    saveOnGround(&card, u"glass-card-16"_s);
    const double surface = VantoGlassTokens::surface1().alphaF();
    const double border = VantoGlassTokens::borderSubtle().alphaF();
    EXPECT_NEAR(image.pixelColor(66, 36).alpha(), 255 * surface, 2);
    // The border's outer pixels are the card's own edge, never outside it.
    EXPECT_NEAR(image.pixelColor(0, 36).alpha(), overAlpha(border, surface), 2);
    EXPECT_NEAR(image.pixelColor(131, 36).alpha(), overAlpha(border, surface), 2);
    EXPECT_NEAR(image.pixelColor(66, 71).alpha(), overAlpha(border, surface), 2);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "rounded corner";
    expectColor(image.pixelColor(66, 36), Qt::white);
}

TEST(VantoPrimaryButtonStyle, LookAndPressAnimation)
{
    VantoPrimaryButtonStyle button(u"Create Clone"_s);
    EXPECT_EQ(button.font().pixelSize(), 13);
    EXPECT_EQ(button.font().weight(), QFont::DemiBold);
    const QFontMetricsF metrics(button.font());
    // The hint is the title's own measure plus 28 across and 14 down. The tolerance of 1 allows
    // for rounding to whole pixels.
    EXPECT_NEAR(button.sizeHint().width(), metrics.horizontalAdvance(u"Create Clone"_s) + 28, 1);
    EXPECT_NEAR(button.sizeHint().height(), metrics.height() + 14, 1);
    button.resize(button.sizeHint());
    button.show();
    EXPECT_EQ(button.pressDuration(), 120);

    const int middle = button.height() / 2;
    QImage image = renderAlone(&button);
    saveOnGround(&button, u"primary-button"_s);
    // Row 2 lies in the padding above the title, so no letter can disturb the reading.
    EXPECT_NEAR(image.pixelColor(button.width() / 2, 2).alpha(), 0.96 * 255, 1.5);
    expectColor(image.pixelColor(button.width() / 2, 2), Qt::white);
    EXPECT_GT(image.pixelColor(0, middle).alpha(), 240) << "the fill reaches the edge";

    // Connected before the press, so that it records each step of the easing.
    QSignalSpy progress(&button, &VantoPrimaryButtonStyle::pressProgressChanged);
    QTest::mousePress(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_TRUE(button.isDown());
    EXPECT_LT(button.pressProgress(), 1) << "the press eases in over time";
    EXPECT_TRUE(QTest::qWaitFor([&] { return button.pressProgress() == 1; }, 5000));
    // More than one change shows that the look passed through values between 0 and 1.
    EXPECT_GT(progress.count(), 1);
    image = renderAlone(&button);
    saveOnGround(&button, u"primary-button-pressed"_s);
    // The fill's alpha falls from about 245 (0.96) to about 209 (0.82) when pressed.
    EXPECT_NEAR(image.pixelColor(button.width() / 2, 2).alpha(), 0.82 * 255, 1.5);
    // Scaled to 0.98 about the centre: the outermost column is left empty.
    EXPECT_LT(image.pixelColor(0, middle).alpha(), 10);

    QTest::mouseRelease(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return button.pressProgress() == 0; }, 5000));
    EXPECT_NEAR(renderAlone(&button).pixelColor(button.width() / 2, 2).alpha(), 0.96 * 255, 1.5);

    // Without a duration the look jumps.
    button.setPressDuration(0);
    QTest::mousePress(&button, Qt::LeftButton, {}, button.rect().center());
    // Read straight after the press with no wait, so a duration of 0 has to set the end value at
    // once.
    EXPECT_EQ(button.pressProgress(), 1);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_EQ(button.pressProgress(), 0);
}

TEST(VantoPrimaryButtonStyle, TheRoundedShapeIsTheHitArea)
{
    VantoPrimaryButtonStyle button(u"Save"_s);
    button.resize(button.sizeHint());
    button.show();
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    // (QTest reads the point (0, 0) as the centre.)
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicks.count(), 0) << "outside the rounded corner";
    // At half height the rounding does not cut in, so a point 2 pixels from the left edge still
    // hits.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(2, button.height() / 2));
    EXPECT_EQ(clicks.count(), 1);
}

TEST(VantoGlassButtonStyle, ActiveAndPressedLooks)
{
    const double surface2 = VantoGlassTokens::surface2().alphaF();
    const double surface3 = VantoGlassTokens::surface3().alphaF();
    const double subtle = VantoGlassTokens::borderSubtle().alphaF();
    const double strong = VantoGlassTokens::borderStrong().alphaF();
    // Active and pressed act independently: active swaps in the stronger surface and border, and
    // pressed multiplies both alphas by 0.78.
    const struct {
        bool active;
        bool pressed;
        double fill;
        double border;
        const char *name;
    } cases[] = {
        {false, false, surface2, subtle, "glass-button"},
        {true, false, surface3, strong, "glass-button-active"},
        {false, true, surface2 * 0.78, subtle * 0.78, "glass-button-pressed"},
        {true, true, surface3 * 0.78, strong * 0.78, "glass-button-active-pressed"},
    };
    for (const auto &entry : cases) {
        // Each case gets a button of its own, so no pressed state carries over.
        VantoGlassButtonStyle button(u"Refresh"_s, entry.active);
        button.resize(button.sizeHint());
        button.show();
        if (entry.pressed)
            QTest::mousePress(&button, Qt::LeftButton, {}, button.rect().center());
        // Drawn right after the press, without waiting, so this style's pressed look has to appear
        // at once, where the primary button eases in.
        const QImage image = renderAlone(&button);
        saveOnGround(&button, QString::fromLatin1(entry.name));
        const int x = button.width() / 2;
        EXPECT_NEAR(image.pixelColor(x, 2).alpha(), 255 * entry.fill, 1.5) << entry.name;
        // Row 0 is the border over the fill, so the two alphas are combined rather than added.
        EXPECT_NEAR(image.pixelColor(x, 0).alpha(), overAlpha(entry.border, entry.fill), 1.5) << entry.name;
        expectColor(image.pixelColor(x, 2), Qt::white);
        if (entry.pressed)
            QTest::mouseRelease(&button, Qt::LeftButton, {}, button.rect().center());
    }

    VantoGlassButtonStyle plain(u"Refresh"_s);
    EXPECT_EQ(plain.font().pixelSize(), 13) << "12.5 rounds to whole pixels";
    EXPECT_EQ(plain.font().weight(), QFont::Medium);
    const QFontMetricsF metrics(plain.font());
    // The same measure as for the primary button, with a tighter 22 across and 12 down.
    EXPECT_NEAR(plain.sizeHint().width(), metrics.horizontalAdvance(u"Refresh"_s) + 22, 1);
    EXPECT_NEAR(plain.sizeHint().height(), metrics.height() + 12, 1);

    // A checked segment is an active one.
    QSignalSpy activeChanges(&plain, &VantoGlassButtonStyle::activeChanged);
    plain.setCheckable(true);
    // Being checkable alone does not make the button active; being checked does.
    EXPECT_FALSE(plain.isActive());
    plain.setChecked(true);
    EXPECT_TRUE(plain.isActive());
    plain.setActive(true);
    plain.setActive(true);
    // Checking the button and then setting it active twice gives one signal in all, so a call that
    // changes nothing stays silent.
    EXPECT_EQ(activeChanges.count(), 1);
}

TEST(VantoStyledButton, TitlesShowExactlyAndBusyAddsASpinner)
{
    VantoGlassButtonStyle button(u"Send Feedback & Ideas"_s);
    EXPECT_EQ(button.title(), u"Send Feedback & Ideas"_s);
    // A single ampersand in a button's text marks a shortcut letter in Qt. Doubling it shows the
    // character itself, and title() still returns the text as given.
    EXPECT_EQ(button.text(), u"Send Feedback && Ideas"_s);
    EXPECT_TRUE(QKeySequence::mnemonic(button.text()).isEmpty());

    // Kept as the reference: busy has to add the spinner's width and a gap of 5 to it, and idle
    // has to return to it.
    const int idle = button.sizeHint().width();
    button.resize(button.sizeHint());
    button.show();
    button.setBusy(true);
    auto *spinner = button.findChild<VantoSpinner *>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_TRUE(spinner->isSpinning());
    EXPECT_EQ(button.sizeHint().width(), idle + VantoSpinner::mini + 5);
    // The wider hint does not resize a button that stands alone, so it is resized here before the
    // spinner's place is read.
    button.resize(button.sizeHint());
    // 11 is half of the 22 that the hint adds to the title.
    EXPECT_EQ(spinner->geometry().left(), 11);
    saveOnGround(&button, u"glass-button-busy"_s);
    button.setBusy(false);
    // The spinner object is kept and only hidden, so the pointer found above is still good.
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_FALSE(spinner->isSpinning());
    EXPECT_EQ(button.sizeHint().width(), idle);

    // Too narrow: the title is cut, never wrapped.
    EXPECT_EQ(button.minimumSizeHint().height(), button.sizeHint().height());
    // The minimum is narrower at the same height, so a layout may squeeze the button but the title
    // stays on one line.
    EXPECT_LT(button.minimumSizeHint().width(), idle);
}

// The spinner repaints only when its picture changes, twelve times a turn, not on every tick of
// the animation: in a window that is composited whole on each update (one holding a web view)
// every repaint redraws the window.
TEST(VantoSpinner, RepaintsOncePerSpokeNotPerAnimationTick)
{
    // Declared before the spinner, so the filter outlives the widget it watches.
    PaintCounter counter;
    VantoSpinner spinner(VantoSpinner::small);
    spinner.installEventFilter(&counter);
    spinner.show();
    ASSERT_TRUE(spinner.isSpinning());
    QElapsedTimer turning;
    turning.start();
    while (turning.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Read again after the loop, because the last round of events may have run past 1500 ms and
    // the limit has to allow for that.
    const qint64 elapsed = turning.elapsed();
    spinner.hide();
    // A turn takes a second: twelve spokes a second at most, and the first paint when shown.
    EXPECT_GE(counter.paints, 2);
    // The division drops the started second and the 1 puts it back: 1500 ms allows 2 + 12 × 2 = 26
    // paints, 2100 ms allows 38.
    EXPECT_LE(counter.paints, 2 + 12 * (elapsed / 1000 + 1)) << elapsed << " ms";
}

TEST(VantoGlassInputField, PlainFieldOnAGlassShape)
{
    QLineEdit field;
    field.setPlaceholderText(u"Name"_s);
    vantoGlassInputField(&field, 8, 10, 5);
    // Styling the same field again must not stack a second background; the child count below stays
    // at 1.
    vantoGlassInputField(&field, 8, 10, 5);
    EXPECT_FALSE(field.hasFrame());
    EXPECT_EQ(field.font().pixelSize(), 13);
    EXPECT_EQ(field.font().weight(), QFont::Normal);
    EXPECT_EQ(field.textMargins(), QMargins(10, 5, 10, 5));
    EXPECT_EQ(field.palette().color(QPalette::Text), VantoGlassTokens::textPrimary());
    EXPECT_EQ(field.findChildren<QObject *>(u"vantoGlassInputFieldBackground"_s).size(), 1);

    field.resize(200, field.sizeHint().height());
    // The 10 is the top and bottom text margin of 5 each.
    EXPECT_GE(field.height(), QFontMetrics(field.font()).height() + 10);
    field.show();
    const QImage image = renderAlone(&field);
    saveOnGround(&field, u"glass-input-field"_s);
    const double surface = VantoGlassTokens::surface2().alphaF();
    // Column 190 is near the right end, clear of the short placeholder on the left.
    EXPECT_NEAR(image.pixelColor(190, field.height() / 2).alpha(), 255 * surface, 1.5);
    EXPECT_NEAR(image.pixelColor(100, 0).alpha(), overAlpha(VantoGlassTokens::borderSubtle().alphaF(), surface), 1.5);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "rounded corner";
}

TEST(VantoSpinner, TurnsOnlyWhileShown)
{
    QWidget window;
    auto *spinner = new VantoSpinner(VantoSpinner::small, &window);
    EXPECT_EQ(spinner->sizeHint(), QSize(16, 16));
    EXPECT_FALSE(spinner->isSpinning());
    window.show();
    // Showing the window shows its child as well, and the spinner starts within that call, before
    // any event is processed.
    EXPECT_TRUE(spinner->isSpinning());
    const QImage first = renderAlone(spinner);
    // Compares with the first picture until one differs, which proves that the turning reaches the
    // drawing and not just the flag.
    EXPECT_TRUE(QTest::qWaitFor([&] { return renderAlone(spinner) != first; }, 5000));
    saveOnGround(spinner, u"spinner"_s, 8);
    window.hide();
    EXPECT_FALSE(spinner->isSpinning());
}

TEST(VantoToastBanner, SignMessageCapsuleAndShadow)
{
    // The second message holds markup that must appear as typed; the third is empty and must still
    // give a full capsule.
    const struct {
        QString message;
        bool isError;
        const char *symbol;
        QColor color;
        const char *name;
    } cases[] = {
        {u"Clone created: Chrome Work"_s, false, "checkmark.circle.fill", VantoGlassTokens::success(), "toast"},
        {u"Could not stop <b>Chrome</b>: operation failed"_s, true, "exclamationmark.triangle.fill",
         VantoGlassTokens::warning(), "toast-error"},
        {QString(), false, "checkmark.circle.fill", VantoGlassTokens::success(), "toast-empty"},
    };
    for (const auto &entry : cases) {
        // Shown as in a window, where its parent paints it with its shadow.
        VantoGroundBackground host(VantoProductPalette::deepCobalt);
        auto *layout = new QHBoxLayout(&host);
        layout->setContentsMargins(24, 24, 24, 24);
        auto *toastWidget = new VantoToastBanner(entry.message, entry.isError);
        VantoToastBanner &toast = *toastWidget;
        layout->addWidget(toastWidget);
        host.show();
        // Lets the layout place the toast before positions and pixels are read.
        QApplication::processEvents();
        const QImage image = host.grab().toImage();
        Screenshots::save(image, u"VantoKitUI"_s, QString::fromLatin1(entry.name));

        auto *icon = toast.findChild<VantoSymbolView *>(u"toastIcon"_s);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->symbolName(), QString::fromLatin1(entry.symbol));
        EXPECT_EQ(icon->color(), entry.color);
        auto *text = toast.findChild<QLabel *>(u"toastMessage"_s);
        EXPECT_EQ(text->text(), entry.message);
        // Plain text keeps the tags in a message as characters instead of reading them as
        // formatting.
        EXPECT_EQ(text->textFormat(), Qt::PlainText);
        EXPECT_EQ(text->font().pixelSize(), 12);
        EXPECT_EQ(text->font().weight(), QFont::Medium);
        EXPECT_EQ(icon->x(), 16);
        EXPECT_GE(toast.height(), icon->height() + 20) << "the full padding, also around an empty message";
        EXPECT_EQ(toast.width(), toast.sizeHint().width()) << "no wider than its content";
        if (!entry.message.isEmpty()) {
            // The right edge of a QRect is its last column, so 1 is added to reach the end of the
            // icon, then the gap of 8.
            EXPECT_EQ(text->x(), icon->geometry().right() + 1 + 8);
        }

        // The sign's own colour, drawn: warning for an error, never danger.
        const QRect iconRect = icon->geometry().translated(toast.pos());
        // One pixel of the exact colour is enough, since the smoothed edges of the symbol are
        // blended with what lies behind.
        bool signColour = false;
        for (int y = iconRect.top(); y <= iconRect.bottom(); ++y) {
            for (int x = iconRect.left(); x <= iconRect.right(); ++x)
                signColour |= image.pixelColor(x, y).rgb() == entry.color.rgb();
        }
        EXPECT_TRUE(signColour) << entry.name;
        // The capsule nearly black over the ground; its shadow darkens the ground below it.
        const int middle = toast.x() + toast.width() / 2;
        EXPECT_LT(image.pixelColor(middle, toast.y() + 2).lightness(), 30);
        // Compares 3 pixels below the capsule with 22 below. An offset of 4 and a blur of 12 reach
        // about 16, so the second point shows plain ground, and it still lies within the bottom
        // margin of 24.
        EXPECT_LT(image.pixelColor(middle, toast.y() + toast.height() + 3).lightness(),
                  image.pixelColor(middle, toast.y() + toast.height() + 22).lightness() - 3);
        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(toast.graphicsEffect());
        ASSERT_NE(shadow, nullptr);
        EXPECT_EQ(shadow->blurRadius(), 12);
        EXPECT_EQ(shadow->offset(), QPointF(0, 4));
        EXPECT_NEAR(shadow->color().alphaF(), 0.35, 0.01);
    }

    // No line limit: a long message in a narrow window wraps inside the capsule.
    VantoGroundBackground narrow(VantoProductPalette::deepCobalt);
    narrow.setFixedWidth(260);
    auto *layout = new QVBoxLayout(&narrow);
    layout->setContentsMargins(24, 24, 24, 24);
    auto *toast = new VantoToastBanner(u"Could not stop Chrome Work: the application did not answer in time"_s, true);
    layout->addWidget(toast);
    narrow.show();
    // A window takes the height its width needs only when told.
    narrow.resize(260, narrow.heightForWidth(260));
    QApplication::processEvents();
    Screenshots::save(narrow.grab().toImage(), u"VantoKitUI"_s, u"toast-wrapped"_s);
    const QFontMetrics metrics(toast->findChild<QLabel *>(u"toastMessage"_s)->font());
    // 260 less the two side margins of 24 leaves 212.
    EXPECT_LE(toast->width(), 212);
    // At least two lines of text plus the 20 of vertical padding, so the message has really
    // wrapped.
    EXPECT_GE(toast->height(), 2 * metrics.height() + 20);

    // A run without spaces (a long name) wraps as well, inside the capsule.
    VantoGroundBackground host(VantoProductPalette::deepCobalt);
    host.setFixedWidth(260);
    auto *hostLayout = new QVBoxLayout(&host);
    hostLayout->setContentsMargins(24, 24, 24, 24);
    auto *longName = new VantoToastBanner(u"Pinned \""_s + QString(200, u'W') + u"\" to favorites"_s, false);
    hostLayout->addWidget(longName);
    host.show();
    host.resize(260, host.heightForWidth(260));
    QApplication::processEvents();
    Screenshots::save(host.grab().toImage(), u"VantoKitUI"_s, u"toast-long-name"_s);
    auto *longText = longName->findChild<QLabel *>(u"toastMessage"_s);
    EXPECT_LE(longName->width(), 212);
    // The text ends at least 16 before the capsule's right edge, the same distance the icon keeps
    // on the left.
    EXPECT_LE(longText->geometry().right(), longName->width() - 16);
    // The label is as tall as its wrapped text needs, so no line is cut off.
    EXPECT_GE(longText->height(), longText->heightForWidth(longText->width()));
}

// A shape is drawn once per place within a pixel and copied after: one drawn half a pixel to
// the right first must not lend its picture to one on a whole pixel, nor the other way round.
TEST(VantoGlassShape, ACopiedShapeKeepsItsPlaceWithinThePixel)
{
    const QColor fill(255, 255, 255);
    // Draws one borderless 20 by 16 rectangle at the given x on a fresh image, so a call can
    // affect a later one only through what the shape class keeps.
    const auto painted = [&](qreal x) {
        QImage image(80, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        VantoGlassShape::paint(painter, QRectF(x, 2, 20, 16), 0, fill);
        return image;
    };
    // Each round starts from a different place within the pixel, so neither kind may be served the
    // other's picture.
    for (const qreal first : {10.5, 10.0}) {
        SCOPED_TRACE(first);
        // The image is dropped; the call matters only for the copy it may leave behind.
        painted(first);
        const QImage whole = painted(40);
        EXPECT_EQ(whole.pixelColor(39, 10).alpha(), 0);
        EXPECT_EQ(whole.pixelColor(40, 10).alpha(), 255);
        const QImage half = painted(40.5);
        // A left edge at 40.5 covers half of pixel 40, which gives an alpha of about 128; pixel 41
        // is fully covered.
        EXPECT_NEAR(half.pixelColor(40, 10).alpha(), 128, 2);
        EXPECT_EQ(half.pixelColor(41, 10).alpha(), 255);
    }
    // A painter that fades it draws it anew: fill and border fade apart, as drawn directly.
    QImage faded(40, 20, QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(0.5);
    VantoGlassShape::paint(painter, QRectF(2, 2, 30, 16), 4, QColor(255, 255, 255, 100), QColor(255, 255, 255, 200));
    // Ends the painting before the pixels are read.
    painter.end();
    // The border's alpha becomes 0.392 and the fill's 0.196, and together they give 0.392 + 0.196
    // × 0.608 = 0.511, about 130. Fading the finished picture as one would give about 111, well
    // outside the tolerance.
    const qreal border = 200 / 255.0 * 0.5, inside = 100 / 255.0 * 0.5;
    EXPECT_NEAR(faded.pixelColor(16, 2).alpha(), 255 * (border + inside * (1 - border)), 1.5);
}

// What a glass surface's copy holds goes when the surface is hidden or takes another size: a
// sheet closed or a section resized leaves nothing behind.
TEST(VantoGlassSurface, LetsGoOfItsCopyWhenHiddenOrResized)
{
    // Adds the bytes in use on the heap to those in separately mapped blocks. The allocator may
    // serve a request as large as a picture from either, so both are needed.
    const auto inUse = [] {
        const struct mallinfo2 info = ::mallinfo2();
        return qint64(info.uordblks + info.hblkhd);
    };
    const QColor fill(40, 120, 200);
    QWidget window;
    window.resize(340, 240);
    auto *surface = new VantoGlassSurface(12, fill, QColor(255, 255, 255, 80), &window);
    surface->setGeometry(10, 10, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Lets the first paint finish, so that the copy at the old size is already part of the first
    // reading.
    QApplication::processEvents();
    // The size of the copy in bytes at 310 by 200, with 4 bytes a pixel: 248,000.
    const qint64 copy = 310 * 200 * 4;

    qint64 before = inUse();
    surface->resize(310, 200);
    // Paints at once, so the new copy exists before memory is measured. Keeping the old one of
    // 240,000 bytes as well would far exceed the allowed growth of 24,800.
    surface->repaint();
    EXPECT_LT(inUse() - before, copy / 10) << "the copy at the size before is let go of";
    // The point lies well inside the surface, and the opaque fill has to look the same after the
    // resize.
    EXPECT_EQ(window.grab().toImage().pixelColor(160, 110), fill);

    before = inUse();
    surface->hide();
    // Measured right after hiding, with no events run between, so the copy has to be released
    // during the hide itself: at least 223,200 bytes.
    EXPECT_GT(before - inUse(), copy * 9 / 10);
}
