#pragma once

#include "Platform/System/SystemLog.h"
#include "VantoKit/Foundation/Versions/VantoAppVersion.h"
#include "VantoKit/Foundation/Logging/VantoLogEntry.h"
#include "VantoKit/Foundation/Logging/VantoLogLevel.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <optional>

// An application's own log: JSON lines in <Application Support>/Tavenmoor/<App>/logs, rotated
// by size into numbered files, with secrets redacted before anything is stored. Every entry
// is mirrored to the system log. Safe to use from any thread; no operation reports an error.
class VantoAppLogger {
public:
    // Called once per entry, from any thread.
    using VersionProvider = std::function<VantoAppVersion()>;

    // The process-wide logger of an application name (exact, case-sensitive), made on first
    // use with a 2 MiB limit and 5 rotated files; later calls ignore `versionProvider`.
    static VantoAppLogger &shared(const QString &appName, VersionProvider versionProvider = {});

    // A logger of its own. No `directory`: the default log folder; a given folder is used
    // as it is. Limits below 4096 bytes and 1 file are raised to those. Touches no file.
    VantoAppLogger(const QString &appName, const std::optional<QString> &directory, quint64 maxFileBytes,
                   qint64 maxRotatedFiles, VersionProvider versionProvider);
    VantoAppLogger(const VantoAppLogger &) = delete;
    VantoAppLogger &operator=(const VantoAppLogger &) = delete;

    const QString &appName() const { return m_appName; }
    const QString &logDirectory() const { return m_logDirectory; }
    const QString &currentLogFile() const { return m_currentLogFile; }
    quint64 maxFileBytes() const { return m_maxFileBytes; }
    qint64 maxRotatedFiles() const { return m_maxRotatedFiles; }
    QString systemLogSubsystem() const { return m_systemLog.subsystem(); }

    void log(VantoLogLevel level, const QString &category, const QString &message);
    void debug(const QString &message, const QString &category) { log(VantoLogLevel::debug, category, message); }
    void info(const QString &message, const QString &category) { log(VantoLogLevel::info, category, message); }
    void warn(const QString &message, const QString &category) { log(VantoLogLevel::warn, category, message); }
    void error(const QString &message, const QString &category) { log(VantoLogLevel::error, category, message); }

    // The newest entries of the current file at `minimumLevel` or above, newest first.
    // Lines that do not decode are passed over. A limit below 1 gives nothing.
    QList<VantoLogEntry> recentEntries(qsizetype limit, VantoLogLevel minimumLevel) const;
    // The same entries oldest first, one plain line each, joined by line feeds.
    QString exportPlainText(qsizetype limit, VantoLogLevel minimumLevel) const;
    // Deletes the current and the rotated files; the folder stays.
    void clear();
    // Shows the current file in the file manager, or the log folder while there is none; false
    // when nothing on the desktop could be asked to.
    bool revealInFileManager() const;

    // Replaces bearer tokens, API keys, Basic credentials and the values of api key,
    // token, secret and password fields by markers.
    static QString redactSecrets(const QString &text);

private:
    QString rotatedFile(qint64 number) const;
    void rotateIfNeededLocked();
    bool appendLocked(const QByteArray &line, QString *error);

    QString m_appName;
    QString m_logDirectory;
    QString m_currentLogFile;
    quint64 m_maxFileBytes;
    qint64 m_maxRotatedFiles;
    mutable QMutex m_lock;
    Platform::SystemLog m_systemLog;
    VersionProvider m_versionProvider;
};
