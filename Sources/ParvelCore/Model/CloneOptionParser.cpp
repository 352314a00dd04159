/*
 * Parses and formats key-value lists and argument lines, and gives property-list texts a type.
 * parseKeyValuePairs only cuts the text into pieces, quotes kept, and finishPiece then splits each
 * at its "=" and removes the quotes. parseCLIArguments does its work in one pass, dropping quotes
 * and escapes as it goes. The formatters quote what the NeedsQuotes tests select, so a change to
 * what a parser treats as special has to be matched in those tests.
 */
#include "ParvelCore/Model/CloneOptionParser.h"

#include "Platform/Formats/CNumber.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace CloneOptionParser {
namespace {

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

bool hasSpace(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// Inside double quotes a backslash protects the next character.
QString quoted(const QString &text)
{
    QString result = u"\""_s;
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"')
            result += u'\\';
        result += c;
    }
    return result + u'"';
}

QString unescaped(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only an escaped backslash or double quote is reduced, so a typed "C:\new" keeps its
        // backslash. The extra step consumes the pair whole, so its second backslash cannot start
        // another escape.
        if (text[i] == u'\\' && i + 1 < text.size() && (text[i + 1] == u'\\' || text[i + 1] == u'"'))
            ++i;
        result += text[i];
    }
    return result;
}

// A piece that begins with a double-quoted key followed by "=": the key unescaped and the
// text after the "=". Nothing for any other piece.
std::optional<std::pair<QString, QString>> splitQuotedKey(const QString &piece)
{
    if (!piece.startsWith(u'"'))
        return std::nullopt;
    for (qsizetype i = 1; i < piece.size(); ++i) {
        // Steps over the escaped character, so that an escaped quote does not end the key.
        if (piece[i] == u'\\') {
            ++i;
            continue;
        }
        if (piece[i] != u'"')
            continue;
        const QString rest = piece.mid(i + 1).trimmed();
        // Without "=" right after the closing quote this is no quoted key, and finishPiece falls
        // back to the first "=": "a" b=c then has the key "a" b, quotes included.
        if (!rest.startsWith(u'='))
            return std::nullopt;
        // The key lies between the two quotes, hence the length i - 1: in "a=b"=c the closing
        // quote is at 4, so three characters from 1 give a=b, and the value is c.
        return std::pair{unescaped(QStringView(piece).mid(1, i - 1)), rest.mid(1)};
    }
    return std::nullopt;
}

void finishPiece(const QString &rawPiece, QList<EnvVarEntry> &entries)
{
    const QString piece = rawPiece.trimmed();
    if (piece.isEmpty())
        return;
    QString key, value;
    if (auto split = splitQuotedKey(piece)) {
        key = split->first;
        value = split->second.trimmed();
    } else {
        // Splits at the first "=", so A=b=c has the value b=c; a piece without any is dropped.
        const qsizetype equals = piece.indexOf(u'=');
        if (equals < 0)
            return;
        key = piece.left(equals).trimmed();
        value = piece.mid(equals + 1).trimmed();
    }
    // The size test keeps a lone quote from serving as both ends. Trimming came before this, so
    // spaces inside the quotes survive; single-quoted text is taken as it is, without unescaping.
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = unescaped(QStringView(value).mid(1, value.size() - 2));
    else if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\''))
        value = value.mid(1, value.size() - 2);
    if (key.isEmpty())
        return;
    entries.append(EnvVarEntry{QUuid::createUuid(), key, value});
}

