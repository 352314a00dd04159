#include "VantoKit/Foundation/Localization/VantoTextDirection.h"

#include "Platform/Text/VisibleEscapes.h"

#include <QList>

#include <algorithm>

namespace {

constexpr char16_t leftToRightIsolate = 0x2066;
constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;

bool isRightToLeft(QChar c)
{
    return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
}

bool opensIsolate(QChar c)
{
    return c.unicode() >= 0x2066 && c.unicode() <= 0x2068;
}

// Where a run ends: a right-to-left letter or punctuation mark, a line break, another isolate
// or a mark.
bool endsRun(QChar c)
{
    static const QString rightToLeftPunctuation = QStringLiteral("،؛؟\u061C\u200E\u200F");
    return isRightToLeft(c) || c == u'\n' || opensIsolate(c) || c.unicode() == popDirectionalIsolate ||
           rightToLeftPunctuation.contains(c);
}

// The index after the isolate opened at `at` (its closing mark included).
qsizetype skipIsolate(const QString &text, qsizetype at)
{
    int depth = 0;
    for (qsizetype i = at; i < text.size(); ++i) {
        if (opensIsolate(text.at(i)))
            ++depth;
        else if (text.at(i).unicode() == popDirectionalIsolate && --depth == 0)
            return i + 1;
    }
    return text.size();
}

// A sentence's punctuation after a run belongs to the sentence, and so does a bracket the
// run does not open or close itself.
void trimRun(QStringView text, qsizetype &start, qsizetype &end)
{
    static const QString trailing = QStringLiteral(" \t.,:;!?…،؛");
    const auto count = [&](QChar c) { return std::count(text.begin() + start, text.begin() + end, c); };
    for (bool trimmed = true; trimmed && end > start;) {
        const QChar last = text.at(end - 1);
        trimmed = trailing.contains(last) || (last == u')' && count(u'(') < count(u')'));
        end -= trimmed ? 1 : 0;
    }
    for (bool trimmed = true; trimmed && start < end;) {
        const QChar first = text.at(start);
        trimmed = first.isSpace() || (first == u'(' && count(u'(') > count(u')'));
        start += trimmed ? 1 : 0;
    }
}

} // namespace

QString vantoIsolated(const QString &value)
{
    return QChar(firstStrongIsolate) + value + QChar(popDirectionalIsolate);
}

QString vantoLeftToRight(const QString &run)
{
    return QChar(leftToRightIsolate) + run + QChar(popDirectionalIsolate);
}

QString vantoShownIn(Qt::LayoutDirection direction, const QString &text)
{
    if (direction != Qt::RightToLeft || text.isEmpty())
        return text;
    // Qt's text layout gives a point, hyphen or colon at either end of the run the line's
    // direction, not the run's (".ssh" would read "ssh."): in a left-to-right run a mark of that
    // direction holds each end. A "…" that ends a cut text stays last in the line's reading.
    const auto strong = std::find_if(text.cbegin(), text.cend(),
                                     [](QChar c) { return c.direction() == QChar::DirL || isRightToLeft(c); });
    if (strong == text.cend() || isRightToLeft(*strong))
        return vantoIsolated(text);
    constexpr QChar mark(0x200E);
    const bool openEnded = text.back().direction() != QChar::DirL && text.back() != QChar(0x2026);
    return vantoIsolated((strong != text.cbegin() ? QString(mark) : QString()) + text + (openEnded ? QString(mark) : QString()));
}

QString vantoEllipsisOutsideIsolates(const QString &cut)
{
    // Qt's cut keeps the text's closing marks after its "…".
    qsizetype end = cut.size();
    while (end > 0 && cut.at(end - 1).unicode() == popDirectionalIsolate)
        --end;
    if (end == 0 || cut.at(end - 1) != QChar(0x2026))
        return cut;
    const QStringView kept = QStringView(cut).first(end - 1);
    qsizetype open = 0;
    for (const QChar c : kept) {
        if (opensIsolate(c))
            ++open;
        else if (c.unicode() == popDirectionalIsolate && open > 0)
            --open;
    }
    return kept.toString() + QString(open, QChar(popDirectionalIsolate)) + QChar(0x2026);
}

bool vantoHoldsRightToLeftLetters(QStringView text)
{
    return std::any_of(text.begin(), text.end(), isRightToLeft);
}

QString vantoIsolateLatinRuns(const QString &sentence)
{
    QString result;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < sentence.size();) {
        const QChar c = sentence.at(i);
        if (opensIsolate(c)) {
            i = skipIsolate(sentence, i);
            continue;
        }
        // A left-to-right mark is a letter of that direction too, but no run of its own.
        if (c.direction() != QChar::DirL || endsRun(c)) {
            ++i;
            continue;
        }
        // The run reaches back over what is attached to its first letter ("--", "~/", "(")
        // and on to the next right-to-left letter.
        qsizetype start = i;
        while (start > copied && !sentence.at(start - 1).isSpace() && !endsRun(sentence.at(start - 1)))
            --start;
        qsizetype end = i;
        while (end < sentence.size() && !endsRun(sentence.at(end)))
            ++end;
        const qsizetype next = end;
        trimRun(sentence, start, end);
        result += QStringView(sentence).sliced(copied, start - copied);
        // A run that opens with a point or a hyphen (".app", "--flag") starts with a left-to-right
        // mark: Qt's text layout gives such a point the sentence's direction, not the run's.
        const QString run = sentence.sliced(start, end - start);
        result += vantoLeftToRight(run.at(0).direction() == QChar::DirL ? run : QChar(0x200E) + run);
        copied = end;
        i = std::max(next, end);
    }
    result += QStringView(sentence).sliced(copied);
    return result;
}

QString vantoWithVisibleEscapes(const QString &text, bool keepLineBreaks)
{
    const QList<uint> characters = text.toUcs4();
    QList<bool> isMark(characters.size(), false);
    QList<qsizetype> open;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const char32_t c = characters[i];
        if (c == U'\n') {
            open.clear(); // an isolate ends with its line
        } else if (c == leftToRightIsolate || c == firstStrongIsolate) {
            open.append(i);
        } else if (c == popDirectionalIsolate && !open.isEmpty()) {
            isMark[open.takeLast()] = true;
            isMark[i] = true;
        }
    }
    // A right-to-left mark opens a line; either mark may open a kept isolate (a translated
    // sentence set into another).
    const auto opensKeptIsolate = [&](qsizetype i) {
        return i > 0 && isMark[i - 1] && (characters[i - 1] == leftToRightIsolate || characters[i - 1] == firstStrongIsolate);
    };
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (characters[i] == 0x200F)
            isMark[i] = i == 0 || characters[i - 1] == U'\n' || opensKeptIsolate(i);
        else if (characters[i] == 0x200E)
            isMark[i] = opensKeptIsolate(i);
    }
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const char32_t c = characters[i];
        const QString character = QString::fromUcs4(&c, 1);
        result += isMark[i] || (keepLineBreaks && c == U'\n') ? character : Platform::withVisibleEscapes(character);
    }
    return result;
}
