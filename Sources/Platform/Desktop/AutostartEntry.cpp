/*
 * Turns a program's name and path into the text of an XDG autostart entry, and writes, checks or
 * deletes the file that holds it. The constructor settles the file name once, and all access to
 * the disk goes through the path built from it. The file itself is the state: nothing is cached,
 * so a change made by the desktop's settings shows at the next check. A program path is escaped
 * twice in a fixed order, first as an Exec argument and then as a string value.
 */
#include "Platform/Desktop/AutostartEntry.h"

#include "Platform/System/Bundle.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace Platform {
namespace {

// A string value: no raw line breaks, and a backslash stands for itself only when doubled.
QString escapeValue(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': escaped += QStringLiteral("\\\\"); break;
        case '\n': escaped += QStringLiteral("\\n"); break;
        case '\t': escaped += QStringLiteral("\\t"); break;
        case '\r': escaped += QStringLiteral("\\r"); break;
        default: escaped += c;
        }
    }
    // Leading blanks would be taken for the space around "=".
    if (escaped.startsWith(QLatin1Char(' ')))
        escaped.replace(0, 1, QStringLiteral("\\s"));
    return escaped;
}

// One argument of an Exec line: quoted when it holds a reserved character, with the four
// characters that stay special inside quotes escaped, and "%" doubled so it is no field code.
QString execArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument needs quotes too, as without them it would vanish from the line.
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString quoted;
    for (const QChar c : argument) {
        if (needsQuotes && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Applies with or without quotes, since "%" is not among the reserved characters: /opt/50%
    // becomes /opt/50%%.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return needsQuotes ? QLatin1Char('"') + quoted + QLatin1Char('"') : quoted;
}

// The value of `key` in the [Desktop Entry] group; empty when absent.
QString entryValue(const QByteArray &contents, const QString &key)
{
    bool inMainGroup = false;
    for (const QByteArray &rawLine : contents.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The whole key must match, so "Name[de]" does not answer for "Name". The first match
        // wins, and its value is returned with its escapes still in place.
        if (inMainGroup && equals > 0 && line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

} // namespace

// Replacing "/" as well keeps the file directly in the autostart folder: "my app/1" gives
// my_app_1.desktop. Identifiers that differ only in replaced characters share one file.
AutostartEntry::AutostartEntry(const QString &identifier, QString name, QString executable)
    : m_fileName(QString(identifier).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"))
                 + QStringLiteral(".desktop"))
    , m_name(std::move(name))
    , m_executable(std::move(executable))
{
}

AutostartEntry AutostartEntry::forRunningProgram()
{
    const QString executable = Bundle::executablePathOfProcess();
    const QString fileName = QFileInfo(executable).fileName();
    const Bundle bundle = Bundle::main();
    if (!bundle.isApplicationBundle())
        return AutostartEntry(fileName, fileName, executable);
    const QString identifier = bundle.identifier();
    // The display name wins over CFBundleName when both are present; the file name stands in when
    // neither is.
    const QString name = bundle.infoString(QStringLiteral("CFBundleDisplayName"))
                             .value_or(bundle.infoString(QStringLiteral("CFBundleName")).value_or(fileName));
    return AutostartEntry(identifier.isEmpty() ? fileName : identifier, name.isEmpty() ? fileName : name, executable);
}

QString AutostartEntry::filePath() const
{
    return configDirectory() + QStringLiteral("/autostart/") + m_fileName;
}

QByteArray AutostartEntry::contents() const
{
    // Both values go into one arg call, so a "%2" inside the name is not taken for the second
    // placeholder. The path /opt/a $b becomes "/opt/a \$b" as an argument and "/opt/a \\$b" as a
    // value; a reader undoes the two steps in reverse.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2\n")
                             .arg(escapeValue(m_name), escapeValue(execArgument(m_executable)));
    return text.toUtf8();
}

bool AutostartEntry::isEnabled() const
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray contents = file.readAll();
    // A missing key reads as empty and so leaves the entry enabled; a file that cannot be opened
    // has already counted as disabled.
    return entryValue(contents, QStringLiteral("Hidden")) != QLatin1String("true")
           && entryValue(contents, QStringLiteral("X-GNOME-Autostart-enabled")) != QLatin1String("false");
}

bool AutostartEntry::setEnabled(bool enabled)
{
    if (enabled) {
        try {
            writeFileAtomically(filePath(), contents());
            return true;
        } catch (const FileError &) {
            return false;
        }
    }
    // Switching off deletes the file instead of marking it Hidden, and an entry that is already
    // absent counts as success.
    return !QFileInfo::exists(filePath()) || QFile::remove(filePath());
}

} // namespace Platform
