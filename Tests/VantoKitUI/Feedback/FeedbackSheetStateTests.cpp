/*
 * Exercises the state behind the feedback sheet without any sheet: its fields and change signals,
 * sending a note, collecting screenshots from clipboard and files, and opening the web page.
 * Sending is asynchronous, so those tests call submitFeedback() and run the event loop until
 * isSubmitting() falls, then compare the state with what a local server received. Pasting and
 * picking are checked as soon as the call returns. Results reach the user in three separate
 * places, the error, the status hint and the receipt, and the tests follow which of them an action
 * sets, clears or leaves.
 */
#include "Platform/Desktop/UrlOpener.h"
#include "Support/FileTesting.h"
#include "Support/ImageBytes.h"
#include "Support/LanguageEnvironment.h"
#include "Support/LocalHttpServer.h"
#include "SessionReplies.h"
#include "VantoKit/FeedbackUI/VantoFeedbackSheetState.h"
#include "VantoKit/Feedback/VantoFeedbackService.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using State = VantoFeedbackSheetState;

namespace {

// Taken from the service, so the tests at the limit and one byte above it move along if the limit
// changes.
constexpr qint64 kLimit = VantoFeedbackService::maxScreenshotBytes;

// The caller owns the state. The default base is a placeholder for tests that send nothing; those
// that send pass the address of their own server.
State *newState(VantoLanguage language = VantoLanguage::en, const QString &base = u"http://127.0.0.1:9"_s)
{
    return new State(u"My App"_s, {u"1.2.0"_s, u"120"_s}, language, base);
}

// A small picture in that format's bytes.
QByteArray imageBytes(const char *format, QColor color = Qt::blue)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(color);
    return encodedImage(image, format);
}

// Puts the bytes under the type as they are, with no encoding by Qt, so size and content are the
// test's choice. The clipboard takes ownership of the QMimeData.
void putOnClipboard(const QString &type, const QByteArray &data)
{
    auto *contents = new QMimeData;
    contents->setData(type, data);
    QGuiApplication::clipboard()->setMimeData(contents);
}

// One "name type" string per screenshot, in the order attached, so that a single comparison covers
// names, types and order.
QStringList namesOf(const QList<VantoFeedbackScreenshot> &screenshots)
{
    QStringList names;
    for (const VantoFeedbackScreenshot &screenshot : screenshots)
        names.append(screenshot.filename + u' ' + screenshot.mimeType);
    return names;
}

} // namespace

TEST(VantoFeedbackSheetState, StartsWithFeatureAndNothingElse)
{
    std::unique_ptr<State> state(newState());
    EXPECT_EQ(state->kind(), VantoFeedbackKind::feature);
    EXPECT_TRUE(state->email().isEmpty() && state->senderName().isEmpty() && state->subject().isEmpty() &&
                state->message().isEmpty());
    EXPECT_TRUE(state->screenshots().isEmpty());
    EXPECT_FALSE(state->isSubmitting());
    EXPECT_FALSE(state->errorMessage() || state->statusHint() || state->receipt());

    // Changes are announced once, and only when something changed.
    QSignalSpy kind(state.get(), &State::kindChanged);
    QSignalSpy email(state.get(), &State::emailChanged);
    // Feature is already the kind at the start and the second bug repeats the first, so only one
    // of the three calls may signal.
    state->setKind(VantoFeedbackKind::feature);
    state->setKind(VantoFeedbackKind::bug);
    state->setKind(VantoFeedbackKind::bug);
    state->setEmail(u"a@b.co"_s);
    state->setEmail(u"a@b.co"_s);
    EXPECT_EQ(kind.count(), 1);
    EXPECT_EQ(email.count(), 1);
    EXPECT_EQ(state->property("email").toString(), u"a@b.co"_s);
}

