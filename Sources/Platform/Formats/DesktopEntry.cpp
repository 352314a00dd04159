#include "Platform/Formats/DesktopEntry.h"

#include <algorithm>

namespace Platform {

DesktopEntry &DesktopEntry::setRaw(const QString &key, const QString &escaped)
{
    for (auto &entry : m_values) {
        if (entry.first == key) {
            entry.second = escaped;
            return *this;
        }
    }
    m_values.append({key, escaped});
    return *this;
}

DesktopEntry &DesktopEntry::set(const QString &key, const QString &value)
{
    return setRaw(key, escapeValue(value));
}

DesktopEntry &DesktopEntry::setBoolean(const QString &key, bool value)
{
    return setRaw(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

DesktopEntry &DesktopEntry::setExec(const QStringList &arguments, const QString &fieldCodes)
{
    QStringList words;
    for (const QString &argument : arguments)
        words.append(needsExecQuotes(argument) ? quoteExecArgument(argument) : argument);
    if (!fieldCodes.isEmpty())
        words.append(fieldCodes);
    return setRaw(QStringLiteral("Exec"), escapeValue(words.join(QLatin1Char(' '))));
}

QByteArray DesktopEntry::toBytes() const
{
    QString text = QStringLiteral("[Desktop Entry]\n");
    for (const auto &[key, value] : m_values)
        text += key + QLatin1Char('=') + value + QLatin1Char('\n');
    return text.toUtf8();
}

QString DesktopEntry::escapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        case u' ': out += i == 0 ? QStringLiteral("\\s") : QStringLiteral(" "); break;
        default:
            // Line and paragraph separators end a line for some readers too.
            if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                break;
            out += c;
        }
    }
    return out;
}

bool DesktopEntry::needsExecQuotes(const QString &argument)
{
    // The characters the desktop entry format reserves, "%" (a field code), and
    // anything a word-splitting reader (xdg-open's generic mode) could take apart or alter.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`%");
    return argument.isEmpty() || std::any_of(argument.begin(), argument.end(), [](QChar c) {
               return reserved.contains(c) || c.isSpace() || c.category() == QChar::Other_Control ||
                      c.category() == QChar::Other_Format || c == QChar::LineSeparator ||
                      c == QChar::ParagraphSeparator;
           });
}

QString DesktopEntry::quoteExecArgument(const QString &argument)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            out += QLatin1Char('\\');
        out += c;
        if (c == u'%')
            out += QLatin1Char('%');
    }
    return out + QLatin1Char('"');
}

namespace {

bool isKeyCharacter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-';
}

// "Name" or "Name[tr_TR@euro]"; a locale holds no brackets or spaces.
bool isValidKey(const QString &key)
{
    const qsizetype bracket = key.indexOf(u'[');
    const QString base = bracket < 0 ? key : key.left(bracket);
    if (base.isEmpty() || !std::all_of(base.begin(), base.end(), isKeyCharacter))
        return false;
    if (bracket < 0)
        return true;
    const QString locale = key.mid(bracket + 1, key.size() - bracket - 2);
    return key.endsWith(u']') && !locale.isEmpty() && !locale.contains(u'[') && !locale.contains(u']') &&
           !locale.contains(u' ');
}

QString unescape(const QString &raw)
{
    QString value;
    value.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) != u'\\' || i + 1 == raw.size()) {
            value += raw.at(i);
            continue;
        }
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case u's': value += u' '; break;
        case u'n': value += u'\n'; break;
        case u't': value += u'\t'; break;
        case u'r': value += u'\r'; break;
        case u'\\': value += u'\\'; break;
        default: value += u'\\'; value += next; // not an escape here: kept (Exec and lists read it)
        }
    }
    return value;
}

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

std::optional<DesktopEntryFile> DesktopEntryFile::parse(const QByteArray &bytes, QString *error)
{
    DesktopEntryFile file;
    bool inMainGroup = false;
    bool sawMainGroup = false;
    int lineNumber = 0;
    for (const QByteArray &rawLine : bytes.split('\n')) {
        ++lineNumber;
        const QString line = QString::fromUtf8(rawLine.endsWith('\r') ? rawLine.chopped(1) : rawLine);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        if (trimmed.startsWith(u'[')) {
            if (!trimmed.endsWith(u']')) {
                fail(error, QStringLiteral("line %1: a broken group header").arg(lineNumber));
                return std::nullopt;
            }
            // The first group is the main one; a second "[Desktop Entry]" is not read again.
            inMainGroup = trimmed == QLatin1String("[Desktop Entry]") && !sawMainGroup;
            sawMainGroup = sawMainGroup || inMainGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        const QString key = equals < 0 ? QString() : line.left(equals).trimmed();
        if (!isValidKey(key)) {
            fail(error, QStringLiteral("line %1: not a key and value").arg(lineNumber));
            return std::nullopt;
        }
        if (inMainGroup && !file.m_values.contains(key))
            file.m_values.insert(key, line.mid(equals + 1).trimmed());
    }
    if (!sawMainGroup) {
        fail(error, QStringLiteral("no [Desktop Entry] group"));
        return std::nullopt;
    }
    return file;
}

QString DesktopEntryFile::value(const QString &key) const
{
    return unescape(m_values.value(key));
}

QString DesktopEntryFile::localizedValue(const QString &key, const QStringList &locales) const
{
    for (const QString &locale : locales) {
        const QString localized = key + u'[' + locale + u']';
        if (m_values.contains(localized))
            return DesktopEntryFile::value(localized);
    }
    return value(key);
}

bool DesktopEntryFile::boolean(const QString &key) const
{
    const QString text = m_values.value(key);
    return text == QLatin1String("true") || text == QLatin1String("1");
}

QStringList DesktopEntryFile::list(const QString &key) const
{
    const QString text = unescape(m_values.value(key));
    QStringList items;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\\' && i + 1 < text.size() && text.at(i + 1) == u';') {
            current += u';';
            ++i;
        } else if (text.at(i) == u';') {
            if (!current.isEmpty())
                items.append(current);
            current.clear();
        } else {
            current += text.at(i);
        }
    }
    if (!current.isEmpty())
        items.append(current);
    return items;
}

