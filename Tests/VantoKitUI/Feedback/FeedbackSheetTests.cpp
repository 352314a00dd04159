/*
 * Drives one feedback sheet per scenario through its child widgets and its uiState(), then checks
 * the texts, colours, geometry and requests that result. The tests build the sheet with newSheet,
 * find its parts by object name, and act through clicks, typed keys or direct state calls. Those
 * that send point the sheet at a LocalHttpServer and spin the event loop until the expected row or
 * card appears. The environment and the server are declared before the sheet, so the sheet is
 * destroyed ahead of them. Pictures are saved along the way, and a picture that could not be saved
 * fails its test.
 */
#include "../Chrome/ChromeTesting.h"
#include "VantoKit/Foundation/Localization/VantoByteCount.h"
#include "Support/FileTesting.h"
#include "Support/ImageBytes.h"
#include "Support/LanguageEnvironment.h"
#include "Support/LocalHttpServer.h"
#include "SessionReplies.h"
#include "VantoKit/FeedbackUI/VantoFeedbackSheet.h"
#include "VantoKit/Chrome/VantoProminentButton.h"
#include "VantoKit/Chrome/VantoStyledButton.h"
#include "VantoKit/Chrome/VantoSymbolButton.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The default onClose does nothing but is still a callable, so the sheet gets its closing
// controls; passing {} gives a sheet without them. The default base address serves the tests that
// submit nothing; a test that sends must pass its server's baseUrl().
std::unique_ptr<VantoFeedbackSheet> newSheet(VantoLanguage language, const QString &base = u"http://127.0.0.1:9"_s,
                                             VantoFeedbackSheet::OnClose onClose = [] {})
{
    // Later checks depend on these values: the version line reads "My App v1.2.0", without the
    // 120, and the accent colour is compared with deepCobalt.
    auto sheet = std::make_unique<VantoFeedbackSheet>(u"My App"_s, VantoAppVersion{u"1.2.0"_s, u"120"_s},
                                                      VantoProductPalette::deepCobalt, language, base, std::move(onClose));
    sheet->resize(640, 780);
    sheet->show();
    settle();
    return sheet;
}

// Lets pending layout passes run, then saves what the sheet shows.
bool savePicture(QWidget *sheet, const QString &name)
{
    settle();
    return !saveScreenshot(sheet, name).isEmpty();
}

// Searches the whole tree below the sheet, not just direct children, and gives null when either
// the name or the class does not match. Asking for a specific T therefore checks the class as
// well. The child comes back non-const even from a const sheet, so tests can click it.
template <class T = QWidget>
T *sheetChild(const QWidget &sheet, const QString &name)
{
    return sheet.findChild<T *>(name);
}

// Asks whether the part would show if the sheet itself did, so hidden ancestors inside the sheet
// count as well. A part that does not exist is also reported as not shown; where absence itself
// matters, test sheetChild for null instead.
bool shownOnSheet(const QWidget &sheet, const QString &name)
{
    const QWidget *widget = sheetChild(sheet, name);
    return widget && widget->isVisibleTo(&sheet);
}

QString sheetLabelText(const QWidget &sheet, const QString &name)
{
    const QLabel *label = sheetChild<QLabel>(sheet, name);
    return label ? label->text() : u"<none>"_s;
}

// Returns every checked chip rather than the first, so comparing with a list of one name also
// proves that no second chip is checked.
QStringList checkedChips(const QWidget &sheet)
{
    QStringList names;
    for (const QAbstractButton *chip : sheet.findChildren<QAbstractButton *>())
        if (chip->objectName().startsWith(u"kindChip-"_s) && chip->isChecked())
            names.append(chip->objectName());
    return names;
}

QByteArray pngBytes(const QColor &color)
{
    QImage image(320, 200, QImage::Format_RGB32);
    // QImage's constructor leaves the pixels uninitialised, so they must be filled before
    // encoding.
    image.fill(color);
    return encodedImage(image);
}

} // namespace

