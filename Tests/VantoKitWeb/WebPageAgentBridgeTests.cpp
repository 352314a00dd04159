/*
 * Runs the bridge's generated scripts in a real web page and checks both the JSON they return and
 * what they did to the page. A test loads HTML from a local server, usually takes a snapshot,
 * which numbers the page's elements, and then clicks, fills or inspects by those numbers, by text
 * or by selector. Script results arrive through callbacks, so each step spins the event loop until
 * its answer is there. The page keeps state between scripts, which makes the order of the calls
 * matter.
 */
#include "Platform/Formats/Json.h"
#include "Support/LocalHttpServer.h"
#include "Support/Screenshots.h"
#include "VantoKit/AI/VantoWebPageAgentBridge.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace Bridge = VantoWebPageAgentBridge;

namespace {

// The limit of each single wait, not of a whole test.
constexpr int waitMs = 60'000;

// Holds one element per rule: a password whose value must not show, a button role without a label
// and a hidden button that must both be left out, a text area and an editable block that can be
// filled, and a plain block that cannot. The repeated spaces in the paragraph must shrink to one.
const QByteArray fixturePage = R"(<!doctype html>
<html><head><title>Fixture</title></head><body>
<main>
  <h1>Inbox</h1>
  <p>Hello   world</p>
  <button id="send" onclick="window.clicks = (window.clicks || 0) + 1">Send</button>
  <input type="password" id="pw" value="hunter2">
  <div role="button" id="silent" style="width:40px;height:20px"></div>
  <button style="display:none">Hidden</button>
  <textarea id="note" placeholder="Write a note"></textarea>
  <div id="editor" contenteditable="true" aria-label="Editor">old</div>
  <div id="plain">Plain text</div>
</main>
</body></html>)";

// Loads pages from a local server into an offscreen view of a real size, and evaluates scripts.
struct WebPage : ::testing::Test {
    // Declared before the view, so it is destroyed after it and outlives the page that loads from
    // it.
    LocalHttpServer server;
    QWebEngineView view;

    void SetUp() override
    {
        view.resize(900, 700);
        view.show();
    }

    // Routes the page before asking for it, and connects before loading so the signal cannot be
    // missed. The handler writes to a local variable, so it is disconnected before that goes out
    // of scope. A failed ASSERT leaves this helper, not the calling test.
    void load(const QByteArray &html, const QString &path = u"/page"_s)
    {
        server.route(path, {.body = html});
        bool finished = false;
        const QMetaObject::Connection connection =
            QObject::connect(view.page(), &QWebEnginePage::loadFinished, [&](bool) { finished = true; });
        view.load(QUrl(server.url(path)));
        waitFor([&] { return finished; });
        QObject::disconnect(connection);
        ASSERT_TRUE(finished);
    }

    // Handles events in slices of up to 20 ms until the condition holds. It returns in the same
    // way on a timeout, so callers check the result themselves.
    void waitFor(const std::function<bool()> &condition) const
    {
        const QDeadlineTimer deadline(waitMs);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    QVariant evaluate(const QString &script)
    {
        // Optional, so that a script which answers undefined, an invalid QVariant, can be told
        // from one that has not answered yet.
        std::optional<QVariant> result;
        view.page()->runJavaScript(script, [&](const QVariant &value) { result = value; });
        waitFor([&] { return result.has_value(); });
        EXPECT_TRUE(result.has_value()) << "no result in time";
        return result.value_or(QVariant());
    }
    // A script's JSON result.
    QJsonObject run(const QString &script)
    {
        // The bridge's scripts return their JSON as one string; for any other type the failure
        // message shows the start of the script.
        const QVariant value = evaluate(script);
        EXPECT_EQ(value.typeId(), QMetaType::QString) << script.left(200).toStdString();
        return Json::parse(value.toString().toUtf8()).toObject();
    }
    // Puts the difference flag first, as the tests change it most often; the script itself takes
    // the limits and the mode before it.
    QJsonObject snapshot(bool diff = false, int maxNodes = 50, int maxText = 4000, const QString &mode = u"all"_s)
    {
        return run(Bridge::snapshotScript(maxNodes, maxText, mode, diff));
    }
};

QJsonArray strings(const QStringList &items) { return QJsonArray::fromStringList(items); }

} // namespace

