#pragma once

#include "Platform/Files/Files.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// Property lists (XML or binary) through libplist, as QVariant trees: dictionaries are
// QVariantMap, arrays QVariantList, strings QString, Booleans bool, integers qint64
// (quint64 above its range), reals double, dates QDateTime (UTC) and data QByteArray.
namespace Platform::PropertyList {

enum class Format { Xml, Binary };

// Nothing when the bytes are no property list.
std::optional<QVariant> parse(const QByteArray &bytes);
// Property lists we read are small (a large application's Info.plist is a few hundred
// kilobytes); a larger file is refused rather than loaded, since parsing costs some twenty
// times the file's size in memory.
inline constexpr qint64 fileSizeLimit = 4 * 1024 * 1024;

// Nothing when the file is missing, unreadable or no property list. Throws FileError when
// something other than a regular file of at most fileSizeLimit is there: a pipe or device is
// never read.
std::optional<QVariant> readFile(const QString &path);
// A dictionary from the file, or nothing when it holds anything else. Throws like readFile.
std::optional<QVariantMap> readDictionary(const QString &path);

QByteArray serialize(const QVariant &value, Format format = Format::Xml);
// Written atomically; the folder is created first. Throws FileError, also for a value that is
// no property list.
void writeFile(const QString &path, const QVariant &value, Format format = Format::Xml,
               Durability durability = Durability::synced);

} // namespace Platform::PropertyList