// Walks one left-to-right language with English text, one with translated text and one
// right-to-left language through the same checks on a fresh sheet. The environment stays at "en"
// throughout, so the Turkish and Hebrew texts have to follow the language handed to the sheet.
TEST(VantoFeedbackSheet, ANewSheetInEnglishTurkishAndHebrew)
{
    LanguageEnvironment environment("en");
    struct Case {
        VantoLanguage language;
        Qt::LayoutDirection direction;
        QString title;
        QString featureChip;
        QString send;
    };
    // The expected Hebrew comes from the same lookup function that the kit offers, so those rows
    // check that the sheet shows the pack's text, not how the pack words it.
    const auto hebrew = [](const QString &en) { return vantoText(en, QString(), VantoLanguage::he); };
    const QList<Case> cases{
        {VantoLanguage::en, Qt::LeftToRight, u"We continuously improve our programs by listening to you"_s,
         u"Feature & Improvement"_s, u"Send Feedback"_s},
        {VantoLanguage::tr, Qt::LeftToRight, u"Sizi dinleyerek programlarımızı sürekli geliştiriyoruz"_s,
         u"Özellik & İyileştirme"_s, u"Geri Bildirimi Gönder"_s},
        // Hebrew from its shipped pack.
        {VantoLanguage::he, Qt::RightToLeft, hebrew(u"We continuously improve our programs by listening to you"_s),
         hebrew(u"Feature & Improvement"_s), hebrew(u"Send Feedback"_s)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language.rawValue().toStdString());
        const auto sheet = newSheet(c.language);
        EXPECT_EQ(sheet->layoutDirection(), c.direction);
        // Lower bounds rather than exact sizes, which leaves room for a language whose texts need
        // a larger minimum.
        EXPECT_GE(sheet->minimumWidth(), 560);
        EXPECT_GE(sheet->minimumHeight(), 540);
        EXPECT_EQ(sheetLabelText(*sheet, u"headerTitle"_s), c.title);
        EXPECT_TRUE(sheetLabelText(*sheet, u"headerSubtitle"_s).contains(u"My App"_s));
        // "&" shows as itself.
        const auto *feature = sheetChild<QAbstractButton>(*sheet, u"kindChip-feature"_s);
        // The chip is dereferenced below, so a missing one must stop the test here instead of
        // crashing it.
        ASSERT_TRUE(feature);
        EXPECT_EQ(sheetLabelText(*feature, u"kindTitle"_s), c.featureChip);
        EXPECT_EQ(feature->findChild<QLabel *>(u"kindTitle"_s)->textFormat(), Qt::PlainText);
        EXPECT_EQ(checkedChips(*sheet), QStringList{u"kindChip-feature"_s});
        EXPECT_EQ(sheetChild<VantoStyledButton>(*sheet, u"sendButton"_s)->title(), c.send);
        EXPECT_TRUE(sheetChild(*sheet, u"sendButton"_s)->isEnabled());
        EXPECT_EQ(sheetLabelText(*sheet, u"versionText"_s), u"My App v1.2.0"_s);
        // These parts appear only once there is something to report: an error, a hint, a
        // screenshot or a receipt. A fresh sheet shows none of them.
        for (const QString &name : {u"errorRow"_s, u"statusHint"_s, u"thumbnailStrip"_s, u"receiptCard"_s})
            EXPECT_FALSE(shownOnSheet(*sheet, name)) << name.toStdString();
        EXPECT_TRUE(shownOnSheet(*sheet, u"closeButton"_s));
        // The chosen chip follows a click.
        QTest::mouseClick(sheetChild(*sheet, u"kindChip-bug"_s), Qt::LeftButton);
        // One click has to reach both sides: the kind held in the state, and the checked chip,
        // with the feature chip unchecked again.
        EXPECT_EQ(sheet->uiState().kind(), VantoFeedbackKind::bug);
        EXPECT_EQ(checkedChips(*sheet), QStringList{u"kindChip-bug"_s});
        EXPECT_TRUE(savePicture(sheet.get(), u"feedback-sheet-"_s + c.language.rawValue()));
    }
}

