#pragma once

#include "VantoKit/Foundation/ReleaseLog/VantoReleaseLogRecord.h"

#include <QList>

// The studio's settings sheet. For now only its built-in release history, which the
// version-and-logs panel lists where the release log resource holds no "Parvel" record.
class CloneSettingsSheetView {
public:
    // Eleven records, newest first; made on first use and shared unchanged after.
    static const QList<VantoReleaseLogRecord> &defaultReleaseRecords();
};