TEST(VantoFeedbackSheetState, AnEmptyFormStillSubmitsAndShowsTheServicesError)
{
    LanguageEnvironment environment("en");
    LocalHttpServer server;
    std::unique_ptr<State> state(newState(VantoLanguage::tr, server.baseUrl()));
    QSignalSpy submitting(state.get(), &State::isSubmittingChanged);
    // Submitting is already on when the call returns, while the verdict comes later through the
    // event loop. The two signals counted below are on and off.
    state->submitFeedback();
    EXPECT_TRUE(state->isSubmitting());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->isSubmitting(); }, 60000));
    EXPECT_EQ(submitting.count(), 2);
    // Error texts follow the interface language, not the sheet's.
    EXPECT_EQ(state->errorMessage(), u"Please enter a valid email address."_s);
    EXPECT_FALSE(state->receipt());
    // The form was turned down before anything went over the network.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(VantoFeedbackSheetState, SendsTheNoteAsItWasWhenSendWasPressed)
{
    LanguageEnvironment environment("en");
    LocalHttpServer server;
    server.route(u"/api/v1/feedback"_s, {.status = 201,
                                         .contentType = "application/json",
                                         .body = R"({"reference_code":"FB-42","attachments_count":2,"message":"Noted."})"});
    std::unique_ptr<State> state(newState(VantoLanguage::en, server.baseUrl()));
    state->setKind(VantoFeedbackKind::bug);
    state->setEmail(u"a@b.co"_s);
    state->setSenderName(u"Ada"_s);
    state->setSubject(u"Crash"_s);
    state->setMessage(u"The app crashes on launch"_s);
    state->attachFiles({FileTesting::writeFile(environment.home().filePath(u"a.png"_s), imageBytes("PNG")),
                        FileTesting::writeFile(environment.home().filePath(u"b.png"_s), imageBytes("PNG", Qt::red))});
    // Made before sending, so that it sees every change of the receipt; the count of one below
    // also rules out a second note.
    QSignalSpy receipt(state.get(), &State::receiptChanged);

    state->submitFeedback();
    state->submitFeedback();    // a second press while sending does nothing
    // Edits while sending stay in the form only.
    state->setMessage(u"Something else entirely"_s);
    state->setEmail(u"other@b.co"_s);
    state->setKind(VantoFeedbackKind::general);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->isSubmitting(); }, 60000));

    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray body = server.requests().first().body;
    // Each value is matched from the blank line that ends its part's header to the line break
    // after it, so a longer or altered value would not pass.
    EXPECT_TRUE(body.contains("name=\"message\"\r\n\r\nThe app crashes on launch\r\n"));
    EXPECT_TRUE(body.contains("name=\"email\"\r\n\r\na@b.co\r\n"));
    EXPECT_TRUE(body.contains("name=\"type\"\r\n\r\nbug\r\n"));
    EXPECT_EQ(receipt.count(), 1);
    // All three values come from the server's reply; the 2 is its attachments_count.
    EXPECT_EQ(state->receipt(), (VantoFeedbackReceipt{u"FB-42"_s, 2, u"Noted."_s}));
    EXPECT_FALSE(state->errorMessage());
    // The form keeps its values behind the receipt.
    EXPECT_EQ(state->senderName(), u"Ada"_s);
    EXPECT_EQ(state->screenshots().size(), 2);

    // Who writes and what kind of note it is stay for the next one; what was said and attached
    // goes. The kind is general, the edit made while sending, not the bug that was sent.
    state->sendAnotherNote();
    EXPECT_FALSE(state->receipt());
    EXPECT_EQ(state->kind(), VantoFeedbackKind::general);
    EXPECT_EQ(state->email(), u"other@b.co"_s);
    EXPECT_EQ(state->senderName(), u"Ada"_s);
    EXPECT_TRUE(state->subject().isEmpty());
    EXPECT_TRUE(state->message().isEmpty());
    EXPECT_TRUE(state->screenshots().isEmpty());
    EXPECT_FALSE(state->errorMessage());
}