// An empty onClose must remove each way out: the close button, the keyboard shortcut and, after
// sending, the Done button. The second half uses a sheet with a callback to show that the same
// controls then work.
TEST(VantoFeedbackSheet, WithoutOnCloseThereIsNoWayToClose)
{
    LanguageEnvironment environment("en");
    LocalHttpServer server;
    server.route(u"/api/v1/feedback"_s, {.status = 201, .body = {}});
    const auto sheet = newSheet(VantoLanguage::en, server.baseUrl(), {});
    // Looked up directly, because shownOnSheet could not tell a hidden button from one that was
    // never made.
    EXPECT_FALSE(sheetChild(*sheet, u"closeButton"_s));
    EXPECT_TRUE(sheet->findChildren<QShortcut *>().isEmpty());
    // The form is filled through the state because this test is about the closing controls, not
    // typing. Both values must be in place before submitFeedback().
    sheet->uiState().setEmail(u"a@b.co"_s);
    sheet->uiState().setMessage(u"The app crashes on launch"_s);
    sheet->uiState().submitFeedback();
    // The 60000 ms is only an upper limit: qWaitFor keeps processing events and returns as soon as
    // the card shows. A plain sleep would block the event loop that the reply needs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownOnSheet(*sheet, u"receiptCard"_s); }, 60000));
    EXPECT_FALSE(sheetChild(*sheet, u"doneButton"_s));
    EXPECT_TRUE(shownOnSheet(*sheet, u"sendAnotherButton"_s));

    // With onClose, Done and Escape both close.
    int closed = 0;
    // The callback only counts, so the sheet stays up after Escape and can still take the click on
    // the close button: the count goes to 1, then to 2. It captures closed by reference, so closed
    // has to outlive the sheet.
    const auto closable = newSheet(VantoLanguage::en, server.baseUrl(), [&] { ++closed; });
    QTest::keyClick(sheetChild(*closable, u"emailField"_s), Qt::Key_Escape);
    EXPECT_EQ(closed, 1);
    QTest::mouseClick(sheetChild(*closable, u"closeButton"_s), Qt::LeftButton);
    EXPECT_EQ(closed, 2);
}

