/*
 * Builds the JavaScript a web view runs for the agent and handles the texts around it. Each
 * builder writes its arguments as const lines, and script() joins these, the shared helpers and
 * one body into a single function that returns a JSON text. A snapshot run numbers the page's
 * elements in window.__vantoRefMap, where the inspect, click and fill scripts look up "@eN"
 * targets, so a snapshot has to come before a reference is used, and a newer one renumbers.
 * formatCompactSnapshot turns the snapshot's JSON into lines for the model, while isRiskyAction
 * judges a click from words alone, without the page.
 */
#include "VantoKit/AI/VantoWebPageAgentBridge.h"

#include "VantoKit/AI/AnySendableValue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace VantoWebPageAgentBridge {
namespace {

// Helpers every script may use: cleaning, element kinds and labels, and finding a target.
const QString helpers = uR"JS(
function vClean(s, n) {
  s = String(s == null ? '' : s).replace(/\s+/g, ' ').trim();
  return s.length > n ? s.slice(0, n) + '…' : s;
}
function vVisibleText(el) { return String(el.innerText || el.textContent || ''); }
function vIsEditable(el) { return el.isContentEditable === true; }
function vKind(el) {
  var role = el.getAttribute('role');
  if (vIsEditable(el) || role === 'textbox') return 'textbox';
  if (role === 'button') return 'button';
  var tag = el.tagName.toLowerCase();
  var type = el.getAttribute('type');
  if (tag === 'input' && type) return 'input:' + type.toLowerCase();
  return tag;
}
function vLabel(el) {
  var attr = el.getAttribute('aria-label');
  if (!attr) attr = el.getAttribute('title');
  var candidates = [vClean(attr, 80), vClean(vVisibleText(el), 90), vClean(el.getAttribute('placeholder'), 60),
                    el.getAttribute('data-testid') || ''];
  for (var i = 0; i < candidates.length; i++) if (candidates[i]) return candidates[i];
  return '';
}
function vDescribe(el) {
  var label = vLabel(el);
  return '[' + vKind(el) + ']' + (label ? ' "' + label + '"' : '');
}
function vLines(root) {
  if (!root) return [];
  return String(root.innerText || '').split(/[\r\n]+/).map(function (line) {
    return line.replace(/\s+/g, ' ').trim();
  }).filter(function (line) { return line.length > 0; });
}
function vFind(target) {
  var t = String(target || '');
  if (!t) return null;
  if (/^@\d+$/.test(t)) t = '@e' + t.slice(1);
  var map = window.__vantoRefMap;
  if (t.charAt(0) === '@' && map && map.has(t)) {
    var ref = map.get(t);
    return ref && ref.isConnected ? ref : null;
  }
  if (t.slice(0, 5).toLowerCase() === 'text=') {
    var wanted = t.slice(5).trim().toLowerCase();
    var best = null, bestLength = Infinity;
    var all = document.querySelectorAll('a, button, [role="button"], [role="listitem"], [role="row"], span, div');
    for (var i = 0; i < all.length; i++) {
      var text = vVisibleText(all[i]);
      if (!text.trim()) text = all[i].getAttribute('aria-label') || '';
      text = text.replace(/\s+/g, ' ').trim().toLowerCase();
      if (!text) continue;
      if (text === wanted) return all[i];
      if (text.indexOf(wanted) >= 0 && text.length < bestLength) { best = all[i]; bestLength = text.length; }
    }
    return best;
  }
  try { return document.querySelector(t); } catch (e) { return null; }
}
function vRing(el, badge) {
  try {
    var r = el.getBoundingClientRect();
    if (r.width < 2 || r.height < 2 || !document.body) return;
    var old;
    while ((old = document.getElementById('__vantoAgentHighlightRing'))) old.remove();
    var box = document.createElement('div');
    box.id = '__vantoAgentHighlightRing';
    box.setAttribute('style', ['position:fixed', 'left:' + Math.max(0, r.left - 3) + 'px',
      'top:' + Math.max(0, r.top - 3) + 'px', 'width:' + (r.width + 6) + 'px', 'height:' + (r.height + 6) + 'px',
      'border:2px solid #38E8FF', 'border-radius:8px',
      'box-shadow:0 0 0 3px rgba(56,232,255,0.22), 0 4px 16px rgba(0,0,0,0.28)', 'pointer-events:none',
      'z-index:2147483647', 'transition:opacity 0.35s ease-out'].join(';'));
    if (badge) {
      var pill = document.createElement('div');
      pill.textContent = 'AI · ' + String(badge).slice(0, 36);
      pill.setAttribute('style', ['position:absolute', 'top:-22px', 'left:0', 'background:#071921', 'color:#38E8FF',
        'border:1px solid rgba(56,232,255,0.65)', 'border-radius:999px', 'padding:2px 8px',
        'font:600 10px -apple-system,BlinkMacSystemFont,sans-serif', 'white-space:nowrap',
        'box-shadow:0 2px 8px rgba(0,0,0,0.35)'].join(';'));
      box.appendChild(pill);
    }
    document.body.appendChild(box);
    setTimeout(function () { try { box.style.opacity = '0'; } catch (e) {} }, 1250);
    setTimeout(function () { try { box.remove(); } catch (e) {} }, 1650);
  } catch (e) {}
}
function vErrorText(e) { return String(e && e.message ? e.message : e); }
)JS"_s;

