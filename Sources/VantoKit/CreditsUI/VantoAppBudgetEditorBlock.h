#pragma once

#include "VantoKit/CreditsUI/VantoBudgetEditorUIState.h"
#include "VantoKit/Foundation/Async/VantoTask.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class VantoCreditsAccountStore;
class VantoGlassButtonStyle;
class VantoPrimaryButtonStyle;
class VantoSymbolView;

// A collapsible editor of the running application's daily and monthly caps on the gateway:
// Save sends both (blank or 0: no cap), Clear removes them. Everything goes through the store.
// Its widgets are made once and changed in place, so a balance update never takes the
// keyboard from a field being typed into.
class VantoAppBudgetEditorBlock : public QWidget {
    Q_OBJECT
public:
    VantoAppBudgetEditorBlock(VantoCreditsAccountStore &store, VantoLanguage language, QWidget *parent = nullptr);

    VantoBudgetEditorUIState &uiState() { return m_uiState; }

    // The header: opening fills the fields from the current budget.
    void toggle();
    VantoTask<> saveCaps();
    VantoTask<> clearCaps();

private:
    QString t(const QString &en, const QString &tr) const;
    QWidget *buildHeader();
    QWidget *buildPanel();
    void showState();

    QPointer<VantoCreditsAccountStore> m_store;
    VantoLanguage m_language;
    VantoBudgetEditorUIState m_uiState;
    VantoSymbolView *m_chevron = nullptr;
    QLabel *m_headerAction = nullptr;
    QWidget *m_panel = nullptr;
    QLineEdit *m_daily = nullptr;
    QLineEdit *m_monthly = nullptr;
    QLabel *m_message = nullptr;
    VantoPrimaryButtonStyle *m_save = nullptr;
    VantoGlassButtonStyle *m_clear = nullptr;
};
