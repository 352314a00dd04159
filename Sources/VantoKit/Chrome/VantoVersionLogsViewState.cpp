/*
 * Fills the two lists of a version-and-logs panel, from a bundle's release log and from the
 * application's logger, and carries out the panel's actions on that log. startShowing resets the
 * level and the copied flag, then runs reloadAll, which loads the releases and goes on to
 * reloadEntries; a level change and clearLog end in reloadEntries too. The selected level governs
 * both the entries listed and the text copied, though each has its own limit.
 */
#include "VantoKit/Chrome/VantoVersionLogsViewState.h"

#include "VantoKit/Foundation/ReleaseLog/VantoReleaseLogReader.h"
#include "VantoKit/Foundation/State/VantoAssign.h"

#include <QClipboard>
#include <QGuiApplication>

VantoVersionLogsViewState::VantoVersionLogsViewState(const QString &appName, VantoAppLogger &logger,
                                                     QList<VantoReleaseLogRecord> fallbackReleases,
                                                     Platform::Bundle releaseBundle, QObject *parent)
    : QObject(parent)
    , m_appName(appName)
    , m_logger(logger)
    , m_fallbackReleases(std::move(fallbackReleases))
    , m_releaseBundle(std::move(releaseBundle))
{
}

void VantoVersionLogsViewState::setSelectedMinLevel(VantoLogLevel level)
{
    vantoAssign(m_selectedMinLevel, level, this, &VantoVersionLogsViewState::selectedMinLevelChanged);
    // The level is applied by the logger as it hands out entries, so the list held here cannot be
    // widened in place and is read again.
    reloadEntries();
}

void VantoVersionLogsViewState::startShowing()
{
    // Set by hand rather than through setSelectedMinLevel, which would read the entries here and
    // then again in reloadAll.
    if (m_selectedMinLevel != VantoLogLevel::debug) {
        m_selectedMinLevel = VantoLogLevel::debug;
        emit selectedMinLevelChanged(m_selectedMinLevel);
    }
    setCopiedToast(false);
    reloadAll();
}

void VantoVersionLogsViewState::reloadAll()
{
    QList<VantoReleaseLogRecord> releases = VantoReleaseLogReader::loadBundled(m_appName, m_releaseBundle);
    // The fallback is copied, not moved, so that a later reload can still turn to it.
    setReleases(releases.isEmpty() ? m_fallbackReleases : std::move(releases));
    reloadEntries();
}

void VantoVersionLogsViewState::reloadEntries()
{
    setEntries(m_logger.recentEntries(entryLimit, m_selectedMinLevel));
}

void VantoVersionLogsViewState::copyLog()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_logger.exportPlainText(copyLimit, m_selectedMinLevel));
    setCopiedToast(true);
}

void VantoVersionLogsViewState::revealLogFolder()
{
    if (!m_logger.revealInFileManager())
        emit folderNotOpened(m_logger.logDirectory());
}

void VantoVersionLogsViewState::clearLog()
{
    m_logger.clear();
    reloadEntries();
}

QString VantoVersionLogsViewState::timeOfDay(const QString &timestamp)
{
    // For "xT09:30:15Z" the T is at 1, so the 8 characters from 2 give "09:30:15"; without a T,
    // "09:30:15.123" gives the same.
    const qsizetype t = timestamp.indexOf(QLatin1Char('T'));
    return t >= 0 ? timestamp.mid(t + 1, 8) : timestamp.left(8);
}

void VantoVersionLogsViewState::setEntries(QList<VantoLogEntry> entries)
{
    vantoAssign(m_entries, std::move(entries), this, &VantoVersionLogsViewState::entriesChanged);
}

void VantoVersionLogsViewState::setReleases(QList<VantoReleaseLogRecord> releases)
{
    vantoAssign(m_releases, std::move(releases), this, &VantoVersionLogsViewState::releasesChanged);
}

void VantoVersionLogsViewState::setCopiedToast(bool copied)
{
    vantoAssign(m_copiedToast, copied, this, &VantoVersionLogsViewState::copiedToastChanged);
}
