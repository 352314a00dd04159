#include "VantoKit/Foundation/Localization/CompiledTemplate.h"

#include "VantoKit/Foundation/Localization/VantoTextDirection.h"

#include <algorithm>

namespace {

QString placeholder(qsizetype index)
{
    return QLatin1Char('{') + QString::number(index) + QLatin1Char('}');
}

} // namespace

QList<int> CompiledTemplate::placeholdersIn(const QString &text)
{
    QList<int> found;
    for (qsizetype open = text.indexOf(u'{'); open >= 0; open = text.indexOf(u'{', open + 1)) {
        qsizetype end = open + 1;
        while (end < text.size() && text[end].isDigit() && text[end].unicode() < 128)
            ++end;
        if (end == open + 1 || end >= text.size() || text[end] != u'}')
            continue;
        const int index = text.mid(open + 1, end - open - 1).toInt();
        if (!found.contains(index))
            found.append(index);
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::optional<CompiledTemplate> CompiledTemplate::compile(const QString &source, const QString &target)
{
    CompiledTemplate compiled;
    qsizetype cursor = 0;
    for (qsizetype n = 0;; ++n) {
        const QString marker = placeholder(n);
        const qsizetype found = source.indexOf(marker, cursor);
        if (found < 0)
            break;
        compiled.m_literals.append(VantoGraphemeString(source.mid(cursor, found - cursor)));
        cursor = found + marker.size();
    }
    if (compiled.m_literals.isEmpty())
        return std::nullopt;
    compiled.m_literals.append(VantoGraphemeString(source.mid(cursor)));
    for (const VantoGraphemeString &literal : compiled.m_literals)
        compiled.m_literalWeight += literal.count();
    if (compiled.m_literalWeight < 2)
        return std::nullopt;
    // A translation must place exactly the source's values: one it names that the source lacks
    // would show as a raw "{2}", one it leaves out would lose the value.
    QList<int> wanted;
    for (int n = 0; n < compiled.placeholderCount(); ++n)
        wanted.append(n);
    if (placeholdersIn(target) != wanted)
        return std::nullopt;
    compiled.m_targetTemplate = target;
    return compiled;
}

QStringList CompiledTemplate::sourceLiterals() const
{
    QStringList result;
    for (const VantoGraphemeString &literal : m_literals)
        result.append(literal.text());
    return result;
}

std::optional<QString> CompiledTemplate::apply(const QString &text) const
{
    return apply(VantoGraphemeString(text));
}

std::optional<QString> CompiledTemplate::apply(const VantoGraphemeString &text) const
{
    if (text.count() < m_literalWeight)
        return std::nullopt;
    const VantoGraphemeString &first = firstLiteral(), &last = lastLiteral();
    if (!text.hasPrefix(first) || !text.hasSuffix(last))
        return std::nullopt;
    const qsizetype regionStart = first.count();
    const qsizetype regionEnd = text.count() - last.count();
    if (regionEnd < regionStart)
        return std::nullopt;

    // Each capture runs up to the first occurrence of the literal after it, and none is empty.
    QStringList captures;
    qsizetype cursor = regionStart;
    for (qsizetype i = 1; i + 1 < m_literals.size(); ++i) {
        const VantoGraphemeString &middle = m_literals[i];
        if (middle.isEmpty())
            return std::nullopt;
        const qsizetype found = text.indexOf(middle, cursor, regionEnd);
        if (found < 0 || found == cursor)
            return std::nullopt;
        captures.append(text.slice(cursor, found));
        cursor = found + middle.count();
    }
    if (cursor >= regionEnd)
        return std::nullopt;
    captures.append(text.slice(cursor, regionEnd));

    // One pass over the target: a captured part that itself reads "{1}" stays as it is, and a
    // target repeating a placeholder grows the text only so far.
    const qsizetype limit = std::max<qsizetype>(maximumResultLength, 4 * text.text().size());
    const QString &target = m_targetTemplate;
    // In a right-to-left sentence a name or path keeps its own order (first-strong isolates):
    // "Notes.app" or "Work (2)" would otherwise be reordered with the words around it.
    const bool isolate = target.isRightToLeft();
    QString result;
    for (qsizetype i = 0; i < target.size();) {
        const qsizetype open = target.indexOf(QLatin1Char('{'), i);
        if (open < 0) {
            result += QStringView(target).sliced(i);
            break;
        }
        result += QStringView(target).sliced(i, open - i);
        qsizetype end = open + 1;
        qsizetype index = 0;
        while (end < target.size() && end - open < 6 && target.at(end) >= u'0' && target.at(end) <= u'9')
            index = index * 10 + (target.at(end++).unicode() - u'0');
        const bool digits = end > open + 1 && (target.at(open + 1) != u'0' || end == open + 2);
        if (digits && end < target.size() && target.at(end) == u'}' && index < captures.size()) {
            i = end + 1;
            // A folder's closing "/" written after its value ("{0}/") ends the value's own run.
            qsizetype slashes = 0;
            while (isolate && i + slashes < target.size() && target.at(i + slashes) == u'/')
                ++slashes;
            result += isolate ? vantoIsolated(captures[index] + target.sliced(i, slashes)) : captures[index];
            i += slashes;
        } else {
            result += QLatin1Char('{');
            i = open + 1;
        }
        if (result.size() > limit)
            return std::nullopt;
    }
    return result;
}
