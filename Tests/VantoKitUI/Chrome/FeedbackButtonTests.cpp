/*
 * Checks the look of the feedback button in its two styles and the address that a press opens. A
 * scoped handler stands in for the desktop's URL opener and records each address, so the tests
 * read the page path and query without starting a browser.
 */
#include "GlassTesting.h"
#include "Platform/Desktop/UrlOpener.h"
#include "VantoKit/Chrome/VantoFeedbackButton.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VersionTesting.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QFontMetricsF>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(VantoFeedbackButton, CompactChip)
{
    VantoFeedbackButton chip(u"My App"_s, kVersion, VantoFeedbackKind::feature, VantoLanguage::en,
                             VantoFeedbackButtonStyle::compactIcon);
    chip.resize(chip.sizeHint());
    chip.show();
    saveOnGround(&chip, u"feedback-button-compact"_s, 8);
    EXPECT_TRUE(chip.title().isEmpty());
    EXPECT_TRUE(chip.text().isEmpty());
    EXPECT_EQ(chip.toolTip(), u"Listening to you — Report a bug or share an idea"_s);
    EXPECT_EQ(chip.accessibleName(), chip.toolTip());
    EXPECT_EQ(chip.focusPolicy(), Qt::NoFocus);
    // The font is sized in pixels, so the chip keeps its size whatever the screen's point scaling.
    EXPECT_EQ(chip.font().pixelSize(), 10);
    EXPECT_EQ(chip.font().weight(), QFont::DemiBold);
    // A capsule of surface2 with a subtle border.
    const QImage image = renderAlone(&chip);
    const double surface = VantoGlassTokens::surface2().alphaF();
    // Row 1 lies inside the border and shows the surface alone; row 0 is the border laid over the
    // surface, hence the combined alpha.
    EXPECT_NEAR(image.pixelColor(chip.width() / 2, 1).alpha(), 255 * surface, 1.5);
    EXPECT_NEAR(image.pixelColor(chip.width() / 2, 0).alpha(), overAlpha(VantoGlassTokens::borderSubtle().alphaF(), surface), 2.5);

    QList<QUrl> opened;
    // The handler writes to the list by reference, so the list is declared first and outlives it.
    // Returning true reports the address as opened.
    Platform::UrlOpener::ScopedHandler recorder([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    QTest::mouseClick(&chip, Qt::LeftButton);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&chip);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), chip.toolTip());
    // The accessible press clicks the way a user does, with a short animation.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The accessible press ends in a click only after its animation, so the second address needs a
    // running event loop; the mouse click above has already delivered the first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.size() == 2; }, 5000));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(0), opened.at(1));
    EXPECT_TRUE(opened.at(0).toString().startsWith(u"https://tavenmoor.com/en/feedback?"_s));
    const QUrlQuery query(opened.at(0));
    EXPECT_EQ(query.queryItemValue(u"type"_s), u"feature"_s);
    // The app name goes into the query in lower case without its space: "My App" becomes "myapp".
    EXPECT_EQ(query.queryItemValue(u"app"_s), u"myapp"_s);
    EXPECT_EQ(query.queryItemValue(u"version"_s), u"1.2.0"_s);
}

TEST(VantoFeedbackButton, LabelledGlassButtonUnderABaseOverride)
{
    for (const VantoLanguage language : {VantoLanguage::en, VantoLanguage::tr}) {
        // The base address ends in a slash, and the addresses expected below have a single slash
        // before the language, so joining must not double it.
        VantoFeedbackButton button(u"Parvel"_s, kVersion, VantoFeedbackKind::feature, language,
                                   VantoFeedbackButtonStyle::labeledPill, u"http://127.0.0.1:8080/"_s);
        button.resize(button.sizeHint());
        button.show();
        const bool english = language == VantoLanguage::en;
        saveOnGround(&button, english ? u"feedback-button-labeled-en"_s : u"feedback-button-labeled-tr"_s, 8);
        EXPECT_EQ(button.title(), english ? u"Send Feedback & Ideas"_s : u"Geri Bildirim & Fikir Gönder"_s);
        EXPECT_EQ(button.toolTip(), english ? u"Listening to you — Report a bug or share an idea"_s
                                            : u"Sizi dinliyoruz — Hata bildir veya fikir paylaş"_s);
        EXPECT_EQ(button.font().pixelSize(), 10);
        EXPECT_EQ(button.font().weight(), QFont::Medium);
        // The labelled button takes focus by Tab and by click, while the compact chip takes none.
        EXPECT_EQ(button.focusPolicy(), Qt::StrongFocus);

        QList<QUrl> opened;
        Platform::UrlOpener::ScopedHandler recorder([&](const QUrl &url) {
            opened.append(url);
            return true;
        });
        QTest::mouseClick(&button, Qt::LeftButton);
        ASSERT_EQ(opened.size(), 1);
        // The language picks both the path prefix and the page's name; the query values stay the
        // same in both languages.
        EXPECT_EQ(opened.at(0).toString(QUrl::RemoveQuery),
                  english ? u"http://127.0.0.1:8080/en/feedback"_s : u"http://127.0.0.1:8080/tr/geri-bildirim"_s);
        EXPECT_EQ(QUrlQuery(opened.at(0)).queryItemValue(u"type"_s), u"feature"_s);
    }
}
