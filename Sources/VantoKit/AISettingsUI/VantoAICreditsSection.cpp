// The card's first section: the credits account, its balance and budget, or the sign-in.
#include "VantoKit/AISettingsUI/VantoAISettingsSections.h"

#include "VantoKit/AISettingsUI/VantoAISettingsViewParts.h"
#include "VantoKit/AISettingsUI/VantoAIUnifiedSettingsCard.h"
#include "VantoKit/Chrome/VantoFlowLayout.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGlassShape.h"
#include "VantoKit/Chrome/VantoPrimaryButtonStyle.h"
#include "VantoKit/Credits/VantoCreditsAccountStore.h"
#include "VantoKit/Credits/VantoCreditsUIFormatter.h"
#include "VantoKit/CreditsUI/VantoAppBudgetEditorBlock.h"
#include "VantoKit/CreditsUI/VantoAppBudgetSummaryBlock.h"
#include "VantoKit/CreditsUI/VantoCreditsAuthBlock.h"
#include "VantoKit/CreditsUI/VantoCreditsViewParts.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace VantoAISettingsViewParts;
using VantoCreditsViewParts::healthColor;
using VantoCreditsViewParts::holder;
using VantoCreditsViewParts::refill;

namespace {

QVBoxLayout *column(QWidget *widget, int spacing)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

class CreditsSection : public VantoGlassCard {
public:
    explicit CreditsSection(VantoAIUnifiedSettingsCard &card)
        : VantoGlassCard(16, 14, new QWidget)
        , m_card(card)
        , m_store(card.creditsStore())
    {
        setObjectName(u"creditsSection"_s);
        QVBoxLayout *layout = column(content(), 12);
        m_header = holder(content());
        m_account = holder(content());
        m_error = holder(content());
        layout->addWidget(m_header);
        layout->addWidget(m_account);
        layout->addWidget(m_error);
        if (!m_store)
            return;
        connect(m_store, &VantoCreditsAccountStore::isSignedInChanged, this, [this] {
            refreshHeader();
            refreshAccount();
        });
        connect(m_store, &VantoCreditsAccountStore::profileChanged, this, [this] {
            refreshHeader();
            refreshAccount();
        });
        connect(m_store, &VantoCreditsAccountStore::isRefreshingChanged, this, [this] { refreshHeader(); });
        connect(m_store, &VantoCreditsAccountStore::lastErrorChanged, this, [this] { refreshError(); });
        connect(&card.uiState(), &VantoAIUnifiedSettingsUIState::showBudgetEditorChanged, this, [this] {
            refreshBudgetToggle();
        });
        refreshHeader();
        refreshAccount();
        refreshError();
    }

private:
    QString t(const QString &en, const QString &tr) const { return m_card.t(en, tr); }
    bool isConnected() const { return m_store && m_store->isSignedIn() && m_store->profile(); }

    void refreshHeader()
    {
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        const QColor dotColor = healthColor(m_store->healthStatus());
        auto *dot = new ShapedLabel(QString(), font(), dotColor, dotColor, QColor(), VantoGlassShape::capsule, {}, row);
        dot->setObjectName(u"healthDot"_s);
        dot->setFixedSize(9, 9);
        layout->addWidget(dot);
        QLabel *title = vantoPlainLabel(new QLabel(row),
                                        t(u"1. Tavenmoor Account (Easiest Way)"_s, u"1. Tavenmoor Hesabı (En Kolay Yol)"_s),
                                        vantoSystemFont(13.5, QFont::Bold), VantoGlassTokens::textPrimary());
        title->setObjectName(u"creditsTitle"_s);
        layout->addWidget(title);
        layout->addStretch();
        if (m_store->isSignedIn()) {
            auto *refresh = new VantoGlassButtonStyle(t(u"Refresh"_s, u"Yenile"_s), false, row);
            refresh->setObjectName(u"refresh"_s);
            refresh->setFont(vantoSystemFont(11.5, QFont::Medium));
            refresh->setSymbol(u"arrow.clockwise"_s);
            refresh->setBusy(m_store->isRefreshing());
            refresh->setEnabled(!m_store->isRefreshing());
            connect(refresh, &QAbstractButton::clicked, this, [this] {
                if (m_store)
                    m_store->refresh();
            });
            layout->addWidget(refresh);
        } else {
            auto *badge = new ShapedLabel(t(u"Not connected"_s, u"Bağlı değil"_s), vantoSystemFont(11, QFont::Medium),
                                          VantoGlassTokens::textSecondary(), VantoGlassTokens::surface2(), QColor(),
                                          VantoGlassShape::capsule, QMargins(9, 3, 9, 3), row);
            badge->setObjectName(u"notConnected"_s);
            layout->addWidget(badge);
        }
        refill(m_header, row);
    }

