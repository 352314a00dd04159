#pragma once

#include "VantoKit/Foundation/Design/VantoProductPalette.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"
#include "VantoKit/Foundation/Logging/VantoAppLogger.h"
#include "VantoKit/Foundation/Versions/VantoAppVersion.h"

#include <QPointer>
#include <QWidget>

class QDialog;
class VantoVersionSheetState;

// A window header's version capsule: a click (or the accessible press) presents the
// version-and-logs panel in a window-modal sheet, built anew each time. The capsule never
// takes keyboard focus. The compact feedback button may follow it.
class VantoVersionBadgeButton : public QWidget {
    Q_OBJECT
public:
    // Without a logger the panel reads the shared logger of `appName`.
    VantoVersionBadgeButton(const QString &appName, const VantoAppVersion &version, VantoAppLogger *logger,
                            VantoProductPalette palette, VantoLanguage language, bool showBuild, bool showFeedbackButton,
                            QWidget *parent = nullptr);

    // "Version v1.2.0 (120) — Click to view Release History & Logs", the build always named.
    static QString tooltipText(const VantoAppVersion &version, VantoLanguage language);

private:
    void present();
    void dismiss();

    QString m_appName;
    VantoAppVersion m_version;
    VantoAppLogger &m_logger;
    VantoProductPalette m_palette;
    VantoLanguage m_language;
    VantoVersionSheetState *m_sheetState;
    QPointer<QDialog> m_sheet;
};
