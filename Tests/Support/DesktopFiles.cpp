/*
 * Reads desktop entry files with a small parser of its own, splits Exec values through the
 * platform's splitter, and runs desktop-file-validate for a second opinion. The three functions
 * share no state, and an Exec value taken from the map of read() is already unescaped as
 * execArguments() expects.
 */
#include "Support/DesktopFiles.h"

#include "Platform/Formats/DesktopEntry.h"
#include "VantoKit/Foundation/Process/VantoProcessRunner.h"

#include <QFile>

namespace DesktopFiles {

QMap<QString, QString> read(const QString &path)
{
    QMap<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char('[')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Catches a line without an equals sign (-1) as well as one with an empty key (0).
        if (equals <= 0) {
            values.insert(QStringLiteral("!malformed"), line);
            continue;
        }
        const QString raw = line.mid(equals + 1);
        QString value;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            // A backslash at the very end has nothing to escape and is kept as it is.
            if (raw.at(i) != u'\\' || i + 1 == raw.size()) {
                value += raw.at(i);
                continue;
            }
            // Stepping past the escaped character keeps it from being read again: two backslashes
            // and an n become one backslash and an n, not a line break.
            const QChar next = raw.at(++i);
            value += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t')
                   : next == u'r' ? QChar(u'\r') : next;
        }
        values.insert(line.left(equals).trimmed(), value);
    }
    return values;
}

QStringList execArguments(const QString &exec)
{
    QStringList arguments = Platform::DesktopEntryFile::splitExec(exec).value_or(QStringList());
    // Done after splitting, argument by argument: "100%%" becomes "100%", while a field code such
    // as "%U" stays.
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return arguments;
}

QString validationErrors(const QString &path)
{
    VantoProcessOptions options;
    options.captureFullStdout = true;
    const VantoProcessResult result =
        VantoProcessRunner::run(QStringLiteral("/usr/bin/desktop-file-validate"), {path}, options);
    // Hints are advice; errors and warnings are complaints.
    QStringList complaints;
    for (const QString &line : (result.stdoutString() + result.stderrString()).split(QLatin1Char('\n')))
        if (line.contains(QLatin1String(": error: ")) || line.contains(QLatin1String(": warning: ")))
            complaints.append(line);
    // An empty result means a valid file, so a failing exit without a recognised complaint has to
    // be turned into text.
    if (result.exitCode != 0 && complaints.isEmpty())
        complaints.append(QStringLiteral("exit status %1").arg(result.exitCode));
    return complaints.join(QLatin1Char('\n'));
}

} // namespace DesktopFiles