// The roots list grows while the loop walks it, so shadow roots nested in other shadow roots are
// reached too; no further root is searched once 40 are known. Only a listed element takes a
// number: after two lines the next is "@e3". Elements without a label are dropped unless they are
// inputs, textareas or editable, which can be filled even when nameless. A filled password field
// shows four dots in place of its value. The map holds the elements themselves, so a reference
// also reaches into a shadow root, where a selector run on the document does not.
const QString snapshotBody = uR"JS(
var selectors = {
  forms: 'input, textarea, select, [role="textbox"], [contenteditable="true"], button[type="submit"]',
  buttons: 'button, [role="button"], input[type="submit"], input[type="button"]',
  links: 'a[href]'
};
var query = selectors.hasOwnProperty(MODE) ? selectors[MODE] :
  'a[href], button, input, textarea, select, [role="button"], [role="textbox"], [role="listitem"], [role="row"], ' +
  '[contenteditable="true"], [tabindex="0"]';
var roots = [document];
var knownRoots = new Set(roots);
for (var r = 0; r < roots.length && roots.length < 40; r++) {
  var everything = roots[r].querySelectorAll('*');
  for (var k = 0; k < everything.length; k++) {
    var shadow = everything[k].shadowRoot;
    if (shadow && !knownRoots.has(shadow)) { knownRoots.add(shadow); roots.push(shadow); }
  }
}
var refMap = new Map();
window.__vantoRefMap = refMap;
var handled = new Set();
var elements = [];
function visible(el) {
  var style = window.getComputedStyle(el);
  if (!style || style.display === 'none' || style.visibility === 'hidden' || parseFloat(style.opacity) === 0) return false;
  var box = el.getBoundingClientRect();
  return box.width > 1 && box.height > 1;
}
function valueOf(el) {
  var tag = el.tagName.toLowerCase();
  if (tag !== 'input' && tag !== 'textarea' && tag !== 'select') return '';
  if (tag === 'input' && String(el.type).toLowerCase() === 'password') return el.value ? '••••' : '';
  return vClean(el.value, 60);
}
for (var i = 0; i < roots.length && elements.length < MAX_NODES; i++) {
  var matches = roots[i].querySelectorAll(query);
  for (var j = 0; j < matches.length && elements.length < MAX_NODES; j++) {
    var el = matches[j];
    if (handled.has(el)) continue;
    handled.add(el);
    try {
      if (!visible(el)) continue;
      var label = vLabel(el), value = valueOf(el), tag = el.tagName.toLowerCase();
      if (!label && tag !== 'input' && tag !== 'textarea' && !vIsEditable(el)) continue;
      var ref = '@e' + (elements.length + 1);
      var disabled = el.disabled === true || el.getAttribute('aria-disabled') === 'true';
      refMap.set(ref, el);
      elements.push([ref, '[' + vKind(el) + ']', label ? '"' + label + '"' : '', value ? 'val="' + value + '"' : '',
                     disabled ? '(disabled)' : ''].filter(function (part) { return part; }).join(' '));
    } catch (e) {}
  }
}
var lines = vLines(document.querySelector('main, [role="main"], #main') || document.body);
var text = lines.join('\n');
if (text.length > MAX_TEXT) text = text.slice(0, MAX_TEXT) + '\n…[truncated]';
var url = String(location.href), title = String(document.title || '');
var previous = window.__vantoLastSnapshot;
window.__vantoLastSnapshot = { url: url, title: title, elements: elements, lines: lines };
if (DIFF && previous && previous.url === url) {
  var before = new Set(previous.elements), now = new Set(elements), oldLines = new Set(previous.lines);
  var added = elements.filter(function (line) { return !before.has(line); });
  var removed = previous.elements.filter(function (line) { return !now.has(line); }).length;
  var addedText = lines.filter(function (line) { return !oldLines.has(line); }).join('\n');
  if (addedText.length > MAX_TEXT) addedText = addedText.slice(addedText.length - MAX_TEXT);
  return JSON.stringify({ ok: true, isDiff: true,
    unchanged: added.length === 0 && removed === 0 && addedText.length === 0 && title === previous.title,
    title: title, url: url, nodeCount: elements.length, addedElements: added, removedCount: removed,
    addedText: addedText });
}
return JSON.stringify({ ok: true, isDiff: false, title: title, url: url, nodeCount: elements.length,
  elements: elements, text: text });
)JS"_s;

