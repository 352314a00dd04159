#pragma once

#include "Platform/System/Bundle.h"
#include "Support/TempHome.h"
#include "VantoKit/Foundation/ReleaseLog/VantoReleaseLogRecord.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

// A bundle in the temporary home whose release log holds these records.
inline Platform::Bundle bundleWith(const TempHome &home, const QList<VantoReleaseLogRecord> &lines)
{
    const QString resources = home.filePath(QStringLiteral("Studio.app/Contents/Resources"));
    QDir().mkpath(resources);
    QFile file(resources + QStringLiteral("/release-log.jsonl"));
    if (file.open(QIODevice::WriteOnly))
        for (const VantoReleaseLogRecord &record : lines)
            file.write(QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact) + '\n');
    return *Platform::Bundle::open(home.filePath(QStringLiteral("Studio.app")));
}

// A record of the release log: another application's, or ours (app "Parvel").
inline VantoReleaseLogRecord releaseRecord(const QString &app, const QString &summary)
{
    VantoReleaseLogRecord record;
    record.timestamp = QStringLiteral("2026-12-01T10:00:00+00:00");
    record.app = app;
    record.toVersion = QStringLiteral("9.9.9");
    record.summary = summary;
    return record;
}
