#pragma once

#include "VantoKit/CreditsUI/VantoCreditsAuthUIState.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QLayout;
class QVBoxLayout;
class VantoCreditsAccountStore;

// Connects the running application to the credits gateway: browser sign-in, device code or a
// pasted connection code; while signed in the same controls fold away under "Switch Account".
// It reads the store and calls its actions; it shows no error of its own.
class VantoCreditsAuthBlock : public QWidget {
    Q_OBJECT
public:
    VantoCreditsAuthBlock(VantoCreditsAccountStore &store, const QColor &accentColor, VantoLanguage language,
                          bool compact, QWidget *parent = nullptr);

    VantoCreditsAuthUIState &uiState() { return m_uiState; }

    // Saves the typed connection code; on success the field empties and every section folds.
    void saveManualToken();

private:
    QString t(const QString &en, const QString &tr) const;
    void rebuild();
    void addAuthButtons(QVBoxLayout *column);
    QWidget *disclosureRow(const QString &name, bool open, const QString &text, qreal chevronSize,
                           const QColor &chevronColor);

    QPointer<VantoCreditsAccountStore> m_store;
    QColor m_accentColor;
    VantoLanguage m_language;
    VantoCreditsAuthUIState m_uiState;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_body;
};