// A selector list yields the first match in document order, not in the order written here. Too
// long a text loses its beginning, where the snapshot cuts the end: with MAX 500 and 1200
// characters, the slice starts at 700.
const QString extractTextBody = uR"JS(
var root = document.querySelector('#main, main, [role="main"], .messages-layout, ' +
  '[data-testid="conversation-panel-messages"]') || document.body;
var text = vLines(root).join('\n');
if (text.length > MAX) text = text.slice(text.length - MAX);
return JSON.stringify({ ok: true, title: String(document.title || ''), url: String(location.href), text: text });
)JS"_s;

// Changes nothing in the page. The label joins all the names the element has, while vLabel stops
// at the first one, so a word that appears only in the title or the test id still shows up in it.
const QString inspectBody = uR"JS(
var el = vFind(TARGET);
if (!el) return JSON.stringify({ ok: false, found: false, label: '' });
var label = [el.getAttribute('aria-label'), el.getAttribute('title'), el.getAttribute('data-testid'),
             vVisibleText(el).slice(0, 80)].filter(function (part) { return part; }).join(' ');
return JSON.stringify({ ok: true, found: true, tag: el.tagName.toLowerCase(), label: label });
)JS"_s;

// Scrolling is instant because vRing measures the element straight afterwards; a smooth scroll
// would leave the ring at the old place. The ring is drawn before the click, since the click may
// remove the element. Failures to scroll or focus are ignored, and only an exception from click()
// itself gives ok false. BADGE changes the ring's text, but "clicked" reports the element's own
// label, with the tag name as the last resort.
const QString clickBody = uR"JS(
var el = vFind(TARGET);
if (!el) return JSON.stringify({ ok: false, error: 'Target not found: ' + TARGET });
try { el.scrollIntoView({ block: 'center', inline: 'center', behavior: 'instant' }); } catch (e) {}
try { el.focus(); } catch (e) {}
var candidates = [el.getAttribute('aria-label'), vVisibleText(el), el.tagName];
var label = '';
for (var i = 0; i < candidates.length && !label; i++)
  label = String(candidates[i] || '').replace(/\s+/g, ' ').trim().slice(0, 80);
vRing(el, BADGE || label || 'Click');
try { el.click(); } catch (e) { return JSON.stringify({ ok: false, error: vErrorText(e) }); }
return JSON.stringify({ ok: true, clicked: label });
)JS"_s;