bool keyNeedsQuotes(const QString &key)
{
    static const QRegularExpression special(uR"([;="'\n\r])"_s);
    return key.contains(special) || key != key.trimmed();
}

bool valueNeedsQuotes(const QString &value)
{
    // Line breaks count as space here. A backslash alone needs no quotes, because finishPiece
    // unescapes only double-quoted values.
    return hasSpace(value) || value.contains(u';') || value.contains(u'"') || value.contains(u'\'');
}

bool argumentNeedsQuotes(const QString &argument)
{
    // Unlike in a key-value list, a backslash escapes outside quotes too, so it has to be quoted:
    // a\b is written "a\\b".
    return hasSpace(argument) || argument.contains(u'"') || argument.contains(u'\'') || argument.contains(u'\\');
}

std::optional<qint64> decimalInteger(const QString &text)
{
    // Expects trimmed text, since "$" also matches before a final line break.
    static const QRegularExpression pattern(u"^[+-]?[0-9]+$"_s);
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    const bool negative = text.startsWith(u'-');
    const qsizetype start = (text.startsWith(u'-') || text.startsWith(u'+')) ? 1 : 0;
    // Accumulated negatively, so the smallest 64-bit integer fits too.
    qint64 value = 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        const int digit = text[i].unicode() - u'0';
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_sub_overflow(value, digit, &value))
            return std::nullopt;
    }
    if (negative)
        return value;
    // The smallest integer has no positive counterpart: 9223372036854775808 without a minus ends
    // here, and coercePlistValue goes on to try it as a double.
    if (value == std::numeric_limits<qint64>::min())
        return std::nullopt;
    return -value;
}

} // namespace

QList<EnvVarEntry> parseKeyValuePairs(const QString &text)
{
    QList<EnvVarEntry> entries;
    QString piece;
    bool inDouble = false, inSingle = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Copies the backslash with its character, so an escaped quote does not toggle inDouble;
        // finishPiece removes the backslash later.
        if (inDouble && c == u'\\' && i + 1 < text.size()) {
            piece += c;
            piece += text[++i];
        } else if (c == u'"' && !inSingle) {
            inDouble = !inDouble;
            piece += c;
        } else if (c == u'\'' && !inDouble) {
            inSingle = !inSingle;
            piece += c;
        } else if ((c == u';' || isLineBreak(c)) && !inDouble && !inSingle) {
            // A separator inside quotes does not get here: A=1;B="x;y" gives the two pieces A=1
            // and B="x;y".
            finishPiece(piece, entries);
            piece.clear();
        } else {
            piece += c;
        }
    }
    // The last piece has no separator after it. Blank pieces add nothing, so a trailing ";" is
    // harmless.
    finishPiece(piece, entries);
    return entries;
}

QString formatKeyValuePairs(const QList<EnvVarEntry> &entries)
{
    QStringList lines;
    for (const EnvVarEntry &entry : entries) {
        // Ids are not written, so entries parsed back match in key and value but carry new ids.
        const QString key = keyNeedsQuotes(entry.key) ? quoted(entry.key) : entry.key;
        const QString value = valueNeedsQuotes(entry.value) ? quoted(entry.value) : entry.value;
        lines.append(key + u'=' + value);
    }
    return lines.join(u"; "_s);
}

QStringList parseCLIArguments(const QString &text)
{
    QStringList arguments;
    QString argument;
    bool escapeNext = false, inDouble = false, inSingle = false;
    for (const QChar c : text) {
        // Tested first, so the character after a backslash is taken literally, be it a quote, a
        // space or another backslash.
        if (escapeNext) {
            argument += c;
            escapeNext = false;
        } else if (c == u'\\' && !inSingle) {
            escapeNext = true;
        } else if (c == u'"' && !inSingle) {
            inDouble = !inDouble;
        } else if (c == u'\'' && !inDouble) {
            inSingle = !inSingle;
        } else if (c.isSpace() && !inDouble && !inSingle) {
            // Runs of white space yield no empty arguments. Quotes do not end an argument, so a"b
            // c"d is the single argument ab cd.
            if (!argument.isEmpty())
                arguments.append(argument);
            argument.clear();
        } else {
            argument += c;
        }
    }
    if (!argument.isEmpty())
        arguments.append(argument);
    return arguments;
}

QString formatCLIArguments(const QStringList &arguments)
{
    QStringList written;
    for (const QString &argument : arguments)
        written.append(argumentNeedsQuotes(argument) ? quoted(argument) : argument);
    return written.join(u' ');
}

QVariant coercePlistValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QString lower = trimmed.toLower();
    if (lower == u"true" || lower == u"yes")
        return true;
    if (lower == u"false" || lower == u"no")
        return false;
    // Integers are tried before reals, so "42" becomes a qint64 rather than a double; "1" and "0"
    // are numbers, not booleans.
    if (const std::optional<qint64> integer = decimalInteger(trimmed))
        return QVariant::fromValue(*integer);
    if (const std::optional<double> real = Platform::parseCDouble(trimmed))
        return *real;
    return trimmed;
}

} // namespace CloneOptionParser
