// The card's fourth section: who serves the requests, and the user's own key.
#include "VantoKit/AISettingsUI/VantoAISettingsSections.h"

#include "VantoKit/AISettingsUI/VantoAISettingsViewParts.h"
#include "VantoKit/AISettingsUI/VantoAIUnifiedSettingsCard.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGlassInputField.h"
#include "VantoKit/Chrome/VantoPrimaryButtonStyle.h"
#include "VantoKit/Credits/VantoCreditsAccountStore.h"
#include "VantoKit/CreditsUI/VantoCreditsViewParts.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoPlatformTerms.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using VantoCreditsViewParts::holder;
using VantoCreditsViewParts::refill;

namespace {

// Shows three provider tiles and, under them, a block that depends on the provider in use. Clicks
// and typing go to the card or its UI state, and the signals that come back redraw only the part
// concerned. Holders and fields may be missing while the content is not built, so each handler
// checks first.
class OwnKeySection : public VantoAISettingsViewParts::DisclosureCard {
public:
    // The title is fixed, so it can go straight to the base; the builder needs this object and is
    // set in the body, before setExpanded() may want the content.
    explicit OwnKeySection(VantoAIUnifiedSettingsCard &card)
        : VantoAISettingsViewParts::DisclosureCard(card.t(u"Use my own API key / provider (Optional)"_s,
                                u"Kendi API anahtarımı kullanmak istiyorum (İsteğe bağlı)"_s),
                         false, {})
        , m_card(card)
    {
        setObjectName(u"ownKeySection"_s);
        VantoAIUnifiedSettingsUIState &state = card.uiState();
        setBuilder([this] { return buildContent(); });
        // As the click only flips the state's flag, the section also follows when the flag is
        // changed from elsewhere.
        connect(this, &VantoAISettingsViewParts::DisclosureCard::toggleRequested, this,
                [&state] { state.setShowOwnKeySection(!state.showOwnKeySection()); });
        connect(&state, &VantoAIUnifiedSettingsUIState::showOwnKeySectionChanged, this, [this](bool show) { setExpanded(show); });
        // The tiles are redrawn on every config change, the block below only when the provider
        // differs from the one drawn. Another model of the same provider thus leaves the key field
        // alone, with its focus and cursor.
        connect(&state, &VantoAIUnifiedSettingsUIState::configChanged, this, [this](const VantoAIConfig &config) {
            refreshTiles();
            if (config.provider != m_shownProvider)
                refreshProviderBlock();
        });
        // The badge, the placeholder and the Clear button all depend on a saved key, so the block
        // is rebuilt although the provider is the same.
        connect(&card, &VantoAIUnifiedSettingsCard::hasSavedAPIKeyChanged, this, [this] { refreshProviderBlock(); });
        // The card may have no credits store; then there is no sign-in to follow.
        if (VantoCreditsAccountStore *store = card.creditsStore())
            connect(store, &VantoCreditsAccountStore::isSignedInChanged, this, [this] {
                // Only the credits line shows the sign-in, so a key being typed for another
                // provider is not disturbed.
                if (m_shownProvider == VantoAIProvider::tavenmoorCredits)
                    refreshProviderBlock();
            });
        // Text typed by the user is already in the field, and setting it again would move the
        // cursor. The comparison lets through only changes from elsewhere, such as the input being
        // emptied.
        connect(&state, &VantoAIUnifiedSettingsUIState::apiKeyInputChanged, this, [this](const QString &input) {
            if (m_keyField && m_keyField->text() != input)
                m_keyField->setText(input);
            // The button is asked to follow the state on each change of input, whether or not the
            // field had to be updated.
            if (m_save)
                m_save->setEnabled(m_card.uiState().canSaveAPIKey());
        });
        connect(&state, &VantoAIUnifiedSettingsUIState::apiKeyFeedbackChanged, this, [this] { refreshFeedback(); });
        setExpanded(state.showOwnKeySection());
    }

private:
    QString t(const QString &en, const QString &tr) const { return m_card.t(en, tr); }

