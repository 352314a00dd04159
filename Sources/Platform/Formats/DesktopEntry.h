#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One freedesktop desktop entry file (the "[Desktop Entry]" group), with every value escaped
// as the Desktop Entry Specification asks, so outside text (names, paths) can never add a
// line, a key or a shell word of its own.
namespace Platform {

class DesktopEntry {
public:
    // A string value; a key set twice keeps its first place and its last value.
    DesktopEntry &set(const QString &key, const QString &value);
    DesktopEntry &setBoolean(const QString &key, bool value);
    // The Exec key: each argument quoted, then `fieldCodes` (such as "%U") appended as is.
    DesktopEntry &setExec(const QStringList &arguments, const QString &fieldCodes = {});

    QByteArray toBytes() const;

    // String escaping: backslash, line breaks and tabs as \\ \n \r \t, a leading space as \s;
    // other control characters, which no escape can carry, are dropped.
    static QString escapeValue(const QString &value);
    // One Exec argument in double quotes, with " ` $ and \ escaped and % doubled (before the
    // string escaping of the whole value).
    static QString quoteExecArgument(const QString &argument);

private:
    DesktopEntry &setRaw(const QString &key, const QString &escaped);

    QList<QPair<QString, QString>> m_values;
};

} // namespace Platform