    void refreshAccount()
    {
        const bool connected = isConnected();
        if (connected && m_shownConnected == true) {
            refreshBalance();
            return;
        }
        if (m_shownConnected == connected)
            return;
        m_shownConnected = connected;
        auto *part = new QWidget;
        QVBoxLayout *layout = column(part, 12);
        if (connected) {
            m_balance = holder(part);
            m_budgetToggle = holder(part);
            m_budgetEditor = holder(part);
            layout->addWidget(m_balance);
            layout->addWidget(m_budgetToggle);
            layout->addWidget(m_budgetEditor);
        } else {
            QLabel *introduction = vantoPlainLabel(
                new QLabel(part),
                t(u"Use all AI models right away with one account — no API keys or technical setup needed."_s,
                  u"API anahtarı veya teknik kurulum gerekmeden tek hesapla tüm AI modellerini hemen kullanın."_s),
                vantoSystemFont(12), VantoGlassTokens::textSecondary());
            introduction->setObjectName(u"introduction"_s);
            introduction->setWordWrap(true);
            layout->addWidget(introduction);
            layout->addWidget(new VantoCreditsAuthBlock(*m_store, m_card.accentColor(), m_card.language(), false, part));
        }
        refill(m_account, part);
        if (connected) {
            refreshBalance();
            refreshBudgetToggle();
        }
    }

    // The balance row and, when there is anything to sum up, the budget summary.
    void refreshBalance()
    {
        const VantoCreditAccountProfile profile = *m_store->profile();
        auto *part = new QWidget;
        QVBoxLayout *layout = column(part, 12);

        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *figures = new QVBoxLayout;
        figures->setSpacing(3);
        auto *amounts = new QHBoxLayout;
        amounts->setSpacing(8);
        const double unit = profile.creditUnitMicros > 1 ? double(profile.creditUnitMicros) : 1.0;
        QLabel *credits = vantoPlainLabel(
            new QLabel(part),
            VantoCreditsUIFormatter::formatCredits(double(profile.availableMicros) / unit, m_card.language()) + u' ' +
                t(u"cr"_s, u"kr"_s),
            vantoSystemFont(21, QFont::Bold), VantoGlassTokens::textPrimary());
        credits->setObjectName(u"creditsFigure"_s);
        amounts->addWidget(credits, 0, Qt::AlignBaseline);
        double dollars = double(profile.availableMicros) / 1000000.0;
        if (!std::isfinite(dollars) || dollars < 0)
            dollars = 0;
        QLabel *usd = vantoPlainLabel(new QLabel(part), u"≈ "_s + QString::asprintf("$%.2f", dollars), vantoSystemFont(12),
                                      VantoGlassTokens::textSecondary());
        usd->setObjectName(u"dollarFigure"_s);
        amounts->addWidget(usd, 0, Qt::AlignBaseline);
        amounts->addStretch();
        figures->addLayout(amounts);
        if (profile.email && !profile.email->isEmpty()) {
            QLabel *email = vantoPlainLabel(new QLabel(part), *profile.email, vantoSystemFont(11.5), VantoGlassTokens::textSecondary());
            email->setObjectName(u"email"_s);
            figures->addWidget(email);
        }
        row->addLayout(figures);
        row->addStretch();

        auto *buttons = new QWidget(part);
        auto *flow = new VantoFlowLayout(6, 6, buttons);
        const auto add = [&](VantoStyledButton *button, const QString &name, auto action) {
            button->setObjectName(name);
            connect(button, &QAbstractButton::clicked, this, action);
            flow->addWidget(button);
        };
        add(new VantoPrimaryButtonStyle(t(u"Top Up ↗"_s, u"Kredi Yükle ↗"_s), buttons), u"topUp"_s, [this] {
            if (m_store)
                m_store->openTopUpPage(m_card.language());
        });
        add(new VantoGlassButtonStyle(t(u"Spending ↗"_s, u"Harcama Özeti ↗"_s), false, buttons), u"spending"_s, [this] {
            if (m_store)
                m_store->openBudgetsPage(m_card.language());
        });
        add(new VantoGlassButtonStyle(t(u"Sign Out"_s, u"Çıkış"_s), false, buttons), u"signOut"_s, [this] {
            if (m_store)
                m_store->signOut();
        });
        row->addWidget(buttons);
        layout->addLayout(row);

        if (!m_store->budgetWarnings().isEmpty() || m_store->currentAppBudget()) {
            layout->addWidget(VantoCreditsViewParts::divider(part));
            layout->addWidget(new VantoAppBudgetSummaryBlock(m_store->currentAppName(), m_store->currentAppBudget(),
                                                             m_store->budgetWarnings(), m_card.language(), part));
        }
        refill(m_balance, part);
    }

