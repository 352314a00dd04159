#include "VantoKit/Foundation/Localization/CompiledTemplate.h"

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

    QString result = m_targetTemplate;
    for (qsizetype j = 0; j < captures.size(); ++j)
        result.replace(placeholder(j), captures[j]);
    return result;
}
