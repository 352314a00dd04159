/*
 * Finds the version of the package that ships a file by guessing the package name from the file
 * name, confirming the guess in that package's file list, and then reading the version from dpkg's
 * status file. The status text is read on the first confirmed guess and kept in the object for
 * later ones.
 */
#include "Platform/System/DebianPackages.h"

#include "Platform/Files/Files.h"

#include <QFileInfo>
#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace Platform {
namespace {

const QString databaseFolder = u"/var/lib/dpkg"_s;
constexpr qint64 maximumPackageListBytes = 16 << 20;
constexpr qint64 maximumStatusBytes = 64 << 20;

bool listsFile(const QString &listFile, const QString &path)
{
    const std::optional<QByteArray> list = readSmallRegularFile(listFile, maximumPackageListBytes);
    if (!list)
        return false;
    const QByteArray line = path.toUtf8();
    // Only a whole line counts, so "/usr/bin/foo" does not match "/usr/bin/foobar"; the first line
    // has no newline before it and needs its own test.
    return list->startsWith(line + '\n') || list->contains('\n' + line + '\n');
}

// Debian's name of this machine's architecture.
QString debianArchitecture()
{
    const QString cpu = QSysInfo::buildCpuArchitecture();
    return cpu == u"x86_64"_s ? u"amd64"_s : cpu == u"arm"_s ? u"armhf"_s : cpu;
}

} // namespace

std::optional<QString> DebianPackages::versionOfOwner(const QString &path)
{
    const QString package = QFileInfo(path).completeBaseName().toLower();
    if (package.isEmpty() || package.contains(u'/'))
        return std::nullopt;
    // Multi-arch packages name their list "<package>:<architecture>.list".
    for (const QString &name : {package, package + u':' + debianArchitecture()}) {
        const QString list = databaseFolder + u"/info/"_s + name + u".list"_s;
        if (QFileInfo(list).isFile() && listsFile(list, path))
            return version(package);
    }
    return std::nullopt;
}

std::optional<QString> DebianPackages::version(const QString &package)
{
    // A failed read is kept as empty text, so it is not tried again and every later lookup finds
    // nothing.
    if (!m_status)
        m_status = readSmallRegularFile(databaseFolder + u"/status"_s, maximumStatusBytes).value_or(QByteArray());
    const QByteArray header = "Package: " + package.toUtf8() + '\n';
    qsizetype start = m_status->startsWith(header) ? 0 : m_status->indexOf('\n' + header);
    if (start < 0)
        return std::nullopt;
    const qsizetype end = m_status->indexOf("\n\n", start + 1);
    const QByteArray paragraph = m_status->mid(start, end < 0 ? -1 : end - start);
    const qsizetype field = paragraph.indexOf("\nVersion: ");
    if (field < 0)
        return std::nullopt;
    const qsizetype lineEnd = paragraph.indexOf('\n', field + 1);
    // The 10 is the length of "\nVersion: ": with the field at 0 and the line's end at 13, three
    // characters remain, as in "1.2".
    return QString::fromUtf8(paragraph.mid(field + 10, lineEnd < 0 ? -1 : lineEnd - field - 10)).trimmed();
}

} // namespace Platform