// Takes one sheet through a whole round: a rejected empty form, a filled form while it sends, the
// receipt, and the form again for another note. The steps build on each other, so their order
// matters.
TEST(VantoFeedbackSheet, SendingShowsTheOutcomeAndAnotherNoteStartsAgain)
{
    LanguageEnvironment environment("en");
    LocalHttpServer server;
    server.route(u"/api/v1/feedback"_s,
                 {.status = 201,
                  .contentType = "application/json",
                  .body = R"({"reference_code":"FB-42","attachments_count":2,"message":"We read <b>every</b> note."})",
                  .delayMs = 1500});    // long enough for a picture of the sheet while it sends
    const auto sheet = newSheet(VantoLanguage::en, server.baseUrl());
    auto *send = sheetChild<VantoStyledButton>(*sheet, u"sendButton"_s);

    // An empty form still goes to the service, whose error shows; Send comes back.
    QTest::mouseClick(send, Qt::LeftButton);
    // Send is disabled as soon as the click returns, before any outcome is known, which keeps a
    // second click from sending twice.
    EXPECT_FALSE(send->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownOnSheet(*sheet, u"errorRow"_s); }, 60000));
    EXPECT_EQ(sheetLabelText(*sheet, u"errorText"_s), u"Please enter a valid email address."_s);
    EXPECT_TRUE(send->isEnabled());
    EXPECT_EQ(send->title(), u"Send Feedback"_s);
    EXPECT_TRUE(savePicture(sheet.get(), u"feedback-sheet-error"_s));

    QTest::keyClicks(sheetChild(*sheet, u"emailField"_s), u"a@b.co"_s);
    QTest::keyClicks(sheetChild(*sheet, u"nameField"_s), u"Ada"_s);
    QTest::keyClicks(sheetChild(*sheet, u"subjectField"_s), u"Crash"_s);
    // The keys go to the viewport, a child of the editor, and pass up to the editor because the
    // viewport leaves them unhandled.
    QTest::keyClicks(sheetChild<QPlainTextEdit>(*sheet, u"detailsEditor"_s)->viewport(), u"The app crashes on launch"_s);
    // Two real image files, so that the receipt's count of 2 agrees with what was attached as well
    // as with the server's reply.
    sheet->uiState().attachFiles({FileTesting::writeFile(environment.home().filePath(u"one.png"_s), pngBytes(Qt::red)),
                                  FileTesting::writeFile(environment.home().filePath(u"two.png"_s), pngBytes(Qt::green))});
    QTest::mouseClick(send, Qt::LeftButton);
    // Starting a new attempt removes the earlier error at once, without waiting for the new
    // outcome.
    EXPECT_FALSE(shownOnSheet(*sheet, u"errorRow"_s));
    EXPECT_FALSE(send->isEnabled());
    EXPECT_TRUE(send->isBusy());
    EXPECT_EQ(send->title(), u"Sending…"_s);
    // This picture and the typing after it must fit into the server's 1500 ms delay; once the
    // reply is handled, the receipt takes the form's place.
    EXPECT_TRUE(savePicture(sheet.get(), u"feedback-sheet-sending"_s));
    // What is typed now stays in the form.
    QTest::keyClicks(sheetChild(*sheet, u"subjectField"_s), u" later"_s);

    ASSERT_TRUE(QTest::qWaitFor([&] { return shownOnSheet(*sheet, u"receiptCard"_s); }, 60000));
    EXPECT_FALSE(shownOnSheet(*sheet, u"composerForm"_s));
    EXPECT_EQ(sheetLabelText(*sheet, u"receiptThanks"_s), u"Thank you for sharing!"_s);
    // The reply's markup must appear letter for letter. Plain text format keeps QLabel from
    // detecting the tags and showing "every" in bold.
    EXPECT_EQ(sheetLabelText(*sheet, u"receiptMessage"_s), u"We read <b>every</b> note."_s);
    EXPECT_EQ(sheetChild<QLabel>(*sheet, u"receiptMessage"_s)->textFormat(), Qt::PlainText);
    EXPECT_EQ(sheetLabelText(*sheet, u"receiptReference"_s), u"Reference: FB-42"_s);
    EXPECT_EQ(sheetLabelText(*sheet, u"receiptCount"_s), u"📷 2"_s);
    EXPECT_TRUE(shownOnSheet(*sheet, u"doneButton"_s));
    EXPECT_TRUE(savePicture(sheet.get(), u"feedback-sheet-receipt"_s));
    // Two clicks on Send but a single request: the empty form was turned down before anything
    // reached the server. The count is asserted because first() below needs an element.
    ASSERT_EQ(server.requests().size(), 1);
    // The line end right after "Crash" matters. The subject field already read "Crash later" when
    // the reply came, so this shows that the request carries the values from the moment of the
    // click.
    EXPECT_TRUE(server.requests().first().body.contains("name=\"subject\"\r\n\r\nCrash\r\n"));

    // Another note keeps who is writing, email and name, and drops what belonged to the last note:
    // subject, details, screenshots and error. The " later" typed during sending goes as well.
    QTest::mouseClick(sheetChild(*sheet, u"sendAnotherButton"_s), Qt::LeftButton);
    EXPECT_TRUE(shownOnSheet(*sheet, u"composerForm"_s));
    EXPECT_FALSE(shownOnSheet(*sheet, u"receiptCard"_s));
    EXPECT_EQ(sheetChild<QLineEdit>(*sheet, u"emailField"_s)->text(), u"a@b.co"_s);
    EXPECT_EQ(sheetChild<QLineEdit>(*sheet, u"nameField"_s)->text(), u"Ada"_s);
    EXPECT_TRUE(sheetChild<QLineEdit>(*sheet, u"subjectField"_s)->text().isEmpty());
    EXPECT_TRUE(sheetChild<QPlainTextEdit>(*sheet, u"detailsEditor"_s)->toPlainText().isEmpty());
    EXPECT_FALSE(shownOnSheet(*sheet, u"thumbnailStrip"_s));
    EXPECT_FALSE(shownOnSheet(*sheet, u"errorRow"_s));
}

// Destroys the sheet while its request is under way. The request still has to arrive, and its
// completion has to run without reaching for the widget that is gone.
TEST(VantoFeedbackSheet, ASheetDeletedWhileSendingIsNeverTouched)
{
    LanguageEnvironment environment("en");
    LocalHttpServer server;
    server.route(u"/api/v1/feedback"_s, {.status = 201, .body = {}});
    SessionReplies replies;
    auto sheet = newSheet(VantoLanguage::en, server.baseUrl());
    QTest::keyClicks(sheetChild(*sheet, u"emailField"_s), u"a@b.co"_s);
    sheet->uiState().setMessage(u"The app crashes on launch"_s);
    QTest::mouseClick(sheetChild(*sheet, u"sendButton"_s), Qt::LeftButton);
    // The sheet goes straight after the click, without waiting for a reply, so the completion
    // finds its sender already destroyed.
    sheet.reset();
    // The order counts: first the request must arrive, then waitForAll drains the pool and runs
    // the queued completions. Any use of the deleted sheet would happen in that last step, so
    // ending the test earlier would miss it.
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_TRUE(replies.waitForAll());
    EXPECT_EQ(server.requests().size(), 1);
}