    // Lays out the introduction, the tiles and the provider block. Both holders are created before
    // the refresh calls, which would otherwise return without drawing anything.
    QWidget *buildContent()
    {
        auto *content = new QWidget;
        auto *column = VantoBoxLayout::column(content, 11);

        // As far apart as the column it stands in spaces its own items.
        auto *introduction = VantoBoxLayout::row(nullptr, 11);
        QLabel *text = vantoPlainLabel(new QLabel(content),
                                       t(u"Choose whether to use Tavenmoor Credits, your own API key, or local Ollama."_s,
                                         u"Tavenmoor kredisi yerine kendi API anahtarınızı veya yerel Ollama motorunu seçebilirsiniz."_s),
                                       vantoSystemFont(11.5), VantoGlassTokens::textSecondary());
        text->setWordWrap(true);
        introduction->addWidget(text, 1);
        // The button is offered only if the callback is set when the content is built; setting it
        // later does not add the button to content that already exists.
        if (m_card.onConnectThessin) {
            auto *connectButton = new VantoGlassButtonStyle(t(u"Connect Thessin"_s, u"Thessin Bağla"_s), false, content);
            connectButton->setObjectName(u"connectThessin"_s);
            connectButton->setFont(vantoSystemFont(11.5, QFont::DemiBold));
            connectButton->setSymbol(u"bolt.fill"_s);
            connect(connectButton, &QAbstractButton::clicked, this, [this] {
                // Checked again at the click, because the callback may have been removed since the
                // button was made, and calling an empty std::function throws.
                if (m_card.onConnectThessin)
                    m_card.onConnectThessin();
            });
            introduction->addWidget(connectButton);
        }
        column->addLayout(introduction);
        m_tiles = holder(content);
        m_providerBlock = holder(content);
        column->addWidget(m_tiles);
        column->addWidget(m_providerBlock);
        refreshTiles();
        refreshProviderBlock();
        return content;
    }

    // Builds one tile, highlighted when its provider is the one in the config. The look is fixed
    // on creation, so a change of provider needs new tiles from refreshTiles().
    QWidget *providerTile(VantoAIProvider provider, const QString &title, const QString &subtitle, const QString &symbol,
                          const QString &name, QWidget *parent)
    {
        const bool selected = m_card.config().provider == provider;
        const QColor accent = m_card.accentColor();
        auto *tile = new VantoAISettingsViewParts::PanelButton(10, selected ? VantoGlassTokens::surface3() : VantoGlassTokens::surface1(),
                                     selected ? withOpacity(accent, 0.85) : VantoGlassTokens::borderSubtle(), parent);
        tile->setObjectName(name);
        auto *column = VantoBoxLayout::column(tile, 4, {10, 10, 10, 10});
        auto *top = VantoBoxLayout::row(nullptr, 6);
        top->addWidget(new VantoSymbolView(symbol, 12, selected ? accent : VantoGlassTokens::textSecondary(), tile));
        top->addStretch();
        if (selected) {
            auto *check = new VantoSymbolView(u"checkmark.circle.fill"_s, 12, accent, tile);
            check->setObjectName(u"checkMark"_s);
            top->addWidget(check);
        }
        column->addLayout(top);
        // Title and subtitle differ only in text, font and colour, so one loop makes both labels.
        for (const auto &[text, font, color] :
             {std::tuple{title, vantoSystemFont(12, QFont::DemiBold), VantoGlassTokens::textPrimary()},
              std::tuple{subtitle, vantoSystemFont(10.5), VantoGlassTokens::textSecondary()}}) {
            QLabel *label = vantoPlainLabel(new QLabel(tile), text, font, color);
            // With the Ignored policy the width of the text has no say in the layout. The three
            // tiles can then share the row evenly, whichever language is shown, and a long text is
            // cut instead of widening its tile.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            column->addWidget(label);
        }
        // Asks the card to switch provider and leaves the tile as it is; the highlight moves when
        // configChanged arrives.
        connect(tile, &QAbstractButton::clicked, this, [this, provider] { m_card.selectProvider(provider); });
        return tile;
    }

    // Replaces all three tiles at once, as a switch changes both the old and the new selection.
    // Each has a stretch of 1 and so gets a third of the width left after the gaps.
    void refreshTiles()
    {
        if (!m_tiles)
            return;
        auto *row = new QWidget;
        auto *layout = VantoBoxLayout::row(row, 8);
        layout->addWidget(providerTile(VantoAIProvider::tavenmoorCredits, t(u"Tavenmoor Credits"_s, u"Tavenmoor Kredisi"_s),
                                       VantoAIProviders::accountSiteHost(), u"sparkles"_s, u"creditsTile"_s, row), 1);
        layout->addWidget(providerTile(VantoAIProvider::openAI, t(u"Own API Key"_s, u"Kendi Anahtarım"_s),
                                       t(u"OpenAI / Compatible"_s, u"OpenAI / Uyumlu"_s), u"key.fill"_s, u"openAITile"_s, row), 1);
        layout->addWidget(providerTile(VantoAIProvider::ollamaLocal, t(u"Local Ollama"_s, u"Yerel Ollama"_s),
                                       t(u"Free · Offline"_s, u"Ücretsiz · Çevrimdışı"_s), u"desktopcomputer"_s,
                                       u"ollamaTile"_s, row), 1);
        refill(m_tiles, row);
    }

