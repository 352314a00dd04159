// The card's first section: the credits account, its balance and budget, or the sign-in.
#include "VantoKit/AISettingsUI/VantoAISettingsSections.h"

#include "VantoKit/AISettingsUI/VantoAISettingsViewParts.h"
#include "VantoKit/AISettingsUI/VantoAIUnifiedSettingsCard.h"
#include "VantoKit/Chrome/VantoFlowLayout.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Chrome/VantoPrimaryButtonStyle.h"
#include "VantoKit/Credits/VantoCreditsAccountStore.h"
#include "VantoKit/Credits/VantoCreditsUIFormatter.h"
#include "VantoKit/CreditsUI/VantoAppBudgetEditorBlock.h"
#include "VantoKit/CreditsUI/VantoAppBudgetSummaryBlock.h"
#include "VantoKit/CreditsUI/VantoCreditsAuthBlock.h"
#include "VantoKit/CreditsUI/VantoCreditsViewParts.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using VantoCreditsViewParts::healthColor;
using VantoCreditsViewParts::holder;
using VantoCreditsViewParts::refill;

namespace {

// Its widgets are made once per form (signed in or out) and changed in place: a balance
// update or a refresh keeps the keyboard where it was.
class CreditsSection : public VantoGlassCard {
public:
    // Builds the fixed frame of header, account and error once; later signals change the header in
    // place and refill the two holders. The card must outlive this section, which keeps a
    // reference to it.
    explicit CreditsSection(VantoAIUnifiedSettingsCard &card)
        : VantoGlassCard(16, 14, new QWidget)
        , m_card(card)
        , m_store(card.creditsStore())
    {
        setObjectName(u"creditsSection"_s);
        QVBoxLayout *layout = VantoBoxLayout::column(content(), 12);
        // The holders keep their places in the layout while their contents are exchanged, so a new
        // form or banner always appears in the same spot.
        m_account = holder(content());
        m_error = holder(content());
        layout->addWidget(buildHeader());
        layout->addWidget(m_account);
        layout->addWidget(m_error);
        // Without a store there is nothing to connect to and no account to show, so the two
        // holders stay empty.
        if (!m_store)
            return;
        // The connected form needs both a sign-in and a profile. Both signals therefore run the
        // same refresh, whichever of the two arrives first.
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
        // The signals report later changes only, so the state at creation is read once here.
        refreshHeader();
        refreshAccount();
        refreshError();
    }

private:
    QString t(const QString &en, const QString &tr) const { return m_card.t(en, tr); }
    // A sign-in whose profile has not arrived yet does not count as connected. This also protects
    // refreshBalance, which reads the profile without a test of its own.
    bool isConnected() const { return m_store && m_store->isSignedIn() && m_store->profile(); }

    // Creates both the Refresh button and the "Not connected" label; refreshHeader then shows one
    // of them, depending on the sign-in.
    QWidget *buildHeader()
    {
        auto *row = new QWidget(content());
        auto *layout = VantoBoxLayout::row(row, 8);
        // Starts without text or colours; refreshHeader gives it the colour for the account's
        // health.
        m_dot = new VantoAISettingsViewParts::ShapedLabel(QString(), font(), QColor(), QColor(), QColor(), VantoGlassShape::capsule, {}, row);
        m_dot->setObjectName(u"healthDot"_s);
        // With equal sides the capsule shape becomes a round dot.
        m_dot->setFixedSize(9, 9);
        layout->addWidget(m_dot);
        QLabel *title = vantoPlainLabel(new QLabel(row),
                                        t(u"1. Tavenmoor Account (Easiest Way)"_s, u"1. Tavenmoor Hesabı (En Kolay Yol)"_s),
                                        vantoSystemFont(13.5, QFont::Bold), VantoGlassTokens::textPrimary());
        title->setObjectName(u"creditsTitle"_s);
        layout->addWidget(title);
        layout->addStretch();
        m_refresh = new VantoGlassButtonStyle(t(u"Refresh"_s, u"Yenile"_s), false, row);
        m_refresh->setObjectName(u"refresh"_s);
        m_refresh->setFont(vantoSystemFont(11.5, QFont::Medium));
        m_refresh->setSymbol(u"arrow.clockwise"_s);
        // The store is looked up at the time of the click, because it may have been deleted since
        // the button was made.
        connect(m_refresh, &QAbstractButton::clicked, this, [this] {
            if (m_store)
                m_store->refresh();
        });
        layout->addWidget(m_refresh);
        m_notConnected = new VantoAISettingsViewParts::ShapedLabel(t(u"Not connected"_s, u"Bağlı değil"_s), vantoSystemFont(11, QFont::Medium),
                                         VantoGlassTokens::textSecondary(), VantoGlassTokens::surface2(), QColor(),
                                         VantoGlassShape::capsule, QMargins(9, 3, 9, 3), row);
        m_notConnected->setObjectName(u"notConnected"_s);
        layout->addWidget(m_notConnected);
        return row;
    }

