#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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

} // namespace FileTesting
