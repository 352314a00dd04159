#pragma once

#include "Platform/System/Bundle.h"
#include "VantoKit/Foundation/ReleaseLog/VantoReleaseLogRecord.h"

#include <QList>
#include <QString>

#include <optional>

// Reads a release log: UTF-8 text with one JSON object per line, oldest first. Reading is
// tolerant: a line that does not decode is skipped, and a file that is missing, unreadable,
// empty or not UTF-8 gives no records.
namespace VantoReleaseLogReader {

// The bundle's resource "release-log.jsonl".
QList<VantoReleaseLogRecord> loadBundled(const std::optional<QString> &app, const Platform::Bundle &bundle);
// The records of `app` (compared ignoring case; all records when none is given), newest
// (last line) first.
QList<VantoReleaseLogRecord> load(const QString &path, const std::optional<QString> &app);

} // namespace VantoReleaseLogReader
