#pragma once

#include <QString>
#include <QStringList>

// The user's folders, XDG-style. Every call reads the environment afresh so tests can
// point HOME and the XDG variables at a temporary folder.
namespace Platform {

QString homeDirectory();
// Stands in for "Application Support": $XDG_DATA_HOME, else ~/.local/share.
QString applicationSupportDirectory();
// $XDG_DATA_DIRS (its absolute entries, in order), else /usr/local/share and /usr/share.
QStringList dataDirectories();
// $XDG_CACHE_HOME, else ~/.cache.
QString cachesDirectory();
// $XDG_CONFIG_HOME, else ~/.config.
QString configDirectory();
// The user's own folders by the XDG user-dirs rules: each folder named in
// $XDG_CONFIG_HOME/user-dirs.dirs, and the usual Desktop, Documents, Downloads, Music,
// Pictures, Public, Templates and Videos of the home folder, whether renamed or not.
QStringList userDirectories();
// Expands a leading "~" or "~/" to the home folder.
QString expandTilde(const QString &path);
// Absolute path with "." and ".." resolved lexically (no symbolic links followed),
// the counterpart of a standardized file URL.
QString standardizedPath(const QString &path);
// The standardized path with every symbolic link in it resolved. The part that does not
// exist yet is kept as it is, below its resolved existing parent.
QString resolvedPath(const QString &path);
// resolvedPath of each path, in order; a folder that several of them share is looked up once.
QStringList resolvedPaths(QStringList paths);

} // namespace Platform
