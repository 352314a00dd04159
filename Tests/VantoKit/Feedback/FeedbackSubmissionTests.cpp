/*
 * Follows a feedback note from its fields to the server's reply, with small HTTP servers inside
 * the test as the other end. A note is validated, written as a multipart body, posted once, and
 * the reply becomes a receipt or an error that reaches the caller later through the event loop.
 * Because server and completion both need this thread's events, the tests wait by processing
 * events rather than by blocking. Reading a screenshot from the clipboard and the probe program's
 * own submissions are tested at the end.
 */
#include "FeedbackTesting.h"
#include "Platform/System/OperatingSystem.h"
#include "Support/CreditsTesting.h"
#include "Support/LanguageEnvironment.h"
#include "Support/LocalHttpServer.h"
#include "Support/Programs.h"
#include "VantoKit/Feedback/VantoFeedbackService.h"

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace FeedbackTesting {
using Service = VantoFeedbackService;
using FeedbackError = VantoFeedbackError;
using Response = LocalHttpServer::Response;

namespace {

VantoFeedbackScreenshot screenshot(const QString &filename, const QByteArray &data, const QString &mime = u"image/png"_s)
{
    return {QUuid::createUuid(), filename, mime, data};
}

// The note of the examples: Turkish, a bug in "My App", addresses and texts with spaces around.
VantoFeedbackSubmission note(const QString &base)
{
    return {.appName = u"My App"_s,
            .version = {u"2.1.0"_s, u"42"_s},
            .kind = VantoFeedbackKind::bug,
            .email = u" a@b.co "_s,
            .senderName = {},
            .subject = u"Hi"_s,
            .message = u"  The app crashes on launch  "_s,
            .screenshots = {},
            .language = VantoLanguage::tr,
            .baseURL = base};
}

using CreditsTesting::json;

// The receipt of a finished submission. Both an error and an empty result give nothing, so
// asserting on it covers the two at once.
std::optional<VantoFeedbackReceipt> receiptOf(const std::optional<Service::SubmitResult> &result)
{
    if (result && std::holds_alternative<VantoFeedbackReceipt>(*result))
        return std::get<VantoFeedbackReceipt>(*result);
    return std::nullopt;
}

// The counterpart of receiptOf(): a receipt or an empty result gives nothing.
std::optional<FeedbackError> submitErrorOf(const std::optional<Service::SubmitResult> &result)
{
    if (result && std::holds_alternative<FeedbackError>(*result))
        return std::get<FeedbackError>(*result);
    return std::nullopt;
}

// The boundary from the Content-Type header, or empty bytes if the header has any other form. It
// must be the prefix and a UUID in capitals without braces, with nothing after it.
QByteArray boundaryOf(const LocalHttpServer::Request &request)
{
    static const QRegularExpression form(
        u"^multipart/form-data; boundary=(VantoFeedback-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})$"_s);
    const QRegularExpressionMatch match = form.match(QString::fromUtf8(request.headers.value("content-type")));
    return match.hasMatch() ? match.captured(1).toUtf8() : QByteArray();
}

} // namespace

TEST(VantoFeedbackSubmission, MultipartBodyIsLaidOutByteForByte)
{
    // The length is given because the data holds a zero byte, where a plain C string would end.
    // The bytes also contain "--B" and a line break, to show that file data is copied as it is.
    const QByteArray pixels("\x89PNG\r\n\x1a\n\x00--B\r\n", 14);
    // The empty sender_name gets no part at all. Quotes stay in a field's value but are taken out
    // of a file name along with line breaks, since the name stands between quotes in a header
    // line.
    const QByteArray body = Service::buildMultipartBody(
        u"B"_s, {{u"type"_s, u"bug"_s}, {u"sender_name"_s, u""_s}, {u"subject"_s, u"Çok güzel — \"ok\""_s}},
        {screenshot(u"my \"shot\"\r\n.png"_s, pixels), screenshot(u"b.gif"_s, "GIF89a", u"image/gif"_s)});
    const QByteArray expected = "--B\r\n"
                                "Content-Disposition: form-data; name=\"type\"\r\n\r\n"
                                "bug\r\n"
                                "--B\r\n"
                                "Content-Disposition: form-data; name=\"subject\"\r\n\r\n"
                                "\xc3\x87ok g\xc3\xbczel \xe2\x80\x94 \"ok\"\r\n"
                                "--B\r\n"
                                "Content-Disposition: form-data; name=\"screenshots[]\"; filename=\"my shot.png\"\r\n"
                                "Content-Type: image/png\r\n\r\n" +
                                pixels +
                                "\r\n"
                                "--B\r\n"
                                "Content-Disposition: form-data; name=\"screenshots[]\"; filename=\"b.gif\"\r\n"
                                "Content-Type: image/gif\r\n\r\n"
                                "GIF89a\r\n"
                                "--B--\r\n";
    EXPECT_EQ(body, expected);
    // With nothing but an empty field, the body is just the closing delimiter.
    EXPECT_EQ(Service::buildMultipartBody(u"B"_s, {{u"email"_s, u""_s}}, {}), QByteArray("--B--\r\n"));
}

TEST(VantoFeedbackSubmission, ArrivesAsOnePostInTheServersFormat)
{
    LanguageEnvironment environment("en");
    LocalHttpServer server;
    server.route(u"/api/v1/feedback"_s, json(201, {}));
    VantoFeedbackSubmission first = note(server.baseUrl());
    // The second file ends in the characters that begin a delimiter, which must arrive whole.
    first.screenshots = {screenshot(u"one.png"_s, "PNGDATA"), screenshot(u"two.jpg"_s, "JPG\r\n--", u"image/jpeg"_s)};

    const auto receipt = receiptOf(submitAndWait(first));
    ASSERT_TRUE(receipt);
    // The reply has no content, so each member is filled in: a fixed reference code, the number of
    // screenshots sent, and thanks in the note's language, Turkish, although the interface is
    // English.
    EXPECT_EQ(*receipt, (VantoFeedbackReceipt{u"VANT-FB-OK"_s, 2, u"Teşekkürler! Geri bildiriminiz bize ulaştı."_s}));

    ASSERT_EQ(server.requests().size(), 1);
    const LocalHttpServer::Request request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/v1/feedback");
    EXPECT_EQ(request.headers.value("accept"), "application/json");
    EXPECT_EQ(request.headers.value("user-agent"), "Tavenmoor/My App VantoKit");
    const QByteArray boundary = boundaryOf(request);
    ASSERT_FALSE(boundary.isEmpty()) << request.headers.value("content-type").constData();

    // The e-mail address and message arrive trimmed, and the empty sender name is left out. The
    // subject "Hi" is too short to keep, so the app name and the kind's title in the note's
    // language replace it.
    QByteArray expected = "--{B}\r\nContent-Disposition: form-data; name=\"type\"\r\n\r\nbug\r\n"
                          "--{B}\r\nContent-Disposition: form-data; name=\"program_slug\"\r\n\r\nmyapp\r\n"
                          "--{B}\r\nContent-Disposition: form-data; name=\"program_name\"\r\n\r\nMy App\r\n"
                          "--{B}\r\nContent-Disposition: form-data; name=\"email\"\r\n\r\na@b.co\r\n"
                          "--{B}\r\nContent-Disposition: form-data; name=\"subject\"\r\n\r\nMy App \xe2\x80\x94 Hata Bildirimi\r\n"
                          "--{B}\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\nThe app crashes on launch\r\n"
                          "--{B}\r\nContent-Disposition: form-data; name=\"app_version\"\r\n\r\n2.1.0\r\n"
                          "--{B}\r\nContent-Disposition: form-data; name=\"os_info\"\r\n\r\n{OS}\r\n"
                          "--{B}\r\nContent-Disposition: form-data; name=\"locale\"\r\n\r\ntr\r\n"
                          "--{B}\r\nContent-Disposition: form-data; name=\"source\"\r\n\r\ndesktop_app\r\n"
                          "--{B}\r\nContent-Disposition: form-data; name=\"screenshots[]\"; filename=\"one.png\"\r\n"
                          "Content-Type: image/png\r\n\r\nPNGDATA\r\n"
                          "--{B}\r\nContent-Disposition: form-data; name=\"screenshots[]\"; filename=\"two.jpg\"\r\n"
                          "Content-Type: image/jpeg\r\n\r\nJPG\r\n--\r\n"
                          "--{B}--\r\n";
    // The boundary and the system description differ from run to run or between machines, so they
    // are filled in from the request and the platform.
    expected.replace("{B}", boundary).replace("{OS}", Platform::OperatingSystem::description().toUtf8());
    EXPECT_EQ(request.body, expected);

    // Every submission has a boundary of its own.
    ASSERT_TRUE(receiptOf(submitAndWait(note(server.baseUrl()))));
    ASSERT_EQ(server.requests().size(), 2);
    const QByteArray second = boundaryOf(server.requests().at(1));
    EXPECT_FALSE(second.isEmpty());
    EXPECT_NE(second, boundary);
}

TEST(VantoFeedbackSubmission, NamesAndSlugsFollowTheKindAndStayInTheirHeader)
{
    LanguageEnvironment environment("en");
    LocalHttpServer server;
    server.route(u"/api/v1/feedback"_s, json(200, {}));
    VantoFeedbackSubmission sent = note(server.baseUrl());
    // Sent as it is, the line break would end the User-Agent header and begin a new one.
    sent.appName = u"Bad\r\nX-Injected: 1"_s;
    sent.kind = VantoFeedbackKind::general;
    sent.subject = u"  Abc  "_s;
    sent.senderName = u"  Ayşe "_s;
    sent.language = VantoLanguage::en;
    ASSERT_TRUE(receiptOf(submitAndWait(sent)));
    // Just the app name changes here; the kind stays general, so no slug can come from either.
    sent.appName = u" — !"_s;
    ASSERT_TRUE(receiptOf(submitAndWait(sent)));
    sent.kind = VantoFeedbackKind::newApp;
    sent.subject = u" A"_s;
    ASSERT_TRUE(receiptOf(submitAndWait(sent)));

    ASSERT_EQ(server.requests().size(), 3);
    const LocalHttpServer::Request injected = server.requests().at(0);
    // The line break is removed and nothing is put in its place, so both halves stay in one header
    // value.
    EXPECT_EQ(injected.headers.value("user-agent"), "Tavenmoor/BadX-Injected: 1 VantoKit");
    EXPECT_FALSE(injected.headers.contains("x-injected"));
    // The slug keeps letters and digits in lower case: "Bad", "X", "Injected" and "1" run
    // together.
    EXPECT_TRUE(injected.body.contains("name=\"program_slug\"\r\n\r\nbadxinjected1\r\n"));
    // The literal is split because "e" is a hexadecimal digit and would otherwise become part of
    // the \x9f escape.
    EXPECT_TRUE(injected.body.contains("name=\"sender_name\"\r\n\r\nAy\xc5\x9f" "e\r\n"));
    // Three letters are enough for a subject of one's own, once the spaces around it are gone.
    // "Hi" above and "A" below are replaced.
    EXPECT_TRUE(injected.body.contains("name=\"subject\"\r\n\r\nAbc\r\n"));
    // No letters or digits: no slug, unless the note is a new app idea.
    EXPECT_FALSE(server.requests().at(1).body.contains("name=\"program_slug\""));
    const LocalHttpServer::Request idea = server.requests().at(2);
    EXPECT_TRUE(idea.body.contains("name=\"type\"\r\n\r\nnew_app\r\n"));
    EXPECT_TRUE(idea.body.contains("name=\"program_slug\"\r\n\r\nnew_app\r\n"));
    // The app name goes into the made-up subject with its leading space, though it was too bare
    // for a slug.
    EXPECT_TRUE(idea.body.contains("name=\"subject\"\r\n\r\n — ! \xe2\x80\x94 New App Idea\r\n"));
}

TEST(VantoFeedbackSubmission, RepliesBecomeReceiptsOrRejections)
{
    LanguageEnvironment environment("en");
    const QString thanks = u"Thank you! Your feedback has been received."_s;
    // A row expects either a receipt or, when `receipt` is empty, a serverRejected error with the
    // text in `rejection`.
    struct Case {
        const char *what;
        Response response;
        std::optional<VantoFeedbackReceipt> receipt;
        QString rejection;
    };
    // Each note carries one screenshot, which is why a missing or mistyped count becomes 1.
    // Members are judged one by one: 1.5 is not a whole number and is ignored, while 4.0 counts as
    // 4. An empty message is kept in a receipt, but in a rejection it gives way to the HTTP
    // status.
    const QList<Case> cases{
        {"empty 201", json(201, {}), VantoFeedbackReceipt{u"VANT-FB-OK"_s, 1, thanks}, {}},
        {"members", json(200, R"({"reference_code":"FB-42","attachments_count":3,"message":""})"),
         VantoFeedbackReceipt{u"FB-42"_s, 3, u""_s}, {}},
        {"mistyped members", json(200, R"({"reference_code":42,"attachments_count":1.5,"message":["x"]})"),
         VantoFeedbackReceipt{u"VANT-FB-OK"_s, 1, thanks}, {}},
        {"a whole-number double", json(202, R"({"attachments_count":4.0,"message":"Got it"})"),
         VantoFeedbackReceipt{u"VANT-FB-OK"_s, 4, u"Got it"_s}, {}},
        {"array", json(200, "[1,2]"), VantoFeedbackReceipt{u"VANT-FB-OK"_s, 1, thanks}, {}},
        {"not JSON", {.status = 200, .body = "<html>ok</html>"}, VantoFeedbackReceipt{u"VANT-FB-OK"_s, 1, thanks}, {}},
        {"422 without message", json(422, R"({"message":""})"), std::nullopt, u"HTTP 422"_s},
        {"503 with message", json(503, R"({"message":"Down for maintenance"})"), std::nullopt, u"Down for maintenance"_s},
        {"500 page", {.status = 500, .body = "<html>oops</html>"}, std::nullopt, u"HTTP 500"_s},
        {"400", json(400, "{}"), std::nullopt, u"HTTP 400"_s},
        {"redirect", {.status = 302, .body = {}, .headers = {{"Location", "/thanks"}}}, std::nullopt, u"HTTP 302"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new server for each row, so that its list of requests holds this row's alone.
        LocalHttpServer server;
        server.route(u"/api/v1/feedback"_s, c.response);
        // Following the redirect would end here with a 200 and turn the expected rejection into a
        // receipt.
        server.route(u"/thanks"_s, {.status = 200, .body = "Thank you!"});
        VantoFeedbackSubmission sent = note(server.baseUrl());
        sent.language = VantoLanguage::en;
        sent.screenshots = {screenshot(u"a.png"_s, "A")};
        const auto result = submitAndWait(sent);
        ASSERT_TRUE(result);
        if (c.receipt) {
            EXPECT_EQ(receiptOf(result), c.receipt);
        } else {
            const auto error = submitErrorOf(result);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), FeedbackError::Kind::serverRejected);
            EXPECT_EQ(error->text(), c.rejection);
        }
        // Nothing is followed: the POST is the only request.
        EXPECT_EQ(server.targets(), QStringList{u"/api/v1/feedback"_s});
    }
}

