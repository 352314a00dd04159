#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// Small file helpers for tests that build and inspect folder trees. Each one fails the
// current test (ADD_FAILURE) when the file system refuses.
namespace FileTesting {

// Writes the file, creating its folder first; returns its path.
QString writeFile(const QString &path, const QByteArray &content = {});
// The content, or an empty array when the file cannot be read.
QByteArray readFile(const QString &path);
void makeFolder(const QString &path);
// A symbolic link at `at` whose target text is `target`; its folder is created first.
void makeLink(const QString &target, const QString &at);
// The target text of the link at the path, exactly as stored; empty when it is no link.
QString linkText(const QString &path);
// Whether something, even a dangling link, is at the path.
bool existsNoFollow(const QString &path);
// The permission bits of what is at the path (a link itself, not its target); 0 when nothing is.
unsigned modeOf(const QString &path);
// Every entry below the folder, sorted, as "relative/path" plus "/" for folders and
// " -> target text" for links; links are listed, not entered.
QStringList tree(const QString &root);

// Paths under `base` where a folder cannot be read though something is on the way, each with
// what it stands for: a mount gone (a link into a process that has ended, in the folder's
// place or on its way), a pipe or a file in its place, a file on its way, a loop of links.
// Each holds for any user, root too.
QList<std::pair<QString, QString>> unreadableFolders(const QString &base);

} // namespace FileTesting
