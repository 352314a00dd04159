#pragma once

#include "VantoKit/CreditsUI/VantoLanguageAwareUIState.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class VantoCreditsAccountStore;

// The credits wallet: one dark column 352 pixels wide with the account's health and a refresh
// control; connected, the balance, the application's spending and caps, the account actions
// and the sign-in block; not connected, an explanation, the sign-in block and the portal
// links; below either, the store's last error. Shown, it refreshes a state older than 5
// minutes.
class VantoCreditsWalletPopover : public QWidget {
    Q_OBJECT
public:
    VantoCreditsWalletPopover(VantoCreditsAccountStore &store, const QColor &accentColor,
                              std::optional<VantoLanguage> language, QWidget *parent = nullptr);

    VantoLanguageAwareUIState &uiState() { return m_uiState; }
    VantoLanguage language() const;
    // The pill hands over its effective language.
    void setLanguage(std::optional<VantoLanguage> language);

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString t(const QString &en, const QString &tr) const;
    bool isConnected() const;
    // The whole column; the embedded blocks start afresh.
    void rebuild();
    // Every text comes from rebuild(): a new language builds the column again.
    void applyLanguage();
    // The parts that follow the store without touching the embedded blocks.
    void refreshHeader();
    void refreshAccount();
    void refreshActions();
    void refreshError();
    QWidget *header();
    QWidget *balanceCard();
    QWidget *actionButtons(bool connected);
    // As tall as the column needs at the fixed width, wrapped texts included.
    void fitHeight();

    QPointer<VantoCreditsAccountStore> m_store;
    QColor m_accentColor;
    std::optional<VantoLanguage> m_languageOverride;
    VantoLanguageAwareUIState m_uiState;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_body;
    bool m_shownConnected = false;
    // Holders of the parts that are refilled.
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_account;
    QPointer<QWidget> m_actions;
    QPointer<QWidget> m_error;
};