TEST(VantoFeedbackSheetState, AStateDeletedWhileSendingIsLeftAlone)
{
    LanguageEnvironment environment("en");
    LocalHttpServer server;
    server.route(u"/api/v1/feedback"_s, {.status = 201, .body = {}});
    SessionReplies replies;
    // A QPointer does not own, which leaves the test free to delete the state in the middle of
    // sending.
    QPointer<State> state = newState(VantoLanguage::en, server.baseUrl());
    state->setEmail(u"a@b.co"_s);
    state->setMessage(u"The app crashes on launch"_s);
    state->submitFeedback();
    // Follows submitFeedback() with no wait in between, so the reply cannot have been handled yet.
    delete state;
    // The request still goes out and finishes; its completion finds nothing to touch.
    ASSERT_TRUE(server.waitForRequests(1));
    // Waits for the replies to finish as well, since a completion that touched the deleted state
    // would do so only then.
    EXPECT_TRUE(replies.waitForAll());
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(VantoFeedbackSheetState, PastingTakesTheClipboardsImageWithinTheLimits)
{
    LanguageEnvironment environment("en");
    std::unique_ptr<State> state(newState(VantoLanguage::tr));
    QSignalSpy hint(state.get(), &State::statusHintChanged);

    // An empty clipboard is answered with a hint, not an error. The hint is Turkish like the
    // sheet, while the error texts below are English like the environment.
    QGuiApplication::clipboard()->clear();
    state->pasteFromClipboard();
    EXPECT_EQ(state->statusHint(),
              u"Panoda görsel bulunamadı. Önce ekran görüntüsü alıp ardından Panodan Yapıştır'a tıklayın."_s);
    EXPECT_FALSE(state->errorMessage());
    EXPECT_TRUE(state->screenshots().isEmpty());

    // Larger than the limit: an error, and the earlier hint stays.
    putOnClipboard(u"image/png"_s, QByteArray(kLimit + 1, 'p'));
    state->pasteFromClipboard();
    EXPECT_EQ(state->errorMessage(), u"Each screenshot must be smaller than 5 MB."_s);
    // Still the one change from the empty clipboard: the refused paste did not touch the hint.
    EXPECT_EQ(hint.count(), 1);
    EXPECT_TRUE(state->screenshots().isEmpty());

    // Exactly the limit is accepted. The bytes are no real picture, and pasting takes them by
    // their declared type, unlike files, whose content is checked.
    putOnClipboard(u"image/png"_s, QByteArray(kLimit, 'p'));
    state->pasteFromClipboard();
    // A paste that succeeds clears the earlier error and replaces the hint.
    EXPECT_FALSE(state->errorMessage());
    EXPECT_EQ(state->statusHint(), u"Panodaki ekran görüntüsü eklendi."_s);
    ASSERT_EQ(state->screenshots().size(), 1);
    EXPECT_EQ(state->screenshots().first().mimeType, u"image/png"_s);
    EXPECT_EQ(state->screenshots().first().data.size(), kLimit);

    // With five attached, the clipboard is not even looked at.
    for (int i = 0; i < 4; ++i)
        state->pasteFromClipboard();
    // One from before and four from the loop.
    ASSERT_EQ(state->screenshots().size(), 5);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // A valid, small image, so that the count is the only reason left to refuse it.
    QGuiApplication::clipboard()->setImage(image);
    state->pasteFromClipboard();
    EXPECT_EQ(state->errorMessage(), u"You can attach up to 5 screenshots."_s);
    EXPECT_EQ(state->screenshots().size(), 5);

    // Removal goes by id, as the five screenshots have the same bytes. Going from 5 to 4 shows
    // that the id picks out just one.
    state->removeScreenshot(state->screenshots().at(1).id);
    EXPECT_EQ(state->screenshots().size(), 4);
}

TEST(VantoFeedbackSheetState, ChosenFilesAttachInOrderWithinTheLimits)
{
    LanguageEnvironment environment("en");
    const TempHome &home = environment.home();
    std::unique_ptr<State> state(newState());
    QStringList chosen;
    // The picker captures the list by reference, so changing it below decides what the next pick
    // returns.
    state->setFilePicker([&] { return chosen; });

    // Types by extension in any case; too large, empty, vanished and folder entries skipped.
    QFile huge(home.filePath(u"huge.png"_s));
    // 4 GiB is 2 to the power 32, which would turn into 0 if the size were ever cut to 32 bits, so
    // the file also tests that the limit is compared in full width.
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(1) << 32));    // sparse: never read
    huge.close();
    const QByteArray jpeg = imageBytes("JPEG");
    // The type follows the name; the bytes must be a picture of any kind.
    chosen = {FileTesting::writeFile(home.filePath(u"SHOT.JPG"_s), jpeg),
              FileTesting::writeFile(home.filePath(u"big.png"_s), QByteArray(kLimit + 1, 'b')),
              huge.fileName(),
              FileTesting::writeFile(home.filePath(u"empty.png"_s), {}),
              home.filePath(u"gone.png"_s),
              home.path(),
              FileTesting::writeFile(home.filePath(u"anim.GIF"_s), imageBytes("PNG")),
              FileTesting::writeFile(home.filePath(u"notes.png"_s), "these bytes are no picture"),
              u"/proc/self/environ"_s,
              FileTesting::writeFile(home.filePath(u"diagram.png"_s), imageBytes("PNG"))};
    // Three of the ten entries attach. A refused one does not end the round: the last entry still
    // gets in after the too-large files. anim.GIF holds PNG bytes and is still sent as image/gif.
    state->pickScreenshotsFromDisk();
    EXPECT_EQ(namesOf(state->screenshots()),
              (QStringList{u"SHOT.JPG image/jpeg"_s, u"anim.GIF image/gif"_s, u"diagram.png image/png"_s}));
    // The file's own bytes are attached, not a picture encoded anew.
    EXPECT_EQ(state->screenshots().first().data, jpeg);
    // The too-large error stays after the action.
    EXPECT_EQ(state->errorMessage(), u"Each screenshot must be smaller than 5 MB."_s);

    // A cancelled choice only clears the error.
    chosen.clear();
    // An empty list is what a cancelled dialog amounts to; what was attached before stays.
    state->pickScreenshotsFromDisk();
    EXPECT_FALSE(state->errorMessage());
    EXPECT_EQ(state->screenshots().size(), 3);

    // Three attached, seven chosen: two attach, then the too-many error.
    for (int i = 0; i < 7; ++i)
        chosen.append(FileTesting::writeFile(home.filePath(u"s%1.webp"_s.arg(i)), imageBytes("PNG")));
    state->pickScreenshotsFromDisk();
    // 3 + 2 reaches the limit of 5, so the first two of the seven are taken in the order chosen.
    EXPECT_EQ(namesOf(state->screenshots()).mid(3), (QStringList{u"s0.webp image/webp"_s, u"s1.webp image/webp"_s}));
    EXPECT_EQ(state->errorMessage(), u"You can attach up to 5 screenshots."_s);

    // Five attached: the picker is still asked, nothing attaches.
    state->pickScreenshotsFromDisk();
    EXPECT_EQ(state->screenshots().size(), 5);
    EXPECT_EQ(state->errorMessage(), u"You can attach up to 5 screenshots."_s);
}

TEST(VantoFeedbackSheetState, TheBrowserPageFollowsTheChosenKind)
{
    LanguageEnvironment environment("en");
    QList<QUrl> opened;
    // Receives the URLs for as long as it lives, so no browser starts; returning true reports the
    // page as opened.
    Platform::UrlOpener::ScopedHandler recorder([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    std::unique_ptr<State> state(newState(VantoLanguage::tr, u"https://feedback.example"_s));
    state->setKind(VantoFeedbackKind::newApp);
    state->openInBrowser();
    ASSERT_EQ(opened.size(), 1);
    // The path takes the sheet's Turkish although the environment is English, and newApp is
    // written new_app. The check stops at the ampersand and leaves the other parameters open.
    EXPECT_TRUE(opened.first().toString().startsWith(u"https://feedback.example/tr/geri-bildirim?type=new_app&"_s));
}
