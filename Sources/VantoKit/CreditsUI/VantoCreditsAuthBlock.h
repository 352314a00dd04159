#pragma once

#include "VantoKit/CreditsUI/VantoCreditsAuthUIState.h"
#include "VantoKit/Foundation/Async/VantoTask.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QAbstractButton;

class QLabel;
class QLineEdit;
class VantoCreditsAccountStore;
class VantoGlassButtonStyle;
class VantoPrimaryButtonStyle;
class VantoSymbolView;

// Connects the running application to the credits gateway: browser sign-in, device code or a
// pasted connection code; while signed in the same controls fold away under "Switch Account".
// It reads the store and calls its actions; it shows no error of its own. Its widgets are made
// once and shown, hidden or changed in place, so nothing being typed loses the keyboard.
class VantoCreditsAuthBlock : public QWidget {
    Q_OBJECT
public:
    VantoCreditsAuthBlock(VantoCreditsAccountStore &store, const QColor &accentColor, VantoLanguage language,
                          bool compact, QWidget *parent = nullptr);

    VantoCreditsAuthUIState &uiState() { return m_uiState; }

    // Saves the typed connection code; on success the field empties and every section folds.
    VantoTask<> saveManualToken();

private:
    QString t(const QString &en, const QString &tr) const;
    void showState();
    QWidget *buildAuthButtons();
    QWidget *buildStatusRow(QWidget *parent);
    QWidget *buildDeviceRow(QWidget *parent);
    QWidget *buildOptions(QWidget *parent);
    QWidget *buildManualRow(QWidget *parent);
    QAbstractButton *disclosureRow(const QString &name, const QString &text, qreal chevronSize, const QColor &chevronColor,
                                   QWidget *parent);

    QPointer<VantoCreditsAccountStore> m_store;
    QColor m_accentColor;
    VantoLanguage m_language;
    VantoCreditsAuthUIState m_uiState;
    QAbstractButton *m_switchAccount = nullptr;
    QWidget *m_authButtons = nullptr;
    VantoPrimaryButtonStyle *m_browser = nullptr;
    QWidget *m_statusRow = nullptr;
    QLabel *m_status = nullptr;
    VantoGlassButtonStyle *m_openBrowser = nullptr;
    QWidget *m_deviceRow = nullptr;
    QLabel *m_userCode = nullptr;
    VantoGlassButtonStyle *m_copy = nullptr;
    VantoGlassButtonStyle *m_openApproval = nullptr;
    QAbstractButton *m_otherOptions = nullptr;
    QWidget *m_options = nullptr;
    VantoGlassButtonStyle *m_deviceCode = nullptr;
    VantoGlassButtonStyle *m_connectionCode = nullptr;
    QWidget *m_manualRow = nullptr;
    QLineEdit *m_field = nullptr;
    VantoPrimaryButtonStyle *m_saveCode = nullptr;
};
