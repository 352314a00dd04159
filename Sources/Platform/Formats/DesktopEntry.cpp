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
        words.append(quoteExecArgument(argument));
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

std::optional<QStringList> DesktopEntryFile::splitExec(const QString &exec, QString *error)
{
    static const QString knownCodes = QStringLiteral("fFuUickdDnNvm%");
    QStringList words;
    QString current;
    bool quoted = false;
    bool inWord = false;
    int fileCodes = 0;
    const auto endWord = [&] {
        if (inWord)
            words.append(current);
        current.clear();
        inWord = false;
    };
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == u'\\' && i + 1 < exec.size() && QStringView(u"\"`$\\").contains(exec.at(i + 1))) {
                current += exec.at(++i);
            } else if (c == u'"') {
                quoted = false;
            } else {
                if (c == u'%') {
                    if (i + 1 >= exec.size() || exec.at(i + 1) != u'%') {
                        fail(error, QStringLiteral("a field code inside quotes"));
                        return std::nullopt;
                    }
                    current += exec.at(++i);
                }
                current += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = inWord = true;
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            endWord();
        } else if (c == u'%') {
            if (i + 1 >= exec.size() || !knownCodes.contains(exec.at(i + 1))) {
                fail(error, QStringLiteral("an unknown field code"));
                return std::nullopt;
            }
            const QChar code = exec.at(++i);
            if (QStringView(u"fFuU").contains(code) && ++fileCodes > 1) {
                fail(error, QStringLiteral("more than one file or URL field code"));
                return std::nullopt;
            }
            const bool alone = !inWord && (i + 1 == exec.size() || exec.at(i + 1) == u' ');
            if ((code == u'F' || code == u'U') && !alone) {
                fail(error, QStringLiteral("a list field code inside a word"));
                return std::nullopt;
            }
            current += c;
            current += code;
            inWord = true;
        } else {
            current += c;
            inWord = true;
        }
    }
    if (quoted) {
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
