/*
 * Describes the running system by joining the distribution's name from an os-release file with the
 * machine type from uname. A missing name falls back to "Linux", and a failed uname leaves the
 * parentheses empty.
 */
#include "Platform/System/OperatingSystem.h"

#include <QFile>

#include <sys/utsname.h>

using namespace Qt::StringLiterals;

namespace Platform::OperatingSystem {
namespace {

// An os-release value: shell-style, bare or in single or double quotes, where a backslash
// in double quotes escapes the next character.
QString unquoted(QStringView value)
{
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\'')) {
        const QChar quote = value.front();
        value = value.sliced(1, value.size() - 2);
        // Single quotes keep backslashes as they are, so the unescaping below is skipped.
        if (quote == u'\'')
            return value.toString();
    }
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value.at(i) == u'\\' && i + 1 < value.size())
            ++i;
        text += value.at(i);
    }
    return text;
}

} // namespace

QString prettyName(const QStringList &osReleaseFiles)
{
    for (const QString &path : osReleaseFiles) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &rawLine : file.readAll().split('\n')) {
            const QString line = QString::fromUtf8(rawLine).trimmed();
            if (!line.startsWith(u"PRETTY_NAME="_s))
                continue;
            // The 12 is the length of "PRETTY_NAME=".
            const QString name = unquoted(QStringView(line).sliced(12)).trimmed();
            if (!name.isEmpty())
                return name;
        }
        // The first file that opens decides, even if it holds no name; later ones serve only when
        // earlier ones cannot be opened.
        break;
    }
    return u"Linux"_s;
}

QString machineArchitecture()
{
    struct utsname names {};
    if (::uname(&names) != 0)
        return {};
    return QString::fromLocal8Bit(names.machine);
}

QString description() { return prettyName() + u" ("_s + machineArchitecture() + u')'; }

} // namespace Platform::OperatingSystem