    // Goes by the sign-in alone, not by isConnected: the Refresh button is there as soon as the
    // user is signed in, even while the profile is still missing.
    void refreshHeader()
    {
        const bool signedIn = m_store && m_store->isSignedIn();
        const bool refreshing = m_store && m_store->isRefreshing();
        // Without a store the dot takes the colour of a disconnected account.
        const QColor dotColor = healthColor(m_store ? m_store->healthStatus() : VantoCreditsHealthStatus::disconnected);
        m_dot->setFill(dotColor);
        // The palette is copied, changed and set again because a widget's palette cannot be
        // altered in place.
        QPalette palette = m_dot->palette();
        palette.setColor(QPalette::WindowText, dotColor);
        m_dot->setPalette(palette);
        m_refresh->setVisible(signedIn);
        m_refresh->setBusy(refreshing);
        // Disabled during a refresh, so repeated clicks do not start further ones.
        m_refresh->setEnabled(!refreshing);
        m_notConnected->setVisible(!signedIn);
    }

    void refreshAccount()
    {
        const bool connected = isConnected();
        // The form is replaced only when the connection changes. m_shownConnected is empty at
        // first and so differs from both true and false, which makes the first call build a form.
        if (m_shownConnected != connected) {
            m_shownConnected = connected;
            refill(m_account, connected ? buildConnected() : buildSignIn());
        }
        // Runs after a possible rebuild, because the new form's labels are created empty.
        if (connected)
            refreshBalance();
    }

    // Dereferences the store, so it must not be called without one; refreshAccount is reached only
    // after the constructor's test or from the store's own signals.
    QWidget *buildSignIn()
    {
        // Made without a parent, as refill puts it into the account holder.
        auto *part = new QWidget;
        QVBoxLayout *layout = VantoBoxLayout::column(part, 12);
        QLabel *introduction = vantoPlainLabel(
            new QLabel(part),
            t(u"Use all AI models right away with one account — no API keys or technical setup needed."_s,
              u"API anahtarı veya teknik kurulum gerekmeden tek hesapla tüm AI modellerini hemen kullanın."_s),
            vantoSystemFont(12), VantoGlassTokens::textSecondary());
        introduction->setObjectName(u"introduction"_s);
        introduction->setWordWrap(true);
        layout->addWidget(introduction);
        layout->addWidget(new VantoCreditsAuthBlock(*m_store, m_card.accentColor(), m_card.language(), false, part));
        return part;
    }

