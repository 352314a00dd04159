#pragma once

#include "ParvelCore/Model/ParvelSettings.h"
#include "Platform/System/Bundle.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"
#include "VantoKit/Foundation/Permissions/VantoCodeSignatureStatus.h"
#include "VantoKit/Foundation/Permissions/VantoPermissionCenter.h"

#include <QColor>
#include <QObject>

#include <functional>

class CloneStudioViewModel;

// What one presentation of the settings sheet shows and does: the tab on show, the login item
// as last read, the studio's own bundle (its version and release log) and code signature (read
// once, when the sheet opens), and the write-through of every control. Main thread only; made anew for every presentation.
class CloneSettingsUIState : public QObject {
    Q_OBJECT
    Q_PROPERTY(int selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY launchAtLoginChanged)

public:
    static constexpr int preferencesTab = 0;
    // Any tab but the first shows Version & Logs.
    static constexpr int versionAndLogsTab = 1;

    // The studio the sheet describes: its bundle (version, release log) and how its code
    // signature is read. Its own, unless a test names another.
    struct Studio {
        using SignatureCheck = std::function<VantoCodeSignatureStatus(const QString &path)>;
        Platform::Bundle bundle = Platform::Bundle::main();
        SignatureCheck signatureCheck = VantoPermissionCenter::codeSignatureStatus;
    };

    CloneSettingsUIState(CloneStudioViewModel &viewModel, VantoCodeSignatureStatus signatureStatus,
                         Platform::Bundle studioBundle = Platform::Bundle::main(), QObject *parent = nullptr);

    int selectedTab() const { return m_selectedTab; }
    void setSelectedTab(int tab);
    bool launchAtLogin() const { return m_launchAtLogin; }
    const VantoCodeSignatureStatus &signatureStatus() const { return m_signatureStatus; }
    const Platform::Bundle &studioBundle() const { return m_studioBundle; }

    // Sets one switch of the model's settings, saves them and tells the menu bar. A failed save
    // keeps the new value in memory and says so in an error toast.
    void writeSetting(bool ParvelSettings::*field, bool value);
    // Asks the desktop for the login item, then shows what it has.
    void changeLaunchAtLogin(bool enabled);
    // Makes the default profiles folder and shows it in the file manager. An empty or relative
    // path names no folder of the user's: nothing is made or shown.
    void openProfilesFolder();

    struct SignatureLine {
        QString symbol;
        QColor color;
        QString text;
    };
    static SignatureLine signatureLine(const VantoCodeSignatureStatus &status, VantoLanguage language);
    // The command-line examples, one a line; never translated.
    static QString exampleCommands();

signals:
    void selectedTabChanged();
    void launchAtLoginChanged();

private:
    void setLaunchAtLogin(bool enabled);

    CloneStudioViewModel &m_viewModel;
    int m_selectedTab = preferencesTab;
    bool m_launchAtLogin;
    const VantoCodeSignatureStatus m_signatureStatus;
    const Platform::Bundle m_studioBundle;
};
