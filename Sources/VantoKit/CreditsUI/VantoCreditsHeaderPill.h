#pragma once

#include "VantoKit/CreditsUI/VantoLanguageAwareUIState.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

#include <optional>

class VantoCreditsAccountStore;
class VantoCreditsWalletPopover;

// Whether the pill's wallet popover is open; counts language changes.
class VantoCreditsHeaderPillUIState : public VantoLanguageAwareUIState {
    Q_OBJECT
    Q_PROPERTY(bool isPopoverPresented READ isPopoverPresented WRITE setIsPopoverPresented NOTIFY isPopoverPresentedChanged)
public:
    using VantoLanguageAwareUIState::VantoLanguageAwareUIState;
    bool isPopoverPresented() const { return m_isPopoverPresented; }
    void setIsPopoverPresented(bool presented);
signals:
    void isPopoverPresentedChanged(bool presented);

private:
    bool m_isPopoverPresented = false;
};

// A capsule a host puts in its header: the balance in credits (or "Credits"), a dot in the
// account's health colour, a warning symbol when something needs attention. A click opens the
// wallet popover under it; a second closes it. Shown, it refreshes a state older than 5 minutes.
class VantoCreditsHeaderPill : public QAbstractButton {
    Q_OBJECT
public:
    VantoCreditsHeaderPill(VantoCreditsAccountStore &store, const QColor &accentColor,
                           std::optional<VantoLanguage> language, QWidget *parent = nullptr);
    ~VantoCreditsHeaderPill() override;

    VantoCreditsHeaderPillUIState &uiState() { return m_uiState; }
    QString pillLabel() const;
    QString tooltipText() const;
    VantoLanguage language() const;
    QColor dotColor() const;
    QColor borderColor() const;
    // The warning symbol's colour; invalid when none is shown.
    QColor warningColor() const;
    VantoCreditsWalletPopover *popover() const { return m_popover; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString t(const QString &en, const QString &tr) const;
    QString amountText() const;
    void refreshLook();
    void applyLanguage();
    void setPopoverShown(bool shown);

    QPointer<VantoCreditsAccountStore> m_store;
    QColor m_accentColor;
    std::optional<VantoLanguage> m_languageOverride;
    VantoCreditsHeaderPillUIState m_uiState;
    QPointer<VantoCreditsWalletPopover> m_popover;
};