// Attaches files through the picker, pastes from an empty clipboard, then removes the middle tile.
// The tiles and the state's screenshot list must agree at the end.
TEST(VantoFeedbackSheet, ScreenshotTilesShowThumbnailsSizesAndRemoveButtons)
{
    LanguageEnvironment environment("en");
    const auto sheet = newSheet(VantoLanguage::tr);
    const TempHome &home = environment.home();
    // Kept in a variable because its byte count is needed again for the expected size label.
    const QByteArray notes = pngBytes(QColor(120, 120, 140));
    // A file that is no picture is not attached.
    QStringList chosen{FileTesting::writeFile(home.filePath(u"diagram.png"_s), pngBytes(QColor(56, 232, 255))),
                       FileTesting::writeFile(home.filePath(u"plain.png"_s), "these bytes are no image"),
                       FileTesting::writeFile(home.filePath(u"notes \"1\".png"_s), notes),
                       FileTesting::writeFile(home.filePath(u"SHOT.JPG"_s), pngBytes(QColor(255, 184, 77)))};
    // Replaces the file choice with a fixed list, so the click needs no dialog. It must be set
    // before the click, and chosen must stay alive because the lambda refers to it.
    sheet->uiState().setFilePicker([&] { return chosen; });
    QTest::mouseClick(sheetChild(*sheet, u"chooseButton"_s), Qt::LeftButton);
    // The clipboard is shared with everything else in the session, so it is emptied first; a
    // leftover image would be pasted as another tile instead of giving the hint.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(sheetChild(*sheet, u"pasteButton"_s), Qt::LeftButton);
    settle();

    EXPECT_TRUE(shownOnSheet(*sheet, u"thumbnailStrip"_s));
    EXPECT_EQ(sheetLabelText(*sheet, u"statusHint"_s),
              u"Panoda görsel bulunamadı. Önce ekran görüntüsü alıp ardından Panodan Yapıştır'a tıklayın."_s);
    // Neither the skipped plain.png nor the empty clipboard leaves an error row showing; the
    // missing image is reported as a hint only.
    EXPECT_FALSE(shownOnSheet(*sheet, u"errorRow"_s));
    const QList<QWidget *> tiles = sheet->findChildren<QWidget *>(u"screenshotTile"_s);
    // Four files were chosen and plain.png was dropped, which leaves three. The tiles keep the
    // order of choice, so index 1 is the file with quotes in its name.
    ASSERT_EQ(tiles.size(), 3);
    for (const QWidget *tile : tiles)
        EXPECT_TRUE(tile->findChild<QWidget *>(u"thumbnail"_s));
    // In the sheet's language: "685 bayt".
    EXPECT_EQ(tiles.at(1)->findChild<QLabel *>(u"sizeLabel"_s)->text(),
              vantoByteCount(notes.size(), Platform::ByteCountStyle::File, VantoLanguage::tr));
    EXPECT_TRUE(tiles.at(1)->findChild<QWidget *>(u"removeButton"_s));
    EXPECT_TRUE(savePicture(sheet.get(), u"feedback-sheet-screenshots"_s));

    // The tiles list is not used after this click, since its second pointer may refer to a deleted
    // widget. The count below comes from a new search.
    QTest::mouseClick(tiles.at(1)->findChild<QWidget *>(u"removeButton"_s), Qt::LeftButton);
    settle();
    QStringList left;
    for (const VantoFeedbackScreenshot &screenshot : sheet->uiState().screenshots())
        left.append(screenshot.filename);
    EXPECT_EQ(left, (QStringList{u"diagram.png"_s, u"SHOT.JPG"_s}));
    EXPECT_EQ(sheet->findChildren<QWidget *>(u"screenshotTile"_s).size(), 2);
}

