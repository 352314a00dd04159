#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The scripts that give an AI agent eyes and hands in a web page a host shows: each is one
// self-contained JavaScript expression for the web view to evaluate, returning a JSON text.
// Between runs they keep state only in the page (window.__vantoRefMap, the "@eN" references
// of the last snapshot, and window.__vantoLastSnapshot). No state here; nothing fails.
//
// Targets of inspect, click and fill: a reference ("@e3" or "@3"), "text=" and a visible
// text, or a CSS selector.
namespace VantoWebPageAgentBridge {

// The interactive elements as "@eN [kind] "label" val="…" (disabled)" lines and the page
// text; with `diff`, only what changed since the last snapshot of the same address.
// `mode`: "all", "forms", "buttons" or "links".
QString snapshotScript(int maxNodes, int maxTextChars, const QString &mode, bool diff);
// The newest `maxChars` of the page's main text.
QString extractTextScript(int maxChars);
QString inspectTargetScript(const QString &target);
QString clickScript(const QString &target, const std::optional<QString> &label = std::nullopt);
// When the target finds nothing, the first message composer or text field takes the value;
// the result then says so ("fallback" and the element used).
QString fillScript(const QString &target, const QString &value, const std::optional<QString> &label = std::nullopt);
QString pressKeyScript(const QString &key);
// "top", "bottom", "up" or (any other) down, by `amount` pixels.
QString scrollScript(const QString &direction, int amount);

// Words that mark a click that sends, pays, deletes or reports something.
const QStringList &riskyButtonPatterns();
bool isRiskyAction(const QString &target, const std::optional<QString> &label,
                   const std::optional<QString> &resolvedElementText);

// A snapshot script's result as the short text a model reads; other text comes back as it is.
QString formatCompactSnapshot(const QString &fromJSON);

// The text as a JSON (and JavaScript) string literal, quotes included.
QString jsonStringLiteral(const QString &text);

} // namespace VantoWebPageAgentBridge
