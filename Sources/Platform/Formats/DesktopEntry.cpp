#include "Platform/Formats/DesktopEntry.h"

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

} // namespace Platform