// Goes from a full snapshot to an unchanged one, then to one with changes, and last to another
// address. Each difference is measured against the snapshot before it, so the calls cannot be
// reordered.
TEST_F(WebPage, SnapshotListsVisibleLabelledElementsAndReportsDifferences)
{
    load(fixturePage);
    const QJsonObject full = snapshot();
    EXPECT_EQ(full.value(u"ok"_s), QJsonValue(true));
    EXPECT_EQ(full.value(u"isDiff"_s), QJsonValue(false));
    EXPECT_EQ(full.value(u"title"_s), QJsonValue(u"Fixture"_s));
    EXPECT_EQ(full.value(u"url"_s), QJsonValue(server.url(u"/page"_s)));
    // Numbers follow page order and skip the unlabelled and the hidden button. The password shows
    // four dots for its seven characters, so not even its length is told.
    EXPECT_EQ(full.value(u"elements"_s), strings({u"@e1 [button] \"Send\""_s, u"@e2 [input:password] val=\"••••\""_s,
                                                  u"@e3 [textarea] \"Write a note\""_s, u"@e4 [textbox] \"Editor\""_s}));
    EXPECT_EQ(full.value(u"nodeCount"_s), QJsonValue(4));
    EXPECT_TRUE(full.value(u"text"_s).toString().startsWith(u"Inbox\nHello world\nSend"_s))
        << full.value(u"text"_s).toString().toStdString();

    const QJsonObject same = snapshot(true);
    EXPECT_EQ(same.value(u"isDiff"_s), QJsonValue(true));
    EXPECT_EQ(same.value(u"unchanged"_s), QJsonValue(true));
    // The formatter takes the JSON as text and must cope with the indented form that toJson()
    // writes by default.
    EXPECT_EQ(Bridge::formatCompactSnapshot(QString::fromUtf8(QJsonDocument(same).toJson())),
              u"PAGE (DIFF · UNCHANGED): Fixture | "_s + server.url(u"/page"_s) + u"\nNo changes since previous snapshot."_s);

    evaluate(u"document.getElementById('send').disabled = true;"
             u"var b = document.createElement('button'); b.textContent = 'Archive'; document.querySelector('main').appendChild(b);"_s);
    // Elements keep their numbers: the disabled button is still @e1 and the new one takes @e5. A
    // changed line counts as one removed and one added, hence a removed count of 1 though no
    // element left the page.
    const QJsonObject changed = snapshot(true);
    EXPECT_EQ(changed.value(u"unchanged"_s), QJsonValue(false));
    EXPECT_EQ(changed.value(u"addedElements"_s),
              strings({u"@e1 [button] \"Send\" (disabled)"_s, u"@e5 [button] \"Archive\""_s}));
    EXPECT_EQ(changed.value(u"removedCount"_s), QJsonValue(1));
    EXPECT_EQ(changed.value(u"addedText"_s), QJsonValue(u"Archive"_s));

    // Another address: a full snapshot again, even when a difference is asked for.
    load(fixturePage, u"/other"_s);
    EXPECT_EQ(snapshot(true).value(u"isDiff"_s), QJsonValue(false));
}

