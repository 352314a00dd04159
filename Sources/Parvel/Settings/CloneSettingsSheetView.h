#pragma once

#include "Parvel/ViewModel/Settings/CloneSettingsUIState.h"
#include "VantoKit/Foundation/Design/VantoProductPalette.h"
#include "VantoKit/Foundation/ReleaseLog/VantoReleaseLogRecord.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPointer>

class CloneStudioViewModel;
class VantoElidedLabel;
class QCheckBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class VantoLanguagePicker;
class VantoStyledButton;
class VantoSymbolView;
class VantoVersionAndLogsView;
namespace StudioWidgets {
class SegmentedPicker;
}

// The studio's settings: interface language, the switches of the settings, the login item,
// the default folders, the studio's code signature and command-line examples on one tab; the
// version, release history and log on the other. Every control takes effect at once; closing
// only ends the model's request for the sheet, and the sheet closes when that request ends.
class CloneSettingsSheetView : public QDialog {
    Q_OBJECT
public:
    // `studio` is the studio whose version, release log and signature the sheet shows.
    CloneSettingsSheetView(CloneStudioViewModel &viewModel, VantoProductPalette palette, QColor accent,
                           QWidget *parent = nullptr, const CloneSettingsUIState::Studio &studio = {});

    CloneSettingsUIState &uiState() { return m_state; }

    // Eleven records, newest first; made on first use and shared unchanged after.
    static const QList<VantoReleaseLogRecord> &defaultReleaseRecords();

public slots:
    void reject() override;

private:
    QWidget *makeHeader();
    QWidget *makePreferences();
    QWidget *makeLanguageCard();
    QWidget *makeFoldersCard();
    QWidget *makeCommandLineCard();
    QWidget *makeFolderRow(const QString &name, QLabel *&caption, VantoElidedLabel *&path, VantoStyledButton *&choose,
                           VantoStyledButton *&open);
    QCheckBox *makeToggle(const QString &objectName);
    void showTab();
    void render();
    void applyLanguage();

    struct SettingToggle {
        QCheckBox *box;
        bool ParvelSettings::*field;
        QString english;
        QString turkish;
    };

    CloneStudioViewModel &m_viewModel;
    const VantoProductPalette m_palette;
    const QColor m_accent;
    CloneSettingsUIState m_state;

    QLabel *m_title = nullptr;
    StudioWidgets::SegmentedPicker *m_tabPicker = nullptr;
    VantoStyledButton *m_close = nullptr;
    QVBoxLayout *m_body = nullptr;
    QScrollArea *m_preferences = nullptr;
    QPointer<VantoVersionAndLogsView> m_versionAndLogs;

    QWidget *m_languageHeading = nullptr;
    QLabel *m_languageCaption = nullptr;
    VantoLanguagePicker *m_languagePicker = nullptr;
    QCheckBox *m_launchAtLogin = nullptr;
    QList<SettingToggle> m_settingToggles;
    // Under the tray switch while the desktop shows no tray icons.
    QLabel *m_trayNote = nullptr;
    QWidget *m_foldersHeading = nullptr;
    QLabel *m_outputCaption = nullptr;
    VantoElidedLabel *m_outputPath = nullptr;
    VantoStyledButton *m_chooseOutput = nullptr;
    VantoStyledButton *m_openOutput = nullptr;
    QLabel *m_profilesCaption = nullptr;
    VantoElidedLabel *m_profilesPath = nullptr;
    VantoStyledButton *m_chooseProfiles = nullptr;
    VantoStyledButton *m_openProfiles = nullptr;
    VantoSymbolView *m_signatureSymbol = nullptr;
    QLabel *m_signatureText = nullptr;
    QWidget *m_commandLineHeading = nullptr;
};