// A sheet taller than its form keeps the form as it is at the minimum size: the screenshots
// card and the action row do not grow apart; the spare height lies below the form.
TEST(VantoFeedbackSheet, SpareHeightGoesBelowTheForm)
{
    LanguageEnvironment environment("en");
    for (VantoLanguage language : {VantoLanguage::en, VantoLanguage::tr}) {
        const auto sheet = newSheet(language);
        const QStringList chosen{FileTesting::writeFile(environment.home().filePath(u"diagram.png"_s), pngBytes(QColor(56, 232, 255)))};
        sheet->uiState().setFilePicker([&] { return chosen; });
        QTest::mouseClick(sheetChild(*sheet, u"chooseButton"_s), Qt::LeftButton);
        // Settles first, then measures each part relative to the sheet's content widget, so the
        // results of two sheet sizes can be compared directly. The action row must stay last in
        // the list, because the check on spare height reads last().
        const auto form = [&] {
            settle();
            QWidget *content = sheetChild(*sheet, u"feedbackSheetContent"_s);
            QList<QRect> places;
            for (const QString &name : {u"screenshotsCard"_s, u"thumbnailStrip"_s, u"actionRow"_s}) {
                QWidget *part = sheetChild(*sheet, name);
                places.append(QRect(part->mapTo(content, QPoint(0, 0)), part->size()));
            }
            return places;
        };
        // Both sizes use the minimum width, so wrapped text takes the same number of lines and
        // only the height differs between the two measurements.
        sheet->resize(sheet->minimumSize().width(), 1400);
        const QList<QRect> tall = form();
        EXPECT_TRUE(savePicture(sheet.get(), u"feedback-sheet-tall-"_s + language.rawValue()));
        sheet->resize(sheet->minimumSize().width(), sheet->minimumSize().height() + 400);
        const QList<QRect> lower = form();
        EXPECT_EQ(tall, lower) << language.rawValue().toStdString();
        // Below the action row, only the spare height and the padding.
        EXPECT_LT(tall.last().bottom(), 1400 - 100) << language.rawValue().toStdString();
    }
}

// The columns of `widget` as drawn on black where light pixels (its text) are: first, last.
std::pair<int, int> inkColumns(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    // DrawChildren alone leaves out the window background, so whatever the widget does not paint
    // stays black and is not taken for ink.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Starting values that any light pixel replaces. If there is none, they come back as they are,
    // {300, -1} for a widget 300 wide, and the caller recognises the empty result because first is
    // greater than last.
    int first = image.width();
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) > 90) {
                first = qMin(first, x);
                last = qMax(last, x);
            }
    return {first, last};
}

// In a right-to-left language a caption and a placeholder stand at the right; in a
// left-to-right one at the left.
TEST(VantoFeedbackSheet, TextsStandOnTheLeadingSideOfTheLayout)
{
    LanguageEnvironment environment("en");
    for (VantoLanguage language : {VantoLanguage::en, VantoLanguage::he}) {
        const auto sheet = newSheet(language);
        const bool rightToLeft = language == VantoLanguage::he;
        // One caption and one empty field: with nothing typed, the field's light pixels come from
        // its placeholder.
        for (const QString &name : {u"versionText"_s, u"subjectField"_s}) {
            QWidget *widget = sheetChild(*sheet, name);
            // A width far beyond what the text needs keeps the two edges apart; in a tightly
            // fitting widget, left and right alignment would look alike. The new width only takes
            // effect in the layout after settle().
            widget->setFixedWidth(300);
            settle();
            const auto [first, last] = inkColumns(widget);
            ASSERT_LE(first, last) << name.toStdString();
            // Nearer the leading edge than the other, whatever the length of the translation.
            if (rightToLeft) {
                // With ink in columns 180 to 292, for example, 292 is above 280, and the gap of
                // 299 - 292 = 7 on the right is smaller than the 180 on the left.
                EXPECT_GT(last, 300 - 20) << name.toStdString();
                EXPECT_LT(300 - 1 - last, first) << name.toStdString();
            } else {
                // The mirror image: ink in columns 6 to 110 starts before 20, and 6 is less than
                // the gap of 299 - 110 = 189 on the right.
                EXPECT_LT(first, 20) << name.toStdString();
                EXPECT_LT(first, 300 - 1 - last) << name.toStdString();
            }
        }
        EXPECT_TRUE(savePicture(sheet.get(), u"feedback-sheet-alignment-"_s + language.rawValue()));
    }
}