// The fallback fields are tried in the order listed, so a message composer wins over a plain text
// input. Editable content is selected as a whole first, so that insertText replaces it instead of
// adding to it; if the command is refused, the text is set directly and an input event is sent by
// hand. For inputs and textareas the prototype's value setter is called, because frameworks such
// as React put their own setter on the element and would otherwise take the later input event for
// no change. Other tags, a select among them, return an error.
const QString fillBody = uR"JS(
var el = vFind(TARGET), fallback = false;
if (!el) {
  var composers = ['footer [contenteditable="true"][role="textbox"]', '[data-testid="conversation-compose-box-input"]',
    '#editable-message-text', '[role="textbox"][contenteditable="true"]', 'textarea', 'input[type="text"]',
    'input[type="search"]'];
  for (var i = 0; i < composers.length && !el; i++) {
    try { el = document.querySelector(composers[i]); } catch (e) { el = null; }
  }
  fallback = !!el;
}
if (!el) return JSON.stringify({ ok: false, error: 'Input element not found: ' + TARGET });
try { el.scrollIntoView({ block: 'center', behavior: 'instant' }); } catch (e) {}
try { el.focus(); } catch (e) {}
vRing(el, BADGE || 'Draft');
var tag = el.tagName.toLowerCase(), result;
try {
  if (vIsEditable(el)) {
    try {
      var range = document.createRange();
      range.selectNodeContents(el);
      var selection = window.getSelection();
      selection.removeAllRanges();
      selection.addRange(range);
      if (!document.execCommand('insertText', false, VALUE)) {
        el.textContent = VALUE;
        el.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: VALUE }));
      }
    } catch (e) {
      el.textContent = VALUE;
      el.dispatchEvent(new Event('input', { bubbles: true }));
    }
    result = { ok: true, mode: 'contenteditable', length: VALUE.length };
  } else if (tag === 'input' || tag === 'textarea') {
    var proto = tag === 'input' ? HTMLInputElement.prototype : HTMLTextAreaElement.prototype;
    var descriptor = Object.getOwnPropertyDescriptor(proto, 'value');
    if (descriptor && descriptor.set) descriptor.set.call(el, VALUE); else el.value = VALUE;
    el.dispatchEvent(new Event('input', { bubbles: true }));
    el.dispatchEvent(new Event('change', { bubbles: true }));
    result = { ok: true, mode: tag, length: VALUE.length };
  } else {
    return JSON.stringify({ ok: false, error: 'Target is not an editable field (' + tag + ')' });
  }
} catch (e) {
  return JSON.stringify({ ok: false, error: vErrorText(e) });
}
// The agent named another field: tell it which one took the text.
if (fallback) { result.fallback = true; result.element = vDescribe(el); }
return JSON.stringify(result);
)JS"_s;

// Takes no target: the events go to the focused element, so a click or fill that moves the focus
// has to run first. They bubble, which lets listeners higher up in the page see them. The result
// is ok whether or not the page reacted.
const QString pressKeyBody = uR"JS(
var target = document.activeElement || document.body || document.documentElement;
['keydown', 'keypress', 'keyup'].forEach(function (type) {
  try { target.dispatchEvent(new KeyboardEvent(type, { key: KEY, code: KEY, bubbles: true, cancelable: true })); } catch (e) {}
});
return JSON.stringify({ ok: true, key: KEY });
)JS"_s;

// Instant scrolling matters here too, as scrollTop is read right after the move. Progress is the
// scrolled part of the scrollable distance: scrollTop 300, scrollHeight 1600 and clientHeight 400
// give 300 / 1200, so 25. When everything fits, that distance is 0, and the lower bound of 1
// avoids a division by zero.
const QString scrollBody = uR"JS(
var scroller = document.querySelector('[data-testid="conversation-panel-messages"], .MessageList, [role="main"], main') ||
  document.scrollingElement || document.documentElement;
if (!scroller) return JSON.stringify({ ok: false, error: 'No scrollable container' });
if (DIR === 'top') scroller.scrollTo({ top: 0, behavior: 'instant' });
else if (DIR === 'bottom') scroller.scrollTo({ top: scroller.scrollHeight, behavior: 'instant' });
else scroller.scrollBy({ top: DIR === 'up' ? -PX : PX, behavior: 'instant' });
var progress = Math.round(scroller.scrollTop / Math.max(1, scroller.scrollHeight - scroller.clientHeight) * 100);
return JSON.stringify({ ok: true, direction: DIR, progressPercent: Math.min(100, Math.max(0, progress)) });
)JS"_s;

// The value goes in as raw JavaScript source, so text from outside must pass through textConstant.
// A bare "..." literal as the value would pick the bool overload below, since a pointer converts
// to bool before it converts to QString.
QString constant(const QString &name, const QString &value) { return u"const "_s + name + u" = "_s + value + u";\n"_s; }
QString constant(const QString &name, int value) { return constant(name, QString::number(value)); }
QString constant(const QString &name, bool value) { return constant(name, value ? u"true"_s : u"false"_s); }
// Quotes, backslashes and line breaks in the value arrive escaped, so a selector such as
// [role="row"] stays one string and does not end the literal early.
QString textConstant(const QString &name, const QString &value) { return constant(name, jsonStringLiteral(value)); }