    // Swaps the block under the tiles for the one that fits the current provider: the key entry
    // for openAI, a status line for credits, nothing for local Ollama.
    void refreshProviderBlock()
    {
        if (!m_providerBlock)
            return;
        // Noted only when a block is really drawn, after the check above, so the configChanged
        // handler compares with what is on screen.
        m_shownProvider = m_card.config().provider;
        // Stays null for Ollama, which needs neither key nor account; refill() is then called with
        // no new widget.
        QWidget *block = nullptr;
        switch (m_shownProvider) {
        case VantoAIProvider::openAI:
            block = keyBlock();
            break;
        case VantoAIProvider::tavenmoorCredits:
            block = creditsLine();
            break;
        case VantoAIProvider::ollamaLocal:
            break;
        }
        refill(m_providerBlock, block);
    }

    // One line telling whether the account is connected. A card without a credits store is treated
    // like one that is signed out.
    QWidget *creditsLine() const
    {
        const bool signedIn = m_card.creditsStore() && m_card.creditsStore()->isSignedIn();
        auto *line = new QWidget;
        line->setObjectName(u"creditsLine"_s);
        auto *layout = VantoBoxLayout::row(line, 6);
        auto *symbol = new VantoSymbolView(signedIn ? u"checkmark.seal.fill"_s : u"info.circle"_s, 12,
                                           signedIn ? VantoGlassTokens::success() : m_card.accentColor(), line);
        symbol->setObjectName(u"creditsSymbol"_s);
        layout->addWidget(symbol);
        QLabel *text = vantoPlainLabel(
            new QLabel(line),
            signedIn ? t(u"Connected automatically with your Tavenmoor account."_s, u"Tavenmoor hesabınızla otomatik olarak çalışır."_s)
                     : t(u"Sign in to Tavenmoor above — no separate API key needed."_s,
                         u"Yukarıdan Tavenmoor hesabınıza giriş yapın — ayrıca API anahtarı gerekmez."_s),
            vantoSystemFont(11.5), VantoGlassTokens::textSecondary());
        text->setObjectName(u"creditsText"_s);
        text->setWordWrap(true);
        layout->addWidget(text, 1);
        return line;
    }