TEST(VantoFeedbackSubmission, UnreachableAndSilentServersAreNetworkFailures)
{
    LanguageEnvironment environment("en");
    // Port 0 lets the system pick a free port. Closing the listener again leaves an address where
    // nothing answers, so the connection is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    const auto refused = submitErrorOf(submitAndWait(note(u"http://127.0.0.1:%1"_s.arg(port))));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind(), FeedbackError::Kind::networkFailure);
    // The wording of the cause depends on the network layer, so just its presence and the sentence
    // around it are checked.
    EXPECT_FALSE(refused->text().isEmpty());
    EXPECT_TRUE(refused->errorDescription(VantoLanguage::en).startsWith(u"Could not reach tavenmoor.com ("_s));

    LocalHttpServer silent;
    silent.route(u"/api/v1/feedback"_s, {.stall = true});
    // The short limit keeps the test from waiting for the service's usual one.
    const auto timedOut = submitErrorOf(submitAndWait(note(silent.baseUrl()), std::chrono::milliseconds(300)));
    ASSERT_TRUE(timedOut);
    EXPECT_EQ(timedOut->kind(), FeedbackError::Kind::networkFailure);
    // The note did reach the server; without a reply it still counts as a failure, and it is not
    // sent a second time.
    EXPECT_EQ(silent.requests().size(), 1);
}