    // The balance row, the budget summary when there is anything to sum up, the budget switch
    // and, while it is on, the editor.
    QWidget *buildConnected()
    {
        // Everything in the form is a child of this widget, so the form goes as a whole at
        // sign-out and the pointers to its labels and holders become null.
        auto *part = new QWidget;
        QVBoxLayout *layout = VantoBoxLayout::column(part, 12);

        auto *row = VantoBoxLayout::row(nullptr, 12);
        auto *figures = VantoBoxLayout::column(nullptr, 3);
        auto *amounts = VantoBoxLayout::row(nullptr, 8);
        // The figures are created empty; refreshBalance fills them right after the form is placed
        // and again at each profile change.
        m_credits = vantoPlainLabel(new QLabel(part), QString(), vantoSystemFont(21, QFont::Bold), VantoGlassTokens::textPrimary());
        m_credits->setObjectName(u"creditsFigure"_s);
        // Aligned at the baseline, since the two amounts use very different font sizes, 21 and 12.
        amounts->addWidget(m_credits, 0, Qt::AlignBaseline);
        m_dollars = vantoPlainLabel(new QLabel(part), QString(), vantoSystemFont(12), VantoGlassTokens::textSecondary());
        m_dollars->setObjectName(u"dollarFigure"_s);
        amounts->addWidget(m_dollars, 0, Qt::AlignBaseline);
        amounts->addStretch();
        figures->addLayout(amounts);
        m_email = vantoPlainLabel(new QLabel(part), QString(), vantoSystemFont(11.5), VantoGlassTokens::textSecondary());
        m_email->setObjectName(u"email"_s);
        figures->addWidget(m_email);
        row->addLayout(figures);
        row->addStretch();

        // The buttons have a widget of their own so that the flow layout can wrap them into
        // several lines without affecting the figures beside them.
        auto *buttons = new QWidget(part);
        auto *flow = new VantoFlowLayout(6, 6, buttons);
        // Names a button, connects it and places it. The section is the context of the connection,
        // so no action runs after the section is gone.
        const auto add = [&](VantoStyledButton *button, const QString &name, auto action) {
            button->setObjectName(name);
            connect(button, &QAbstractButton::clicked, this, action);
            flow->addWidget(button);
        };
        // The actions capture the section rather than the store, so each click tests the current
        // pointer and uses the card's current language.
        add(new VantoPrimaryButtonStyle(t(u"Top Up ↗"_s, u"Kredi Yükle ↗"_s), buttons), u"topUp"_s, [this] {
            if (m_store)
                m_store->openTopUpPage(m_card.language());
        });
        add(new VantoGlassButtonStyle(t(u"Spending ↗"_s, u"Harcama Özeti ↗"_s), false, buttons), u"spending"_s, [this] {
            if (m_store)
                m_store->openBudgetsPage(m_card.language());
        });
        // Asks the store to sign out and touches no widget here; the form changes when the store
        // signals the new state.
        add(new VantoGlassButtonStyle(t(u"Sign Out"_s, u"Çıkış"_s), false, buttons), u"signOut"_s, [this] {
            if (m_store)
                m_store->signOut();
        });
        row->addWidget(buttons);
        layout->addLayout(row);

        // An empty holder at first, filled by refreshBalance. Standing before the switch, it keeps
        // the summary above it whenever one appears.
        m_summary = holder(part);
        layout->addWidget(m_summary);
        layout->addWidget(buildBudgetToggle(part));
        m_budgetEditor = holder(part);
        layout->addWidget(m_budgetEditor);
        // The switch may already be on when the form is built, for instance after signing in
        // again, and no change signal comes then. This call sets the chevron and adds the editor
        // if needed.
        refreshBudgetToggle();
        return part;
    }

    // Needs a store with a profile; refreshAccount calls it only when isConnected holds.
    void refreshBalance()
    {
        // Takes a copy, so all figures below come from the same profile.
        const VantoCreditAccountProfile profile = *m_store->profile();
        // The number of micros in one credit. A unit of 0 or less would divide by zero or turn the
        // sign, so 1 is used instead. With 2500000 micros available and a unit of 10000, the label
        // shows 250 credits.
        const double unit = profile.creditUnitMicros > 1 ? double(profile.creditUnitMicros) : 1.0;
        m_credits->setText(VantoCreditsUIFormatter::formatCredits(double(profile.availableMicros) / unit, m_card.language()) +
                           u' ' + t(u"cr"_s, u"kr"_s));
        // A dollar is 1000000 micros, so 2500000 gives "$2.50".
        double dollars = double(profile.availableMicros) / 1000000.0;
        // A negative balance is shown as $0.00 in dollars; the credits figure above is not limited
        // in this way.
        if (!std::isfinite(dollars) || dollars < 0)
            dollars = 0;
        m_dollars->setText(u"≈ "_s + QString::asprintf("$%.2f", dollars));
        const bool hasEmail = profile.email && !profile.email->isEmpty();
        m_email->setText(hasEmail ? *profile.email : QString());
        // Hidden when there is no address, so that the layout does not keep an empty line for it.
        m_email->setVisible(hasEmail);

        // The summary only shows figures: making it anew takes nothing from the keyboard.
        QWidget *summary = nullptr;
        // A warning or a budget for this app is enough for a summary. With neither, the null
        // pointer goes to refill and the holder is left empty.
        if (!m_store->budgetWarnings().isEmpty() || m_store->currentAppBudget()) {
            summary = new QWidget;
            QVBoxLayout *layout = VantoBoxLayout::column(summary, 12);
            layout->addWidget(VantoCreditsViewParts::divider(summary));
            layout->addWidget(new VantoAppBudgetSummaryBlock(m_store->currentAppName(), m_store->currentAppBudget(),
                                                             m_store->budgetWarnings(), m_card.language(), summary));
        }
        refill(m_summary, summary);
    }

