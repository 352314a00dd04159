/*
 * Splits a text into grapheme clusters once, at construction, and answers prefix, suffix and
 * search questions by comparing the clusters' composed forms. Positions and counts are in
 * characters, while slices are cut from the untouched original text. The comparisons all go
 * through matchesAt(), which does the range check for them.
 */
#include "VantoKit/Foundation/Localization/VantoGraphemeString.h"

#include <QTextBoundaryFinder>

VantoGraphemeString::VantoGraphemeString(const QString &text)
    : m_text(text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
    qsizetype start = 0;
    // toNextBoundary() returns -1 past the end, which also ends the loop at once for an empty
    // text. For e + combining accent + "a" the ends are 2 and 3, giving starts 0 and 2 and two
    // keys.
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        m_starts.append(start);
        m_keys.append(m_text.mid(start, end - start).normalized(QString::NormalizationForm_C));
        start = end;
    }
    // The closing entry lets slice() compute the end of the last character without a special case.
    m_starts.append(m_text.size());
}

QString VantoGraphemeString::slice(qsizetype from, qsizetype to) const
{
    from = qBound<qsizetype>(0, from, count());
    to = qBound<qsizetype>(from, to, count());
    return m_text.mid(m_starts[from], m_starts[to] - m_starts[from]);
}

QString VantoGraphemeString::prefixKey(qsizetype n) const
{
    return m_keys.mid(0, qMin(n, count())).join(QString());
}

QString VantoGraphemeString::suffixKey(qsizetype n) const
{
    return m_keys.mid(count() - qMin(n, count())).join(QString());
}

bool VantoGraphemeString::matchesAt(const VantoGraphemeString &other, qsizetype position) const
{
    // Also turns away the negative position hasSuffix() passes when `other` is the longer text.
    if (position < 0 || position + other.count() > count())
        return false;
    for (qsizetype i = 0; i < other.count(); ++i)
        if (m_keys[position + i] != other.m_keys[i])
            return false;
    return true;
}

bool VantoGraphemeString::hasPrefix(const VantoGraphemeString &other) const
{
    return matchesAt(other, 0);
}

bool VantoGraphemeString::hasSuffix(const VantoGraphemeString &other) const
{
    return matchesAt(other, count() - other.count());
}

qsizetype VantoGraphemeString::indexOf(const VantoGraphemeString &other, qsizetype from, qsizetype end) const
{
    end = qMin(end, count());
    for (qsizetype position = qMax<qsizetype>(0, from); position + other.count() <= end; ++position)
        if (matchesAt(other, position))
            return position;
    return -1;
}

QString VantoGraphemeString::firstCharacters(const QString &text, qsizetype limit)
{
    if (limit <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        if (++count == limit)
            return text.left(finder.position());
    return text;
}
