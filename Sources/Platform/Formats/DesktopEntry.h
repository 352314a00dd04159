#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// One freedesktop desktop entry file (the "[Desktop Entry]" group), with every value escaped
// as the Desktop Entry Specification asks, so outside text (names, paths) can never add a
// line, a key or a shell word of its own.
namespace Platform {

class DesktopEntry {
public:
    // A string value; a key set twice keeps its first place and its last value.
    DesktopEntry &set(const QString &key, const QString &value);
    DesktopEntry &setBoolean(const QString &key, bool value);
    // The Exec key: each argument quoted where it needs quotes (needsExecQuotes), then
    // `fieldCodes` (such as "%U") appended as is.
    DesktopEntry &setExec(const QStringList &arguments, const QString &fieldCodes = {});

    QByteArray toBytes() const;

    // String escaping: backslash, line breaks and tabs as \\ \n \r \t, a leading space as \s;
    // other control characters, which no escape can carry, are dropped.
    static QString escapeValue(const QString &value);
    // Whether an Exec argument must be quoted: empty, or holding a reserved character, a
    // space, "%" or a control or format character. Plain ones are written bare, so every
    // launcher, even one that only splits at spaces, reads them as written.
    static bool needsExecQuotes(const QString &argument);
    // One Exec argument in double quotes, with " ` $ and \ escaped and % doubled (before the
    // string escaping of the whole value).
    static QString quoteExecArgument(const QString &argument);

private:
    DesktopEntry &setRaw(const QString &key, const QString &escaped);

    QList<QPair<QString, QString>> m_values;
};

// A desktop entry file as the desktop reads it: the keys of its "[Desktop Entry]" group.
class DesktopEntryFile {
public:
    // Nothing, with the reason in `error`, when a line of the group is neither a comment, a
    // blank, a group header nor "Key=Value" with a valid key, or when the group is missing.
    static std::optional<DesktopEntryFile> parse(const QByteArray &bytes, QString *error = nullptr);

    bool contains(const QString &key) const { return m_values.contains(key); }
    // The string value unescaped (\s \n \t \r \\); empty when absent.
    QString value(const QString &key) const;
    // The value for the first of `locales` (as localeVariants gives them) that has one, else
    // the plain value.
    QString localizedValue(const QString &key, const QStringList &locales) const;
    // "true" (or "1"); anything else, or nothing, is false.
    bool boolean(const QString &key) const;
    // A ";"-separated list ("\;" is a semicolon inside an item), empty items dropped.
    QStringList list(const QString &key) const;

    // The lookup order of a locale name such as "tr_TR.UTF-8@euro": tr_TR@euro, tr_TR,
    // tr@euro, tr.
    static QStringList localeVariants(const QString &locale);

    // The Exec value split into words as GLib splits it (its shell-word rules: double quotes
    // with \" \\ \` \$ inside, single quotes, backslashes outside quotes, a "#" comment). In
    // the words a percent sign is "%%", and the field codes %c %i %k and the document codes
    // (%f %F %u %U %d %D %n %N) stay as written; other codes are dropped as GLib drops them.
    // Nothing, with the reason in `error`, for an unbalanced quote, a backslash at the end, a
    // field code inside quotes or after a backslash, or no word at all.
    static std::optional<QStringList> splitExec(const QString &exec, QString *error = nullptr);

private:
    QHash<QString, QString> m_values;
};

} // namespace Platform