    void refreshBudgetToggle()
    {
        if (!m_budgetToggle)
            return;
        const bool open = m_card.uiState().showBudgetEditor();
        QAbstractButton *toggle = VantoCreditsViewParts::plainRowButton(nullptr);
        toggle->setObjectName(u"budgetToggle"_s);
        auto *row = new QHBoxLayout(toggle);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        auto *chevron = new VantoSymbolView(open ? u"chevron.down"_s : u"chevron.right"_s, 9, VantoGlassTokens::textMuted(), toggle);
        chevron->setObjectName(u"budgetChevron"_s);
        row->addWidget(chevron);
        row->addWidget(vantoPlainLabel(new QLabel(toggle),
                                       t(u"Spending limits & low-balance alerts"_s, u"Harcama limiti ve düşük bakiye uyarısı"_s),
                                       vantoSystemFont(11.5, QFont::Medium), VantoGlassTokens::textSecondary()));
        row->addStretch();
        connect(toggle, &QAbstractButton::clicked, this, [this] {
            m_card.uiState().setShowBudgetEditor(!m_card.uiState().showBudgetEditor());
        });
        refill(m_budgetToggle, toggle);
        const bool editorBuilt =
            m_budgetEditor && m_budgetEditor->findChild<VantoAppBudgetEditorBlock *>(QString(), Qt::FindDirectChildrenOnly);
        if (open != editorBuilt || !open)
            refill(m_budgetEditor, open ? new VantoAppBudgetEditorBlock(*m_store, m_card.language()) : nullptr);
    }

    void refreshError()
    {
        const std::optional<QString> error = m_store ? m_store->lastError() : std::nullopt;
        QWidget *banner = nullptr;
        if (error && !error->isEmpty()) {
            banner = VantoCreditsViewParts::messageRow(u"exclamationmark.triangle.fill"_s, VantoGlassTokens::warning(), *error,
                                                       VantoGlassTokens::danger(), 11.5, 0.16, 0, nullptr);
            banner->setObjectName(u"errorBanner"_s);
        }
        refill(m_error, banner);
    }

    VantoAIUnifiedSettingsCard &m_card;
    QPointer<VantoCreditsAccountStore> m_store;
    QWidget *m_header;
    QWidget *m_account;
    QWidget *m_error;
    std::optional<bool> m_shownConnected;
    QPointer<QWidget> m_balance;
    QPointer<QWidget> m_budgetToggle;
    QPointer<QWidget> m_budgetEditor;
};

} // namespace

namespace VantoAISettingsSections {

QWidget *creditsAndBudgetCard(VantoAIUnifiedSettingsCard &card) { return new CreditsSection(card); }

} // namespace VantoAISettingsSections
