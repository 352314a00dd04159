#pragma once

#include "Platform/System/Bundle.h"
#include "VantoKit/Foundation/Logging/VantoAppLogger.h"
#include "VantoKit/Foundation/ReleaseLog/VantoReleaseLogRecord.h"

#include <QList>
#include <QObject>

// What the version-and-logs panel shows and does: the release records of one application
// (from a bundle's release log, else the caller's fallback records) and the newest entries of
// its log at or above a chosen level, which it can copy, reveal and clear. Lists change only
// when asked to reload; nothing reloads by itself.
class VantoVersionLogsViewState : public QObject {
    Q_OBJECT
    Q_PROPERTY(VantoLogLevel selectedMinLevel READ selectedMinLevel WRITE setSelectedMinLevel
                   NOTIFY selectedMinLevelChanged)
    Q_PROPERTY(QList<VantoLogEntry> entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(QList<VantoReleaseLogRecord> releases READ releases NOTIFY releasesChanged)
    Q_PROPERTY(bool copiedToast READ copiedToast NOTIFY copiedToastChanged)
public:
    static constexpr qsizetype entryLimit = 120;
    static constexpr qsizetype copyLimit = 250;

    // `logger` must outlive the state; `releaseBundle` holds the release log ("release-log.jsonl").
    VantoVersionLogsViewState(const QString &appName, VantoAppLogger &logger,
                              QList<VantoReleaseLogRecord> fallbackReleases, Platform::Bundle releaseBundle,
                              QObject *parent = nullptr);

    VantoLogLevel selectedMinLevel() const { return m_selectedMinLevel; }
    // Also reloads the entries at the new level.
    void setSelectedMinLevel(VantoLogLevel level);
    // Newest first.
    const QList<VantoLogEntry> &entries() const { return m_entries; }
    // In the order loaded: the release log's lines from last to first, or the fallback's order.
    const QList<VantoReleaseLogRecord> &releases() const { return m_releases; }
    // Set by copyLog(); nothing clears it but starting anew.
    bool copiedToast() const { return m_copiedToast; }

    VantoAppLogger &logger() const { return m_logger; }

    // Back to a fresh panel's state (all levels, nothing loaded, not copied), then loads both lists.
    void startShowing();
    void reloadAll();
    void reloadEntries();
    // Puts the export of up to copyLimit entries at the selected level on the clipboard.
    void copyLog();
    // Shows the log in the file manager; when nothing on the desktop can, folderNotOpened names
    // the log folder.
    void revealLogFolder();
    // Deletes the log and its rotated files without asking, then reloads the entries.
    void clearLog();

    // The time column of a log row: up to 8 characters after the first "T", else the first 8.
    static QString timeOfDay(const QString &timestamp);

signals:
    void selectedMinLevelChanged(VantoLogLevel level);
    void entriesChanged();
    void releasesChanged();
    void copiedToastChanged(bool copied);
    void folderNotOpened(const QString &folder);

private:
    void setEntries(QList<VantoLogEntry> entries);
    void setReleases(QList<VantoReleaseLogRecord> releases);
    void setCopiedToast(bool copied);

    QString m_appName;
    VantoAppLogger &m_logger;
    QList<VantoReleaseLogRecord> m_fallbackReleases;
    Platform::Bundle m_releaseBundle;
    VantoLogLevel m_selectedMinLevel = VantoLogLevel::debug;
    QList<VantoLogEntry> m_entries;
    QList<VantoReleaseLogRecord> m_releases;
    bool m_copiedToast = false;
};
