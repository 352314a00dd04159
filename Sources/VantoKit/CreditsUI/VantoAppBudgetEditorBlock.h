#pragma once

#include "VantoKit/CreditsUI/VantoBudgetEditorUIState.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;
class VantoCreditsAccountStore;

// A collapsible editor of the running application's daily and monthly caps on the gateway:
// Save sends both (blank or 0: no cap), Clear removes them. Everything goes through the store.
class VantoAppBudgetEditorBlock : public QWidget {
    Q_OBJECT
public:
    VantoAppBudgetEditorBlock(VantoCreditsAccountStore &store, VantoLanguage language, QWidget *parent = nullptr);

    VantoBudgetEditorUIState &uiState() { return m_uiState; }

    // The header: opening fills the fields from the current budget.
    void toggle();
    void saveCaps();
    void clearCaps();

private:
    QString t(const QString &en, const QString &tr) const;
    void rebuild();
    QWidget *buildPanel();

    QPointer<VantoCreditsAccountStore> m_store;
    VantoLanguage m_language;
    VantoBudgetEditorUIState m_uiState;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_body;
    QPointer<QLineEdit> m_daily;
    QPointer<QLineEdit> m_monthly;
};