QStringList DesktopEntryFile::localeVariants(const QString &locale)
{
    QString rest = locale;
    QString modifier;
    if (const qsizetype at = rest.indexOf(u'@'); at >= 0) {
        modifier = rest.mid(at);
        rest.truncate(at);
    }
    if (const qsizetype dot = rest.indexOf(u'.'); dot >= 0)
        rest.truncate(dot);
    const qsizetype underscore = rest.indexOf(u'_');
    const QString language = underscore < 0 ? rest : rest.left(underscore);
    if (language.isEmpty() || language == QLatin1String("C") || language == QLatin1String("POSIX"))
        return {};
    QStringList variants;
    if (underscore >= 0) {
        if (!modifier.isEmpty())
            variants.append(rest + modifier);
        variants.append(rest);
    }
    if (!modifier.isEmpty())
        variants.append(language + modifier);
    variants.append(language);
    return variants;
}

namespace {

// The field codes that stay in a word for later: the entry's own (%c %i %k) and the ones that
// take documents (%f %F %u %U and the deprecated %d %D %n %N, which GLib still fills).
bool isKeptFieldCode(QChar code)
{
    return QStringView(u"fFuUdDnNcik").contains(code);
}

// Backslash escapes that double quotes honour, as a POSIX shell and GLib read them.
bool isEscapableInDoubleQuotes(QChar c)
{
    return c == u'"' || c == u'\\' || c == u'`' || c == u'$' || c == u'\n';
}

} // namespace

// GLib first replaces the field codes in the text, then splits it as g_shell_parse_argv does:
// words apart at unquoted spaces, tabs and line ends; single quotes keep everything; double
// quotes honour \" \\ \` \$; a backslash outside quotes keeps the next character; a "#" that
// begins a word starts a comment. A field code GLib would put inside quotes or after a
// backslash would turn into quote characters there, so such a line is refused instead.
std::optional<QStringList> DesktopEntryFile::splitExec(const QString &exec, QString *error)
{
    QStringList words;
    QString current;
    bool inWord = false;
    QChar quote;
    bool escaped = false;
    const auto endWord = [&] {
        if (inWord)
            words.append(current);
        current.clear();
        inWord = false;
    };
    const auto append = [&](QChar c) {
        current += c;
        if (c == u'%')
            current += u'%';
        inWord = true;
    };
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (c == u'%') {
            // A last "%" stays a percent sign; "%%" is one; unknown and deprecated codes are
            // dropped and leave nothing, not even an empty word.
            const QChar code = i + 1 < exec.size() ? exec.at(++i) : QChar(u'%');
            if (code == u'%') {
                append(code);
                escaped = false;
            } else if (isKeptFieldCode(code)) {
                if (!quote.isNull() || escaped) {
                    fail(error, QStringLiteral("a field code inside quotes"));
                    return std::nullopt;
                }
                current += u'%';
                current += code;
                inWord = true;
            }
            continue;
        }
        if (escaped) {
            if (c != u'\n')
                append(c);
            escaped = false;
        } else if (quote == u'\'') {
            if (c == u'\'')
                quote = QChar();
            else
                append(c);
        } else if (quote == u'"') {
            if (c == u'"') {
                quote = QChar();
            } else if (c == u'\\' && i + 1 < exec.size() && isEscapableInDoubleQuotes(exec.at(i + 1))) {
                append(exec.at(++i));
            } else {
                append(c);
            }
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            endWord();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            inWord = true;
        } else if (c == u'\\') {
            escaped = true;
        } else if (c == u'#' && !inWord && (i == 0 || exec.at(i - 1) == u' ' || exec.at(i - 1) == u'\n')) {
            while (i + 1 < exec.size() && exec.at(i + 1) != u'\n')
                ++i;
        } else {
            append(c);
        }
    }
    if (escaped) {
        fail(error, QStringLiteral("a backslash at the end"));
        return std::nullopt;
    }
    if (!quote.isNull()) {
        fail(error, QStringLiteral("an unbalanced quote"));
        return std::nullopt;
    }
    endWord();
    if (words.isEmpty()) {
        fail(error, QStringLiteral("no program"));
        return std::nullopt;
    }
    return words;
}

} // namespace Platform