// One anonymous function, called at once: its inputs first, then the helpers and the body.
QString script(const QString &inputs, const QString &body)
{
    // The function makes the bodies' return statements legal and keeps their names out of the
    // page, so the same script can run again without redeclaring a const. Inputs share one scope
    // with the body: a body variable named like an input would be a syntax error. Line breaks must
    // survive, because a body may contain a // comment.
    return u"(function () {\n"_s + inputs + helpers + body + u"})()"_s;
}

} // namespace

// A diff needs an earlier snapshot of the same address; otherwise the full form comes back. Lines
// are compared whole, reference included, so an element whose number shifted is listed again under
// its new reference and its old line counts as removed. Each run, diff or not, becomes the base
// for the next. Over-long text keeps its start in the full form and its end in a diff.
QString snapshotScript(int maxNodes, int maxTextChars, const QString &mode, bool diff)
{
    // Out-of-range sizes are pulled to the nearest limit: 5 nodes become 10, and 50000 characters
    // become 16000. An unknown mode is not an error; it selects the same broad query as "all".
    return script(constant(u"MAX_NODES"_s, std::clamp(maxNodes, 10, 200)) +
                      constant(u"MAX_TEXT"_s, std::clamp(maxTextChars, 400, 16000)) +
                      textConstant(u"MODE"_s, mode) + constant(u"DIFF"_s, diff),
                  snapshotBody);
}

// The limit is clamped to 500 to 20000 characters, so a zero or negative request still returns up
// to 500.
QString extractTextScript(int maxChars)
{
    return script(constant(u"MAX"_s, std::clamp(maxChars, 500, 20000)), extractTextBody);
}

// vFind resolves the target for this script, click and fill. "@3" is read as "@e3", and a
// reference whose element has left the page finds nothing. For "text=", an equal text wins at
// once, else the shortest text containing it: "text=save" prefers "Save draft" to "Save all
// drafts". An invalid selector counts as not found.
QString inspectTargetScript(const QString &target) { return script(textConstant(u"TARGET"_s, target), inspectBody); }

// Without a label BADGE is empty, and the script puts the element's own label on the ring.
QString clickScript(const QString &target, const std::optional<QString> &label)
{
    return script(textConstant(u"TARGET"_s, target) + textConstant(u"BADGE"_s, label.value_or(QString())), clickBody);
}

// An empty label ends up as "Draft" too, because the body falls back to the same word.
QString fillScript(const QString &target, const QString &value, const std::optional<QString> &label)
{
    return script(textConstant(u"TARGET"_s, target) + textConstant(u"VALUE"_s, value) +
                      textConstant(u"BADGE"_s, label.value_or(u"Draft"_s)),
                  fillBody);
}

// The key keeps its case, unlike the scroll direction, since browser key names such as "Enter" are
// case-sensitive.
QString pressKeyScript(const QString &key) { return script(textConstant(u"KEY"_s, key), pressKeyBody); }

// The direction is lowered because the body compares exact lower-case words, so "Up" works. The
// sign of the amount has no effect: -200 is clamped to 80, and only the direction decides which
// way the page moves.
QString scrollScript(const QString &direction, int amount)
{
    return script(textConstant(u"DIR"_s, direction.toLower()) + constant(u"PX"_s, std::clamp(amount, 80, 3000)),
                  scrollBody);
}

// Entries must be lower case, because isRiskyAction lowers its text before comparing. Turkish
// words are listed with and without their special letters where both spellings should match.
const QStringList &riskyButtonPatterns()
{
    static const QStringList patterns{
        u"send"_s,     u"gönder"_s, u"gonder"_s,   u"reply"_s,    u"yanıtla"_s,   u"pay"_s,    u"öde"_s,
        u"ode"_s,      u"checkout"_s, u"buy"_s,    u"satın al"_s, u"satin al"_s, u"purchase"_s, u"order"_s,
        u"sipariş"_s,  u"delete"_s, u"sil"_s,      u"remove"_s,   u"kaldır"_s,    u"kaldir"_s, u"block"_s,
        u"engelle"_s,  u"report"_s, u"şikayet"_s,  u"transfer"_s, u"confirm payment"_s, u"onayla ve öde"_s,
    };
    return patterns;
}