TEST(VantoFeedbackSubmission, EndlessAndTricklingRepliesAreBounded)
{
    using namespace std::chrono_literals;
    LanguageEnvironment environment("en");
    // The full answer would be 100000 pieces of 65536 bytes, about 6.5 GB, so the submission can
    // finish in reasonable time only by giving up on the rest.
    LocalHttpServer server;
    // An answer that never ends is read up to the cap: the note arrived, the rest is dropped.
    server.route(u"/api/v1/feedback"_s, {.status = 201, .pieces = {QByteArray(64 * 1024, 'x')}, .repeatPieces = 100'000});
    QElapsedTimer clock;
    clock.start();
    const auto endless = receiptOf(submitAndWait(note(server.baseUrl())));
    ASSERT_TRUE(endless);
    // The part that was read is not JSON, so the receipt falls back to the fixed reference code.
    EXPECT_EQ(endless->referenceCode, u"VANT-FB-OK"_s);
    // Shows that the client dropped the connection instead of reading on unseen.
    EXPECT_TRUE(server.waitForAbandonedAnswers(1));

    // A byte now and then keeps the idle limit at bay, never the overall one.
    LocalHttpServer trickling;
    // Every 100 ms something arrives, well within the idle limit of 1000 ms. The whole answer
    // would take about 200 seconds, two pieces repeated 1000 times, so it is the overall limit of
    // 1500 ms that ends it.
    trickling.route(u"/api/v1/feedback"_s,
                    {.status = 200, .pieces = {QByteArray("{"), QByteArray(" ")}, .repeatPieces = 1000, .pieceDelayMs = 100});
    const auto slow = submitErrorOf(submitAndWait(note(trickling.baseUrl()), 1000ms, 1500ms));
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->kind(), FeedbackError::Kind::networkFailure);
    EXPECT_EQ(slow->text(), u"İstek zaman aşımına uğradı."_s);    // in the note's language
    // The clock has been running since before the endless reply, so this bounds both halves
    // together.
    EXPECT_LT(clock.elapsed(), 30000);
}

TEST(VantoFeedbackSubmission, ValidationComesFirstAndSendsNothing)
{
    LanguageEnvironment environment("en");
    LocalHttpServer server;
    server.route(u"/api/v1/feedback"_s, json(201, {}));
    // Starts from a valid note and applies one change, so the error can be traced to that change.
    // The notes that keep their base point at the running server, where a request sent by mistake
    // would show up.
    const auto failure = [&](const std::function<void(VantoFeedbackSubmission &)> &change) {
        VantoFeedbackSubmission sent = note(server.baseUrl());
        change(sent);
        return submitErrorOf(submitAndWait(sent));
    };
    const QList<VantoFeedbackScreenshot> six(6, screenshot(u"s.png"_s, "x"));
    // Exactly the largest size allowed, and below it one byte more: the pair marks the limit from
    // both sides.
    const VantoFeedbackScreenshot atLimit = screenshot(u"big.png"_s, QByteArray(Service::maxScreenshotBytes, 'x'));
    const VantoFeedbackScreenshot overLimit = screenshot(u"big.png"_s, QByteArray(Service::maxScreenshotBytes + 1, 'x'));

    // The e-mail address is tested before the message.
    EXPECT_EQ(failure([](auto &n) { n.email = u"a@bco"_s; n.message = u"short"_s; }), FeedbackError::invalidEmail());
    // With its spaces the text has 11 characters, without them 9, so the count is taken after
    // trimming.
    EXPECT_EQ(failure([](auto &n) { n.message = u" too short "_s; }), FeedbackError::messageTooShort());
    EXPECT_EQ(failure([&](auto &n) { n.screenshots = six; }), FeedbackError::tooManyScreenshots(5));
    // The first file is allowed, so the check has to go on to the second one.
    EXPECT_EQ(failure([&](auto &n) { n.screenshots = {atLimit, overLimit}; }), FeedbackError::screenshotTooLarge(5));
    // Only https, or http to this machine, may carry a note.
    EXPECT_EQ(failure([](auto &n) { n.baseURL = u"http://example.com"_s; }), FeedbackError::invalidEndpoint());
    // A loopback address does not help here: the exception for this machine is for http alone.
    EXPECT_EQ(failure([](auto &n) { n.baseURL = u"ftp://127.0.0.1"_s; }), FeedbackError::invalidEndpoint());
    EXPECT_EQ(failure([](auto &n) { n.baseURL = u"https://"_s; }), FeedbackError::invalidEndpoint());
    EXPECT_TRUE(server.requests().isEmpty());

    VantoFeedbackSubmission largest = note(server.baseUrl());
    largest.screenshots = {atLimit};
    ASSERT_TRUE(receiptOf(submitAndWait(largest)));
    ASSERT_EQ(server.requests().size(), 1);
    // The body holds the file and the text fields around it, so it must be larger than the file.
    EXPECT_GT(server.requests().first().body.size(), Service::maxScreenshotBytes);
}

TEST(VantoFeedbackSubmission, CompletionComesLaterAndNeverToAGoneContext)
{
    LanguageEnvironment environment("en");
    LocalHttpServer server;
    server.route(u"/api/v1/feedback"_s, json(201, {}));
    bool called = false;
    QObject context;
    // This base is refused before anything is sent, the case in which a result is known at once
    // and could be handed over too early.
    Service::submit(note(u"http://example.com"_s), &context, [&](const auto &) { called = true; });
    EXPECT_FALSE(called);    // not from inside submit()
    ASSERT_TRUE(processEventsUntil([&] { return called; }));

    called = false;
    // Two submissions lose their context: one that really goes out to the server, and one that is
    // refused beforehand. Both contexts are deleted before this thread processes events again, so
    // a completion that arrives has no receiver left.
    auto *gone = new QObject;
    Service::submit(note(server.baseUrl()), gone, [&](const auto &) { called = true; });
    auto *goneEarly = new QObject;
    Service::submit(note(u"http://example.com"_s), goneEarly, [&](const auto &) { called = true; });
    delete gone;
    delete goneEarly;
    // The order matters: first the request must have arrived, then the thread pool must be idle,
    // and then waiting events are run. Checking `called` any earlier could pass simply because the
    // completion was still on its way.
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    // Deleting the context drops the callback, not the note: it was still sent, and the refused
    // one was not.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(VantoFeedbackPasteboard, ReadsPngAsItIsAndConvertsTiffAndImages)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const auto encoded = [&](const char *format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The text tag makes these bytes differ from a plain encoding of the same pixels. A PNG
        // that was decoded and written anew would therefore be noticed.
        QImage tagged = picture;
        tagged.setText(u"Comment"_s, u"kept"_s);
        EXPECT_TRUE(tagged.save(&buffer, format)) << format;
        return bytes;
    };
    // Puts raw bytes on the clipboard under the given types. The clipboard takes ownership of the
    // QMimeData, so it is not deleted here.
    const auto offer = [&](const QList<QPair<QString, QByteArray>> &formats) {
        auto *contents = new QMimeData;
        for (const auto &[type, bytes] : formats)
            contents->setData(type, bytes);
        clipboard->setMimeData(contents);
    };

    // PNG data is taken byte for byte, before any other format.
    const QByteArray png = encoded("PNG");
    // TIFF is listed first, so taking the PNG is a matter of preference and not of order.
    offer({{u"image/tiff"_s, encoded("TIFF")}, {u"image/png"_s, png}});
    auto shot = Service::readScreenshotFromPasteboard();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->data, png);

    // Only TIFF: a PNG named after the current Unix second.
    offer({{u"image/tiff"_s, encoded("TIFF")}});
    // The second may change while the picture is converted, so the number in the file name is
    // checked against the time before and after the call.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    shot = Service::readScreenshotFromPasteboard();
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->mimeType, u"image/png"_s);
    EXPECT_TRUE(shot->data.startsWith("\x89PNG"));
    const QRegularExpressionMatch name = QRegularExpression(u"^clipboard-(\\d+)\\.png$"_s).match(shot->filename);
    ASSERT_TRUE(name.hasMatch()) << shot->filename.toStdString();
    EXPECT_GE(name.captured(1).toLongLong(), before);
    EXPECT_LE(name.captured(1).toLongLong(), after);
    // The size and one pixel show that the picture itself survived the conversion, not just the
    // PNG signature.
    EXPECT_EQ(QImage::fromData(shot->data).size(), picture.size());
    EXPECT_EQ(QImage::fromData(shot->data).pixelColor(2, 2), QColor(Qt::red));

    // An image the clipboard holds as an image.
    clipboard->setImage(picture);
    shot = Service::readScreenshotFromPasteboard();
    ASSERT_TRUE(shot);
    EXPECT_EQ(QImage::fromData(shot->data, "PNG").size(), picture.size());

    // TIFF that does not decode, text, nothing: no screenshot.
    offer({{u"image/tiff"_s, "not a tiff"}});
    EXPECT_FALSE(Service::readScreenshotFromPasteboard());
    clipboard->setText(u"just words"_s);
    EXPECT_FALSE(Service::readScreenshotFromPasteboard());
    clipboard->clear();
    EXPECT_FALSE(Service::readScreenshotFromPasteboard());
}

