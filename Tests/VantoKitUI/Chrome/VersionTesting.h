/*
 * Makes the log files, release logs and bundles that the version and log tests read, and reads
 * back the rows a log list shows. Entries and records are built in memory and then written one to
 * a line, oldest first; raw lines can be mixed in to make damaged files. The logger supplies the
 * paths, so it has to exist before lines are appended. Its version stamp and the one in hand-made
 * entries must agree, as the expected texts name version 1.2.0, build 120.
 */
#pragma once

#include "Support/QtPrinters.h"
#include "Support/TempHome.h"
#include "VantoKit/Chrome/VantoLogEntryModel.h"
#include "VantoKit/Chrome/VantoLogListView.h"
#include "VantoKit/Foundation/Logging/VantoAppLogger.h"
#include "VantoKit/Foundation/ReleaseLog/VantoReleaseLogRecord.h"

#include <QDir>
#include <QWidget>
#include <QFile>
#include <QJsonDocument>
#include <QUuid>

#include <memory>
#include <optional>

// The version the test logs and views name.
inline const VantoAppVersion kVersion{QStringLiteral("1.2.0"), QStringLiteral("120")};

// A log in the temporary home, stamped with version 1.2.0, build 120.
inline std::unique_ptr<VantoAppLogger> makeTestLogger(const TempHome &home, const QString &appName = QStringLiteral("Parvel"))
{
    // The version is passed as a callback, so the logger asks for it instead of being given a
    // value.
    return std::make_unique<VantoAppLogger>(appName, home.filePath(QStringLiteral("logs")), 2 * 1024 * 1024, 5, [] { return kVersion; });
}

// The id is new on every call, so two entries with the same content still differ; compare their
// fields. Version and build are spelled out here and must be kept in step with kVersion.
inline VantoLogEntry logEntry(const QString &timestamp, VantoLogLevel level, const QString &category, const QString &message)
{
    return VantoLogEntry{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), timestamp, level, category, message,
                         QStringLiteral("1.2.0"), QStringLiteral("120")};
}

// Appends raw lines to the logger's current file, oldest first.
inline void appendLogLines(const VantoAppLogger &logger, const QList<QByteArray> &lines)
{
    // QFile does not create missing parent folders.
    QDir().mkpath(logger.logDirectory());
    QFile file(logger.currentLogFile());
    // Append mode lets repeated calls build up one file, and an empty list still creates it. A
    // failed open is silent and shows up only as entries the test misses.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    for (const QByteArray &line : lines)
        file.write(line + '\n');
}

// Going through appendLogLines keeps call order as file order, also when entries and raw lines
// alternate.
inline void appendLogEntries(const VantoAppLogger &logger, const QList<VantoLogEntry> &entries)
{
    QList<QByteArray> lines;
    for (const VantoLogEntry &entry : entries)
        lines.append(entry.encodedLine());
    appendLogLines(logger, lines);
}

inline VantoReleaseLogRecord releaseRecord(const QString &app, const QString &version, qint64 build,
                                           const QString &bumpKind, const QString &section, const QString &summary,
                                           const QStringList &details = {})
{
    VantoReleaseLogRecord record;
    // The remainder keeps the day a single digit from 1 to 9: build 100 gives 2024-05-02 and build
    // 120 gives 2024-05-04. Dates need not rise with builds: 80 gets day 9, but 90 gets day 1.
    record.timestamp = QStringLiteral("2024-05-0%1T10:00:00Z").arg(build % 9 + 1);
    record.app = app;
    record.toVersion = version;
    record.toBuild = build;
    record.bumpKind = bumpKind;
    record.section = section;
    record.summary = summary;
    record.details = details;
    return record;
}

// "<home>/Fixture.app" with Contents/Resources/release-log.jsonl holding the records (oldest
// first) and any extra raw lines.
inline Platform::Bundle releaseBundle(const TempHome &home, const QList<VantoReleaseLogRecord> &records,
                                      const QList<QByteArray> &extraLines = {})
{
    const QString resources = home.filePath(QStringLiteral("Fixture.app/Contents/Resources"));
    QDir().mkpath(resources);
    QFile file(resources + QStringLiteral("/release-log.jsonl"));
    // Opening without Append empties the file, so a second call with the same home replaces the
    // earlier release log.
    if (file.open(QIODevice::WriteOnly)) {
        for (const VantoReleaseLogRecord &record : records)
            file.write(QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact) + '\n');
        // The extra lines follow the records, so a reader that starts at the end meets them first.
        for (const QByteArray &line : extraLines)
            file.write(line + '\n');
    }
    // The result is dereferenced unchecked, which relies on the folder made above. The log is
    // flushed when the file object closes on return, in time for the caller to read it.
    return *Platform::Bundle::open(home.filePath(QStringLiteral("Fixture.app")));
}

// A bundle without a release log.
inline Platform::Bundle emptyBundle(const TempHome &home)
{
    QDir().mkpath(home.filePath(QStringLiteral("Empty.app/Contents/Resources")));
    // The folder name differs from releaseBundle's, so both bundles can share one home.
    return *Platform::Bundle::open(home.filePath(QStringLiteral("Empty.app")));
}

// The log list a panel shows, and one role of each row it lists (none while it is hidden).
inline VantoLogListView *logList(const QWidget *root) { return root->findChild<VantoLogListView *>(QStringLiteral("logList")); }

inline QStringList logColumn(const QWidget *root, int role = Qt::DisplayRole)
{
    QStringList found;
    const VantoLogListView *list = logList(root);
    // A child that was not hidden itself reports isHidden() as false even before its window is
    // shown, so panels can be read without putting them on screen.
    if (!list || list->isHidden())
        return found;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        found.append(list->model()->index(row, 0).data(role).toString());
    return found;
}

// Zero can mean a missing list, a hidden one or one without rows.
inline qsizetype logRows(const QWidget *root) { return logColumn(root).size(); }
