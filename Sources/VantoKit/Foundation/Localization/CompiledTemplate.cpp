#include "VantoKit/Foundation/Localization/CompiledTemplate.h"

namespace {

QString placeholder(qsizetype index)
{
    return QLatin1Char('{') + QString::number(index) + QLatin1Char('}');
}

} // namespace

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

    // In a right-to-left sentence a name or path keeps its own order (first-strong isolates):
    // "Notes.app" or "Work (2)" would otherwise be reordered with the words around it.
    const bool isolate = m_targetTemplate.isRightToLeft();
    QString result = m_targetTemplate;
    for (qsizetype j = 0; j < captures.size(); ++j)
        result.replace(placeholder(j), isolate ? QChar(0x2068) + captures[j] + QChar(0x2069) : captures[j]);
    return result;
}