TEST(VantoFeedbackSheet, SymbolsFromTheKitsTableAndAccentFilledSendAndDone)
{
    LanguageEnvironment environment("en");
    LocalHttpServer server;
    server.route(u"/api/v1/feedback"_s,
                 {.status = 201, .contentType = "application/json", .body = R"({"reference_code":"FB-7"})"});
    const auto sheet = newSheet(VantoLanguage::en, server.baseUrl());
    // Built from the same palette that newSheet hands to the sheet; change both together.
    const QColor accent = VantoProductPalette(VantoProductPalette::deepCobalt).accentColor();

    // Every symbol the sheet names is one the kit's table draws.
    const struct {
        const char *button;
        const char *symbol;
    } buttons[] = {
        {"pasteButton", "doc.on.clipboard"},
        {"chooseButton", "plus.circle"},
        {"browserButton", "safari"},
        {"closeButton", "xmark.circle.fill"},
    };
    for (const auto &entry : buttons) {
        SCOPED_TRACE(entry.button);
        const auto *button = sheetChild<VantoStyledButton>(*sheet, QString::fromLatin1(entry.button));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->symbol(), QString::fromLatin1(entry.symbol));
        // The name alone is not enough: a symbol missing from the table could not be drawn, even
        // if the button reported the expected name.
        EXPECT_TRUE(VantoSymbolImage::isKnown(button->symbol()));
    }
    EXPECT_EQ(sheetChild<VantoSymbolButton>(*sheet, u"closeButton"_s)->color(), VantoGlassTokens::textSecondary());
    // findChildren also returns hidden views, so symbols in parts that are not on screen yet are
    // covered too.
    for (const VantoSymbolView *view : sheet->findChildren<VantoSymbolView *>())
        EXPECT_TRUE(VantoSymbolImage::isKnown(view->symbolName())) << view->symbolName().toStdString();

    // A chip's symbol takes the accent colour while the chip is chosen.
    const auto chipSymbol = [&](const QString &kind) {
        // Each chip holds a view called "symbol", so the search has to start at the chip; from the
        // sheet it would find whichever comes first.
        return sheetChild(*sheet, u"kindChip-"_s + kind)->findChild<VantoSymbolView *>(u"symbol"_s);
    };
    EXPECT_EQ(chipSymbol(u"bug"_s)->symbolName(), u"ladybug.fill"_s);
    EXPECT_EQ(chipSymbol(u"feature"_s)->color(), accent);
    EXPECT_EQ(chipSymbol(u"bug"_s)->color(), VantoGlassTokens::textSecondary());
    // The colours must swap: the new chip takes the accent and the old one falls back to the
    // secondary text colour.
    QTest::mouseClick(sheetChild(*sheet, u"kindChip-bug"_s), Qt::LeftButton);
    EXPECT_EQ(chipSymbol(u"bug"_s)->color(), accent);
    EXPECT_EQ(chipSymbol(u"feature"_s)->color(), VantoGlassTokens::textSecondary());

    // Send: filled with the palette's accent, white title, padded 14 by 7.
    auto *send = sheetChild<VantoProminentButton>(*sheet, u"sendButton"_s);
    ASSERT_TRUE(send);
    EXPECT_EQ(send->tint(), accent);
    const QFontMetrics metrics(send->font());
    // The 14 here is the vertical padding, 7 above and 7 below the text. A font 17 high gives a
    // button 31 high.
    EXPECT_EQ(send->sizeHint().height(), metrics.height() + 14);
    settle();
    const QImage picture = sheet->grab().toImage();
    // Four pixels in from the left at half height lies within the side padding of 14, so the pixel
    // shows the fill and not a letter of the title.
    const QPoint inside = send->mapTo(sheet.get(), QPoint(4, send->height() / 2));
    EXPECT_EQ(picture.pixelColor(inside).rgb(), accent.rgb());

    sheet->uiState().setEmail(u"a@b.co"_s);
    sheet->uiState().setMessage(u"The app crashes on launch"_s);
    QTest::mouseClick(send, Qt::LeftButton);
    // Has to be checked before the wait below, since the button is faded only while the note is
    // being sent.
    EXPECT_LT(send->fill().alphaF(), 1) << "faded while sending";
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownOnSheet(*sheet, u"receiptCard"_s); }, 60000));
    auto *done = sheetChild<VantoProminentButton>(*sheet, u"doneButton"_s);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->tint(), accent);
    // Searched inside the receipt card, because the chips have views named "symbol" too.
    EXPECT_EQ(sheet->findChild<QWidget *>(u"receiptCard"_s)->findChild<VantoSymbolView *>(u"symbol"_s)->symbolName(),
              u"checkmark.seal.fill"_s);
    EXPECT_TRUE(savePicture(sheet.get(), u"feedback-sheet-receipt-accent"_s));
}