    // Builds the key entry: header, field with buttons, and feedback line. It returns the outer
    // widget, which holds the divider and the block, so both come and go together when the
    // provider changes.
    QWidget *keyBlock()
    {
        auto *block = new QWidget;
        auto *column = VantoBoxLayout::column(block, 6);
        // The divider stands above the key block, inside the provider block's place.
        auto *outer = new QWidget;
        auto *outerColumn = VantoBoxLayout::column(outer, 11);
        outerColumn->addWidget(VantoCreditsViewParts::divider(outer));
        outerColumn->addWidget(block);
        block->setParent(outer);

        auto *header = VantoBoxLayout::row(nullptr, 6);
        header->addWidget(vantoPlainLabel(new QLabel(block), t(u"API Key"_s, u"API Anahtarı"_s) + u" ("_s + VantoPlatformTerms::keyring(m_card.language()) + u')',
                                          vantoSystemFont(11.5, QFont::DemiBold), VantoGlassTokens::textSecondary()));
        header->addStretch();
        // Read once for the whole block, so the badge, the placeholder and the Clear button cannot
        // disagree. A later change arrives by hasSavedAPIKeyChanged, which builds the block anew.
        const bool saved = m_card.hasSavedAPIKey();
        if (saved) {
            auto *badge = VantoBoxLayout::row(nullptr, 4);
            badge->addWidget(new VantoSymbolView(u"checkmark.shield.fill"_s, 11, VantoGlassTokens::success(), block));
            QLabel *label = vantoPlainLabel(new QLabel(block), t(u"Saved securely"_s, u"Güvenle kayıtlı"_s),
                                            vantoSystemFont(11, QFont::Medium), VantoGlassTokens::success());
            label->setObjectName(u"savedBadge"_s);
            badge->addWidget(label);
            header->addLayout(badge);
        }
        column->addLayout(header);

        auto *entry = VantoBoxLayout::row(nullptr, 8);
        m_keyField = new QLineEdit(block);
        m_keyField->setObjectName(u"apiKeyField"_s);
        // Shows dots in place of the characters typed.
        m_keyField->setEchoMode(QLineEdit::Password);
        vantoGlassInputField(m_keyField, 9, 10, 7);
        m_keyField->setPlaceholderText(saved ? t(u"Saved in the desktop keyring — enter a new key to replace…"_s,
                                                 u"Masaüstü anahtarlığında kayıtlı — değiştirmek için yeni anahtar girin…"_s)
                                             : u"sk-…"_s);
        // The unsaved input lives in the UI state, so what was typed survives a rebuild of this
        // block.
        m_keyField->setText(m_card.uiState().apiKeyInput());
        // Only edits by the user are sent to the state; the setText() calls in this class do not
        // trigger textEdited.
        connect(m_keyField, &QLineEdit::textEdited, &m_card.uiState(), &VantoAIUnifiedSettingsUIState::setApiKeyInput);
        entry->addWidget(m_keyField, 1);
        m_save = new VantoPrimaryButtonStyle(t(u"Save Key"_s, u"Kaydet"_s), block);
        m_save->setObjectName(u"saveKey"_s);
        // Set here for the start; from then on the apiKeyInputChanged handler keeps it up to date
        // through m_save.
        m_save->setEnabled(m_card.uiState().canSaveAPIKey());
        connect(m_save, &QAbstractButton::clicked, this, [this] { m_card.saveAPIKey(); });
        entry->addWidget(m_save);
        // Clear needs both a stored key to remove and a callback that can remove it; otherwise the
        // row ends with the save button.
        if (saved && m_card.onClearAPIKey) {
            auto *clear = new VantoGlassButtonStyle(t(u"Clear"_s, u"Temizle"_s), false, block);
            clear->setObjectName(u"clearKey"_s);
            connect(clear, &QAbstractButton::clicked, this, [this] { m_card.clearAPIKey(); });
            entry->addWidget(clear);
        }
        column->addLayout(entry);
        // The holder has to be in place before refreshFeedback(), so that a message already in the
        // state shows up in the new block.
        m_feedback = holder(block);
        column->addWidget(m_feedback);
        refreshFeedback();
        return outer;
    }

    // Shows the state's message about the key, red for an error and green otherwise. It touches
    // only its own holder, so the field keeps its text and focus.
    void refreshFeedback()
    {
        if (!m_feedback)
            return;
        const VantoAIUnifiedSettingsUIState &state = m_card.uiState();
        // Stays null when the state has no message, and the holder then gets no label.
        QLabel *line = nullptr;
        if (const std::optional<QString> feedback = state.apiKeyFeedback()) {
            line = vantoPlainLabel(new QLabel, *feedback, vantoSystemFont(11),
                                   state.apiKeyFeedbackIsError() ? VantoGlassTokens::danger() : VantoGlassTokens::success());
            line->setObjectName(u"keyFeedback"_s);
            line->setWordWrap(true);
        }
        refill(m_feedback, line);
    }

    // A reference, also used by the click handlers long after construction, so the card must live
    // longer than the section.
    VantoAIUnifiedSettingsCard &m_card;
    // The provider whose block was drawn last. It starts as ollamaLocal, the one without a block,
    // which matches the state before anything is drawn.
    VantoAIProvider m_shownProvider = VantoAIProvider::ollamaLocal;
    // All of these become null when their widgets are destroyed. The key field, the save button
    // and the feedback holder belong to the key block and exist only along with it, hence the
    // checks before each use.
    QPointer<QWidget> m_tiles;
    QPointer<QWidget> m_providerBlock;
    QPointer<QLineEdit> m_keyField;
    QPointer<QAbstractButton> m_save;
    QPointer<QWidget> m_feedback;
};

} // namespace

namespace VantoAISettingsSections {

// Hands out the section as a plain QWidget without a parent, so callers need not know its class
// but have to give it a place.
QWidget *ownKeyAndProviderDisclosure(VantoAIUnifiedSettingsCard &card) { return new OwnKeySection(card); }

} // namespace VantoAISettingsSections
