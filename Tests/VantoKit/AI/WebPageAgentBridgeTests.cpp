/*
 * Checks three text helpers for driving a web page: one decides whether an action on an element is
 * risky, one renders snapshot JSON as compact text, and one quotes text as a JSON string literal.
 * The tests are independent tables of input and expected result, with no state shared between
 * them.
 */
#include "VantoKit/AI/VantoWebPageAgentBridge.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace Bridge = VantoWebPageAgentBridge;

TEST(WebPageAgentBridge, RiskyActionsMatchWholeWords)
{
    struct Case {
        QString target;
        std::optional<QString> label;
        std::optional<QString> text;
        bool risky;
    };
    // One match in the target, label or text is enough. Words must match whole, ignoring case:
    // "Order history" is risky, "Reorder" and "Sending" are not. Selectors are searched too, so
    // ".send-button" and a quoted attribute value count. "Payment" alone is harmless, while
    // "Confirm payment" is not.
    const QList<Case> cases{
        {u"@e4"_s, u"Sipariş ver"_s, std::nullopt, true},
        {u"@e4"_s, u"Order history"_s, std::nullopt, true},
        {u"@e4"_s, u"Reorder"_s, std::nullopt, false},
        {u"send"_s, std::nullopt, std::nullopt, true},
        {u"  SEND  "_s, std::nullopt, std::nullopt, true},
        {u"@e1"_s, u"Sending"_s, u"resend"_s, false},
        {u"text=Send now"_s, std::nullopt, std::nullopt, true},
        {u"button[name=\"pay\"]"_s, std::nullopt, std::nullopt, true},
        {u"[data-role=delete]"_s, std::nullopt, std::nullopt, true},
        {u"#x"_s, std::nullopt, u"Onayla ve öde"_s, true},
        {u"#x"_s, u"Confirm payment"_s, std::nullopt, true},
        {u"#composer .send-button"_s, std::nullopt, std::nullopt, true},
        {u"button[data-testid=\"send\"]"_s, std::nullopt, std::nullopt, true},
        {u"[ARIA-LABEL=\"GÖNDER\"]"_s, std::nullopt, std::nullopt, true},
        {u"@e2"_s, u"Open settings"_s, u"Settings"_s, false},
        {u"@e2"_s, u"Payment methods"_s, std::nullopt, false},
        {u""_s, u" "_s, u"\n"_s, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Bridge::isRiskyAction(c.target, c.label, c.text), c.risky)
            << c.target.toStdString() << " / " << c.label.value_or(u"-"_s).toStdString();
    // Pins the size of the list, so adding or removing a pattern needs a matching change here.
    EXPECT_EQ(Bridge::riskyButtonPatterns().size(), 27);
}

TEST(WebPageAgentBridge, CompactSnapshots)
{
    struct Case {
        QString json;
        QString text;
    };
    // Input that is not a JSON object comes back unchanged, and a field of the wrong type counts
    // as missing: the title 7 becomes "(untitled)". In a diff, nodeCount 9 with one added element
    // and removedCount 2 gives "total refs: 9, +1/-2"; without those counts the total falls back
    // to the two added elements and the removals to 0.
    const QList<Case> cases{
        {u"not json"_s, u"not json"_s},
        {u"[1,2]"_s, u"[1,2]"_s},
        {uR"({"title":"","url":"https://a.test/","elements":[],"text":""})"_s, u"PAGE: (untitled) | https://a.test/"_s},
        {uR"({"title":"T","url":"u","elements":["@e1 [button] \"Go\"","@e2 [a] \"Home\""],"text":"Hello\nWorld"})"_s,
         u"PAGE: T | u\nREFS (2):\n@e1 [button] \"Go\"\n@e2 [a] \"Home\"\nCONTENT:\nHello\nWorld"_s},
        {uR"({"title":7,"elements":"x","text":3})"_s, u"PAGE: (untitled) | "_s},
        {uR"({"isDiff":true,"unchanged":true,"title":"T","url":"u"})"_s,
         u"PAGE (DIFF · UNCHANGED): T | u\nNo changes since previous snapshot."_s},
        {uR"({"isDiff":true,"unchanged":false,"title":"T","url":"u","nodeCount":9,"addedElements":["@e9 [a] \"New\""],"removedCount":2,"addedText":"News"})"_s,
         u"PAGE (DIFF): T | u [total refs: 9, +1/-2]\nNEW REFS (1):\n@e9 [a] \"New\"\nNEW CONTENT:\nNews"_s},
        {uR"({"isDiff":true,"title":"T","url":"u","addedElements":["a","b"]})"_s,
         u"PAGE (DIFF): T | u [total refs: 2, +2/-0]\nNEW REFS (2):\na\nb"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Bridge::formatCompactSnapshot(c.json), c.text) << c.json.toStdString();
}

TEST(WebPageAgentBridge, StringLiteralsParseBackToTheText)
{
    // The samples cover quotes, backslashes, a script end tag, a line separator, control
    // characters and a character outside the basic plane.
    for (const QString &text : {u"a\"b\\c</script>\u2028d\ne"_s, u""_s, u"😀\t\u0001"_s}) {
        const QString literal = Bridge::jsonStringLiteral(text);
        EXPECT_TRUE(literal.startsWith(u'"') && literal.endsWith(u'"')) << literal.toStdString();
        // The literal is read back as the only element of an array, because QJsonDocument has an
        // array or object at its top level.
        EXPECT_EQ(QJsonDocument::fromJson((u"["_s + literal + u"]"_s).toUtf8()).array().first().toString(), text);
    }
    // A null string gives the same two quotes as an empty one, never an empty literal.
    EXPECT_EQ(Bridge::jsonStringLiteral(QString()), u"\"\""_s);
}