// Any one of the three texts is enough to mark the action, so a bare reference such as "@e3" can
// only be recognised through the label or the element's text.
bool isRiskyAction(const QString &target, const std::optional<QString> &label,
                   const std::optional<QString> &resolvedElementText)
{
    const QString text =
        (target + u' ' + label.value_or(QString()) + u' ' + resolvedElementText.value_or(QString())).toLower().trimmed();
    if (text.isEmpty())
        return false;
    // These catch names in which the word is not set off by spaces, quotes or an equals sign:
    // "#send-button" would pass the word test below unnoticed.
    for (const QString &marker : {u"data-testid=\"send\""_s, u"data-icon=\"send\""_s, u"aria-label=\"send\""_s,
                                 u"aria-label=\"gönder\""_s, u"send-button"_s, u"message-send"_s})
        if (text.contains(marker))
            return true;
    // A word has to stand apart, so that "sender" does not count as "send". With target "@e3" and
    // element text "Send" the joined text ends in " send" and matches. The form with the equals
    // sign covers targets such as "text=pay now" and unquoted attribute values.
    return std::any_of(riskyButtonPatterns().cbegin(), riskyButtonPatterns().cend(), [&](const QString &word) {
        return text == word || text.contains(u' ' + word + u' ') || text.startsWith(word + u' ') ||
               text.endsWith(u' ' + word) || text.contains(u'=' + word) || text.contains(u'"' + word + u'"');
    });
}

// Text that does not parse as a JSON object is handed back untouched, so an error message from the
// web view still reaches the reader.
QString formatCompactSnapshot(const QString &fromJSON)
{
    const QJsonDocument document = QJsonDocument::fromJson(fromJSON.toUtf8());
    if (!document.isObject())
        return fromJSON;
    const QJsonObject snapshot = document.object();
    const auto text = [&](const QString &key) { return snapshot.value(key).toString(); };
    // A list of texts, else none at all.
    const auto strings = [&](const QString &key) {
        QStringList items;
        for (const QJsonValue item : snapshot.value(key).toArray()) {
            if (!item.isString())
                return QStringList();
            items.append(item.toString());
        }
        return items;
    };
    // The fallback stands in when the key is missing or is not a number.
    const auto count = [&](const QString &key, qsizetype fallback) {
        const QJsonValue value = snapshot.value(key);
        return value.isDouble() ? *AnySendableValue::ofNumber(value.toDouble()).stringValue() : QString::number(fallback);
    };
    const QString title = text(u"title"_s).isEmpty() ? u"(untitled)"_s : text(u"title"_s);
    const QString address = text(u"url"_s);

    QStringList lines;
    // Only a real JSON true selects the diff form; a missing key, 1 or "true" leads to the full
    // form.
    if (snapshot.value(u"isDiff"_s) == QJsonValue(true)) {
        if (snapshot.value(u"unchanged"_s) == QJsonValue(true))
            return u"PAGE (DIFF · UNCHANGED): "_s + title + u" | "_s + address +
                   u"\nNo changes since previous snapshot."_s;
        const QStringList added = strings(u"addedElements"_s);
        const QString addedCount = QString::number(added.size());
        // With two added elements and neither count present, the bracket reads [total refs: 2,
        // +2/-0].
        lines.append(u"PAGE (DIFF): "_s + title + u" | "_s + address + u" [total refs: "_s +
                     count(u"nodeCount"_s, added.size()) + u", +"_s + addedCount + u"/-"_s +
                     count(u"removedCount"_s, 0) + u"]"_s);
        // The heading and the elements are appended together, so an empty list leaves no heading
        // behind.
        if (!added.isEmpty())
            lines << u"NEW REFS ("_s + addedCount + u"):"_s << added;
        if (const QString addedText = text(u"addedText"_s); !addedText.isEmpty())
            lines << u"NEW CONTENT:"_s << addedText;
    } else {
        const QStringList elements = strings(u"elements"_s);
        lines.append(u"PAGE: "_s + title + u" | "_s + address);
        if (!elements.isEmpty())
            lines << u"REFS ("_s + QString::number(elements.size()) + u"):"_s << elements;
        if (const QString pageText = text(u"text"_s); !pageText.isEmpty())
            lines << u"CONTENT:"_s << pageText;
    }
    return lines.join(u'\n');
}

QString jsonStringLiteral(const QString &text)
{
    // Qt writes JSON documents from an array or object, so the text is wrapped in an array and the
    // two brackets are cut off again: ["a\"b"] becomes "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    const QString literal = QString::fromUtf8(array).mid(1).chopped(1);
    return literal.size() > 1 ? literal : u"\"\""_s;
}

} // namespace VantoWebPageAgentBridge
