#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Bookmark data of a file or folder: a small binary property list holding its absolute
// path with the device and inode it had, so a reader can tell whether the same item is
// still there.
namespace Platform::Bookmark {

// Nothing when nothing exists at the path.
std::optional<QByteArray> create(const QString &path);
// The path the data names, when the same item (device and inode) still exists there.
std::optional<QString> resolve(const QByteArray &data);

} // namespace Platform::Bookmark
