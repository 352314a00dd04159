/*
 * Builds and inspects folder trees for tests, reporting refused writes, folders and links as test
 * failures that let the caller go on. Writing a file or a link goes through makeFolder() first, so
 * callers need not create parents. The inspecting functions look at links themselves where the
 * difference matters, and unreadableFolders() combines the builders into a set of paths that
 * cannot be opened as folders.
 */
#include "Support/FileTesting.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <climits>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace FileTesting {

QString writeFile(const QString &path, const QByteArray &content)
{
    makeFolder(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure too, so a full disk does not leave a truncated fixture
    // unnoticed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void makeFolder(const QString &path)
{
    // mkpath also succeeds when the folder is already there, so repeated calls are harmless.
    if (!QDir().mkpath(path))
        ADD_FAILURE() << "cannot create " << path.toStdString();
}

void makeLink(const QString &target, const QString &at)
{
    makeFolder(QFileInfo(at).absolutePath());
    if (!QFile::link(target, at))
        ADD_FAILURE() << "cannot link " << at.toStdString();
}

QString linkText(const QString &path)
{
    char target[PATH_MAX];
    // readlink adds no terminating zero, so the returned length alone marks the end of the text.
    const ssize_t length = readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return length < 0 ? QString() : QFile::decodeName(QByteArray(target, length));
}

unsigned modeOf(const QString &path)
{
    struct stat info {};
    // The mask drops the file type and keeps the set-id and sticky bits: 0100644 becomes 0644.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

bool existsNoFollow(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, which the second test catches.
    return info.exists() || info.isSymLink();
}

QStringList tree(const QString &root)
{
    QStringList entries;
    const QDir base(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString entry = base.relativeFilePath(path);
        // Links are tested first because isDir() follows them: a link to a folder would otherwise
        // be listed with a slash and without its target.
        if (info.isSymLink())
            entry += QStringLiteral(" -> ") + linkText(path);
        else if (info.isDir())
            entry += QLatin1Char('/');
        entries.append(entry);
    }
    // The iterator promises no order, and tests compare whole lists.
    entries.sort();
    return entries;
}

namespace {

// /proc of a process that has ended: what a mount point's link leads to once the mount is gone.
QString endedProcessFolder()
{
    QProcess ended;
    ended.start(u"true"_s, {});
    // The id has to be taken before the wait below, as QProcess gives 0 once the process has
    // ended.
    const qint64 pid = ended.waitForStarted(60000) ? ended.processId() : 0;
    if (!ended.waitForFinished(60000) || pid <= 0)
        ADD_FAILURE() << "true did not run";
    return u"/proc/"_s + QString::number(pid);
}

} // namespace

QList<std::pair<QString, QString>> unreadableFolders(const QString &base)
{
    const QString gone = endedProcessFolder() + u"/root/Profile"_s;
    makeLink(gone, base + u"/gone mount"_s);
    makeLink(endedProcessFolder() + u"/root"_s, base + u"/gone mount point"_s);
    // The pipe needs its folder to exist, and mkfifo creates none.
    makeFolder(base);
    if (mkfifo(QFile::encodeName(base + u"/pipe"_s).constData(), 0600) != 0)
        ADD_FAILURE() << "cannot make a pipe in " << base.toStdString();
    writeFile(base + u"/file"_s, "not a folder");
    // A link may be made before its target exists, so each can name the other; following either
    // one never reaches a file.
    makeLink(base + u"/loop b"_s, base + u"/loop a"_s);
    makeLink(base + u"/loop a"_s, base + u"/loop b"_s);
    return {
        {u"a link to a gone mount in its place"_s, base + u"/gone mount"_s},
        {u"a gone mount on its way"_s, base + u"/gone mount point/Profile"_s},
        {u"a pipe in its place"_s, base + u"/pipe"_s},
        {u"a file in its place"_s, base + u"/file"_s},
        {u"a file on its way"_s, base + u"/file/Profile"_s},
        {u"a loop of links"_s, base + u"/loop a"_s},
    };
}

} // namespace FileTesting