// Tries each way to name a target. Successful clicks are counted by the page itself, so a script
// that merely reports success would be noticed.
TEST_F(WebPage, ClickFindsReferencesTextAndSelectors)
{
    load(fixturePage);
    // Gives out the references that the clicks below use; "@1" is accepted as well as "@e1".
    snapshot();
    // The ring is read in the same turn as the click: it removes itself after 1.65 s.
    const QVariantList clicked = evaluate(u"(function () { var result = "_s + Bridge::clickScript(u"@1"_s) +
                                          u"; var ring = document.getElementById('__vantoAgentHighlightRing');"
                                          u" return [result, ring.textContent, ring.getAttribute('style')]; })()"_s)
                                     .toList();
    ASSERT_EQ(clicked.size(), 3);
    EXPECT_EQ(Json::parse(clicked[0].toString().toUtf8()), Json::parse(R"({"ok":true,"clicked":"Send"})"));
    EXPECT_EQ(clicked[1].toString(), u"AI · Send"_s);
    EXPECT_TRUE(clicked[2].toString().startsWith(u"position:fixed;left:"_s)) << clicked[2].toString().toStdString();
    EXPECT_TRUE(clicked[2].toString().endsWith(u";pointer-events:none;z-index:2147483647;transition:opacity 0.35s ease-out"_s));
    EXPECT_EQ(evaluate(u"window.clicks"_s).toInt(), 1);
    // A picture to look at, once a frame shows the ring's colour (it fades after 1.25 s).
    QImage picture;
    // Looks at every second pixel in both directions for the exact ring colour, which is quick
    // enough to repeat. The last grab stays in the picture for saving.
    const auto showsRing = [&] {
        picture = view.grab().toImage();
        for (int y = 0; y < picture.height(); y += 2)
            for (int x = 0; x < picture.width(); x += 2)
                if (picture.pixelColor(x, y) == QColor(0x38, 0xE8, 0xFF))
                    return true;
        return false;
    };
    // Ends just before the fade begins, as a fading ring no longer has the exact colour. The last
    // grab is saved whether or not the ring was seen.
    const QDeadlineTimer ringLife(1200);
    while (!showsRing() && !ringLife.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(Screenshots::save(picture, u"VantoKitWeb"_s, u"ClickHighlightRing"_s).isEmpty());
    waitFor([&] { return !evaluate(u"!!document.getElementById('__vantoAgentHighlightRing')"_s).toBool(); });
    EXPECT_FALSE(evaluate(u"!!document.getElementById('__vantoAgentHighlightRing')"_s).toBool());

    EXPECT_EQ(run(Bridge::clickScript(u"@e9"_s)), Json::parse(R"({"ok":false,"error":"Target not found: @e9"})").toObject());
    // The prefix works in capitals, and the text is matched without regard to case or outer
    // spaces. The result names the element's own label, not the second argument.
    EXPECT_EQ(run(Bridge::clickScript(u"TEXT=  send "_s, u"Badge"_s)).value(u"clicked"_s), QJsonValue(u"Send"_s));
    EXPECT_EQ(run(Bridge::clickScript(u"#send"_s)).value(u"ok"_s), QJsonValue(true));
    // Three clicks: by reference, by text and by selector. The failed @e9 added none.
    EXPECT_EQ(evaluate(u"window.clicks"_s).toInt(), 3);
    // Not a valid selector, which the browser answers with an exception; the script must turn that
    // into the usual error.
    EXPECT_EQ(run(Bridge::clickScript(u"[[bad"_s)).value(u"error"_s), QJsonValue(u"Target not found: [[bad"_s));

    // A reference to an element that is gone finds nothing.
    evaluate(u"document.getElementById('send').remove()"_s);
    EXPECT_EQ(run(Bridge::clickScript(u"@e1"_s)).value(u"ok"_s), QJsonValue(false));
}

TEST_F(WebPage, InspectAndKeys)
{
    load(fixturePage);
    snapshot();
    // The label joins the aria-label and the content: "Editor" and "old".
    EXPECT_EQ(run(Bridge::inspectTargetScript(u"@e4"_s)),
              Json::parse(R"({"ok":true,"found":true,"tag":"div","label":"Editor old"})").toObject());
    EXPECT_EQ(run(Bridge::inspectTargetScript(u""_s)), Json::parse(R"({"ok":false,"found":false,"label":""})").toObject());

    // The listener has to be in place before the key is sent. It sits on the document, so it hears
    // the key as the event bubbles up from the focused text area.
    evaluate(u"window.keys = []; document.addEventListener('keydown', e => keys.push(e.key + '/' + e.code));"
             u"document.getElementById('note').focus();"_s);
    EXPECT_EQ(run(Bridge::pressKeyScript(u"Enter"_s)), Json::parse(R"({"ok":true,"key":"Enter"})").toObject());
    EXPECT_EQ(evaluate(u"keys.join(',')"_s).toString(), u"Enter/Enter"_s);
}

TEST_F(WebPage, FillTypesIntoFieldsAndSaysWhenItUsedAnother)
{
    load(fixturePage);
    snapshot();
    // Pages react to these events rather than to a changed value, so filling must send both, once
    // each and in this order.
    evaluate(u"window.events = []; document.getElementById('note').addEventListener('input', () => events.push('input'));"
             u"document.getElementById('note').addEventListener('change', () => events.push('change'));"_s);
    // Quotes and the line break must survive the way into the script. The length is 4 + 1 + 5 + 1
    // = 11.
    EXPECT_EQ(run(Bridge::fillScript(u"@e3"_s, u"Dear \"Bob\"\n"_s)),
              Json::parse(R"({"ok":true,"mode":"textarea","length":11})").toObject());
    EXPECT_EQ(evaluate(u"document.getElementById('note').value"_s).toString(), u"Dear \"Bob\"\n"_s);
    EXPECT_EQ(evaluate(u"events.join(',')"_s).toString(), u"input,change"_s);

    EXPECT_EQ(run(Bridge::fillScript(u"@e4"_s, u"new text"_s)).value(u"mode"_s), QJsonValue(u"contenteditable"_s));
    EXPECT_EQ(evaluate(u"document.getElementById('editor').textContent"_s).toString(), u"new text"_s);
    // This target exists but cannot be edited, so it is refused and no other field is tried,
    // unlike the missing one below. The raw string needs its own delimiter because the JSON
    // contains a bracket followed by a quote.
    EXPECT_EQ(run(Bridge::fillScript(u"#plain"_s, u"x"_s)),
              Json::parse(R"J({"ok":false,"error":"Target is not an editable field (div)"})J").toObject());

    // The named field is missing: the page's text area takes the text, and the result says so.
    EXPECT_EQ(run(Bridge::fillScript(u"#message-box"_s, u"hello"_s)),
              Json::parse(R"({"ok":true,"mode":"textarea","length":5,"fallback":true,
                              "element":"[textarea] \"Write a note\""})").toObject());
    EXPECT_EQ(evaluate(u"document.getElementById('note').value"_s).toString(), u"hello"_s);

    // Without any field to fall back on, a missing target is an error.
    load("<html><body><p>No fields</p></body></html>", u"/empty"_s);
    EXPECT_EQ(run(Bridge::fillScript(u"#x"_s, u"v"_s)),
              Json::parse(R"({"ok":false,"error":"Input element not found: #x"})").toObject());
}

TEST_F(WebPage, ScrollAndTextExtraction)
{
    QByteArray lines;
    // Makes the page several times taller than the view, so that the scroll limits are met before
    // the page ends.
    for (int i = 1; i <= 400; ++i)
        lines += "<p>Line " + QByteArray::number(i) + "</p>";
    load("<html><head><title>Long</title></head><body><div id=\"main\">" + lines + "</div></body></html>");

    const QJsonObject bottom = run(Bridge::scrollScript(u"bottom"_s, 0));
    EXPECT_EQ(bottom, Json::parse(R"({"ok":true,"direction":"bottom","progressPercent":100})").toObject());
    const int end = evaluate(u"document.scrollingElement.scrollTop"_s).toInt();
    EXPECT_EQ(run(Bridge::scrollScript(u"UP"_s, 10)).value(u"direction"_s), QJsonValue(u"up"_s));
    // 10 is raised to the smallest step, 80 pixels.
    EXPECT_EQ(evaluate(u"document.scrollingElement.scrollTop"_s).toInt(), end - 80);
    EXPECT_EQ(run(Bridge::scrollScript(u"top"_s, 100)).value(u"progressPercent"_s), QJsonValue(0));
    run(Bridge::scrollScript(u"sideways"_s, 5000));
    // An unknown direction scrolls down, and 5000 is cut to the largest step: from 0 to 3000.
    EXPECT_EQ(evaluate(u"document.scrollingElement.scrollTop"_s).toInt(), 3000);

    // The newest part of the text is kept.
    const QJsonObject text = run(Bridge::extractTextScript(0));
    EXPECT_EQ(text.value(u"title"_s), QJsonValue(u"Long"_s));
    const QString kept = text.value(u"text"_s).toString();
    // A limit of 0 is raised to 500 characters, cut from the front.
    EXPECT_EQ(kept.size(), 500);
    EXPECT_TRUE(kept.endsWith(u"Line 399\nLine 400"_s));
}

// Uses limits out of range, thousands of elements, shadow trees and finally a document without a
// body.
TEST_F(WebPage, HardPagesStillAnswerWithinTheLimits)
{
    QByteArray many;
    for (int i = 1; i <= 3000; ++i)
        many += "<button>B" + QByteArray::number(i) + "</button> words words words ";
    load("<html><head><title>Many</title></head><body>" + many +
         "<div id=\"open\"></div><div id=\"closed\"></div></body></html>");
    // Scripts can look into an open shadow root but not into a closed one, so "Secret" must never
    // be listed.
    evaluate(u"document.getElementById('open').attachShadow({mode:'open'}).innerHTML = '<button>Shadow</button>';"
             u"document.getElementById('closed').attachShadow({mode:'closed'}).innerHTML = '<button>Secret</button>';"_s);

    const QJsonObject clamped = snapshot(false, 1000, 5);
    // 1000 is cut to 200 elements, and a text limit of 5 is raised to 400; the marker that follows
    // adds 13 characters. In the other direction, 0 elements becomes 10.
    EXPECT_EQ(clamped.value(u"nodeCount"_s), QJsonValue(200));
    EXPECT_EQ(clamped.value(u"text"_s).toString().size(), 400 + 13);
    EXPECT_TRUE(clamped.value(u"text"_s).toString().endsWith(u"\n…[truncated]"_s));
    EXPECT_EQ(snapshot(false, 0).value(u"nodeCount"_s), QJsonValue(10));

    const QJsonArray buttons = snapshot(false, 200, 400, u"buttons"_s).value(u"elements"_s).toArray();
    EXPECT_EQ(buttons.size(), 200);
    // Clears the way for the shadow button, which came after the first 200. The selector does not
    // reach into shadow trees. The button then gets @e1, so a full snapshot starts its numbers
    // afresh.
    evaluate(u"document.querySelectorAll('body > button').forEach(b => b.remove())"_s);
    EXPECT_EQ(snapshot().value(u"elements"_s), strings({u"@e1 [button] \"Shadow\""_s}));

    // Without a body: the scripts still answer.
    evaluate(u"document.body.remove()"_s);
    const QJsonObject bare = snapshot();
    EXPECT_EQ(bare.value(u"ok"_s), QJsonValue(true));
    EXPECT_EQ(bare.value(u"text"_s), QJsonValue(u""_s));
    EXPECT_EQ(run(Bridge::extractTextScript(1000)).value(u"text"_s), QJsonValue(u""_s));
    EXPECT_EQ(run(Bridge::clickScript(u"text=x"_s)).value(u"ok"_s), QJsonValue(false));
    // A key can still be sent when there is no body to receive it.
    EXPECT_EQ(run(Bridge::pressKeyScript(u"a"_s)).value(u"ok"_s), QJsonValue(true));
}

TEST_F(WebPage, StringLiteralsReadBackAsTheSameText)
{
    load(fixturePage);
    // Characters that break a naive literal: quotes, a backslash, a closing script tag, line
    // breaks including U+2028 and U+2029, and a character outside the basic plane.
    const QString text = u"a\"b\\c</script>d\u2028e\nf\u2029g\tπ😀"_s;
    EXPECT_EQ(evaluate(u"("_s + Bridge::jsonStringLiteral(text) + u")"_s).toString(), text);
    // A null string must become an empty literal, not an empty script.
    EXPECT_EQ(evaluate(Bridge::jsonStringLiteral(QString())).toString(), QString());
    // Arguments reach the page exactly.
    EXPECT_EQ(run(Bridge::clickScript(text)).value(u"error"_s), QJsonValue(u"Target not found: "_s + text));
}