    // A click flips the flag in the card's UI state and nothing else; the chevron and the editor
    // follow in refreshBudgetToggle, so a change from another place looks the same.
    QWidget *buildBudgetToggle(QWidget *parent)
    {
        QAbstractButton *toggle = VantoCreditsViewParts::plainRowButton(parent);
        toggle->setObjectName(u"budgetToggle"_s);
        auto *row = VantoBoxLayout::row(toggle, 5);
        m_budgetChevron = new VantoSymbolView(u"chevron.right"_s, 9, VantoGlassTokens::textMuted(), toggle);
        m_budgetChevron->setObjectName(u"budgetChevron"_s);
        row->addWidget(m_budgetChevron);
        row->addWidget(vantoPlainLabel(new QLabel(toggle),
                                       t(u"Spending limits & low-balance alerts"_s, u"Harcama limiti ve düşük bakiye uyarısı"_s),
                                       vantoSystemFont(11.5, QFont::Medium), VantoGlassTokens::textSecondary()));
        row->addStretch();
        connect(toggle, &QAbstractButton::clicked, this, [this] {
            m_card.uiState().setShowBudgetEditor(!m_card.uiState().showBudgetEditor());
        });
        return toggle;
    }

    // Switching the editor off and on gives a fresh, closed editor.
    void refreshBudgetToggle()
    {
        // The flag can change while the sign-in form is shown. The holder does not exist then, and
        // buildConnected catches up later.
        if (!m_budgetEditor)
            return;
        const bool open = m_card.uiState().showBudgetEditor();
        m_budgetChevron->setSymbolName(open ? u"chevron.down"_s : u"chevron.right"_s);
        // Looks for the editor itself instead of keeping a second flag that could fall out of
        // step. Only direct children are searched, so the editor must sit immediately inside the
        // holder.
        const bool editorBuilt = m_budgetEditor->findChild<VantoAppBudgetEditorBlock *>(QString(), Qt::FindDirectChildrenOnly);
        // Acts only when the flag and the holder disagree. An editor that is already open stays
        // untouched, together with whatever the user has typed into it.
        if (open != editorBuilt)
            refill(m_budgetEditor, open ? new VantoAppBudgetEditorBlock(*m_store, m_card.language()) : nullptr);
    }

    // Rebuilds the banner from the store's last error each time. A missing or an empty error gives
    // no banner and removes the previous one.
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
    // Becomes null by itself when the store is deleted, which is why the click handlers test it.
    QPointer<VantoCreditsAccountStore> m_store;
    // The header is built once and never replaced, so plain pointers are enough for its parts.
    VantoAISettingsViewParts::ShapedLabel *m_dot = nullptr;
    VantoGlassButtonStyle *m_refresh = nullptr;
    VantoAISettingsViewParts::ShapedLabel *m_notConnected = nullptr;
    QWidget *m_account;
    QWidget *m_error;
    // Which form the account holder shows now: true for the connected one, false for the sign-in,
    // empty before the first refreshAccount.
    std::optional<bool> m_shownConnected;
    // The connected form's parts; gone with it.
    QPointer<QLabel> m_credits;
    QPointer<QLabel> m_dollars;
    QPointer<QLabel> m_email;
    QPointer<QWidget> m_summary;
    QPointer<VantoSymbolView> m_budgetChevron;
    QPointer<QWidget> m_budgetEditor;
};

} // namespace

namespace VantoAISettingsSections {

// The caller receives the new widget and has to give it a place in a layout or a parent.
QWidget *creditsAndBudgetCard(VantoAIUnifiedSettingsCard &card) { return new CreditsSection(card); }

} // namespace VantoAISettingsSections