TEST(VantoFeedbackSubmission, TheProbeBuildsBodiesAndSubmits)
{
    LanguageEnvironment environment("en");
    // Gives what the program wrote to standard output. Its "error:" lines are read from there as
    // well.
    const auto probe = [](const QStringList &arguments) {
        // Run without blocking this thread: the test server answers from its event loop.
        QProcess process;
        process.start(TestPrograms::path(u"kit-probe"_s), arguments);
        EXPECT_TRUE(processEventsUntil([&] { return process.state() == QProcess::NotRunning; }));
        return process.readAllStandardOutput();
    };
    // A field is split at its first "=", so "message=a=b" has the value "a=b". A shot is split
    // into name, type and data, and further colons belong to the data. The empty e-mail field is
    // left out, as in the service's own body.
    EXPECT_EQ(probe({u"multipart"_s, u"--boundary"_s, u"XY"_s, u"--field"_s, u"type=bug"_s, u"--field"_s, u"email="_s,
                     u"--field"_s, u"message=a=b"_s, u"--shot"_s, u"s\"1\".png:image/png:DA:TA"_s}),
              QByteArray("--XY\r\nContent-Disposition: form-data; name=\"type\"\r\n\r\nbug\r\n"
                         "--XY\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\na=b\r\n"
                         "--XY\r\nContent-Disposition: form-data; name=\"screenshots[]\"; filename=\"s1.png\"\r\n"
                         "Content-Type: image/png\r\n\r\nDA:TA\r\n"
                         "--XY--\r\n"));

    LocalHttpServer server;
    // The reply names no attachment count, so the receipt shows the 1 screenshot that was sent.
    server.route(u"/api/v1/feedback"_s, json(201, R"({"reference_code":"FB-7","message":"Merci"})"));
    const QString shot = environment.home().filePath(u"SHOT.JPG"_s);
    QFile file(shot);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("JPEGBYTES");
    // Closed before the probe starts, so that the bytes are on disk when it reads the file.
    file.close();
    // The arguments both runs share; each adds its own message.
    const QStringList note{u"submit"_s, u"--base"_s, server.baseUrl(), u"--app"_s, u"My App"_s, u"--version"_s, u"1.2"_s,
                           u"--kind"_s, u"feature"_s, u"--email"_s, u"a@b.co"_s, u"--lang"_s, u"en"_s};
    EXPECT_EQ(probe(note + QStringList{u"--message"_s, u"The app crashes on launch"_s, u"--shot"_s, shot}),
              "receipt: FB-7|1|Merci\n");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests().first().body.contains(
        "filename=\"SHOT.JPG\"\r\nContent-Type: image/jpeg\r\n\r\nJPEGBYTES\r\n"));
    EXPECT_EQ(probe(note + QStringList{u"--message"_s, u"short"_s}),
              "error: Please write a bit more detail (at least 10 characters).\n");
    // Still the one request from the first run: the short message was refused inside the probe.
    EXPECT_EQ(server.requests().size(), 1);
}

} // namespace FeedbackTesting
