#pragma once

#include "Platform/System/Bundle.h"
#include "VantoKit/Foundation/Design/VantoProductPalette.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"
#include "VantoKit/Foundation/Logging/VantoAppLogger.h"
#include "VantoKit/Foundation/ReleaseLog/VantoReleaseLogRecord.h"
#include "VantoKit/Foundation/Versions/VantoAppVersion.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class VantoLogEntryModel;
class VantoLogListView;
class VantoStyledButton;
class VantoVersionLogsViewState;

// The panel with an application's running version, its release history and the newest
// entries of its log, which the user can filter by level, refresh, copy, reveal and clear.
// With `onClose` (shown as a sheet) it draws its own ground and a header with a close button,
// and Escape calls `onClose`; without, it is plain content for its host. Each time it comes on
// screen it starts anew (all levels, "Copy") and reloads both lists.
class QVBoxLayout;

class VantoVersionAndLogsView : public QWidget {
    Q_OBJECT
public:
    // `logger` must outlive the panel. The release log is read from `releaseBundle`.
    VantoVersionAndLogsView(const QString &appName, const VantoAppVersion &version, VantoAppLogger &logger,
                            VantoProductPalette palette, VantoLanguage language,
                            QList<VantoReleaseLogRecord> fallbackReleases, std::function<void()> onClose = {},
                            const Platform::Bundle &releaseBundle = Platform::Bundle::main(), QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeVersionCard();
    QWidget *makeReleaseCard();
    QWidget *makeLogsCard();
    QWidget *makeInfoChip(const QString &objectName, const QString &title, const QString &value);
    QWidget *makeReleaseRow(const VantoReleaseLogRecord &record);
    void showReleases();
    void showEntries();
    void showLevel();
    // An error banner under the log controls for a few seconds.
    void showFolderNotOpened(const QString &folder);
    QString text(const QString &english, const QString &turkish) const;

    QString m_appName;
    VantoAppVersion m_version;
    VantoProductPalette m_palette;
    VantoLanguage m_language;
    std::function<void()> m_onClose;
    VantoVersionLogsViewState *m_state;
    QWidget *m_releaseList = nullptr;
    VantoLogEntryModel *m_logEntries = nullptr;
    QLabel *m_logEmpty = nullptr;
    VantoLogListView *m_logList = nullptr;
    QList<QAbstractButton *> m_levelSegments;
    VantoStyledButton *m_copyButton = nullptr;
    QVBoxLayout *m_folderToast = nullptr;
};
