// The card's third section: every model, searchable and filtered by category.
#include "VantoKit/AISettingsUI/VantoAISettingsSections.h"

#include "VantoKit/AISettings/VantoAIModelSelection.h"
#include "VantoKit/AISettingsUI/VantoAISettingsViewParts.h"
#include "VantoKit/AISettingsUI/VantoAIUnifiedSettingsCard.h"
#include "VantoKit/Chrome/VantoFlowLayout.h"
#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Chrome/VantoGlassSurface.h"
#include "VantoKit/Chrome/VantoLazyCardList.h"
#include "VantoKit/Credits/VantoCreditsUIFormatter.h"
#include "VantoKit/CreditsUI/VantoCreditsViewParts.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using VantoCreditsViewParts::holder;
using VantoCreditsViewParts::refill;

namespace {

// Price label for a row, decided by a chain of tests where the first match wins. Local rows and
// the managed router are answered before any price is read. After that the input price per million
// alone picks the class: 1.25 still gives "Economical", 4 still gives "Standard", 4.01 gives
// "Premium".
QString priceClass(const VantoUnifiedModelRowItem &row, VantoLanguage language)
{
    const auto text = [language](const QString &en, const QString &tr) { return vantoText(en, tr, language); };
    if (row.isLocal)
        return text(u"Free · Local"_s, u"Ücretsiz · Yerel"_s);
    if (row.isManagedAutoRouter)
        return text(u"Smart · Economical"_s, u"Akıllı · Ekonomik"_s);
    // Rows without a price list stop here, so the code below may dereference pricing.
    if (!row.pricing)
        return text(u"Credits / API"_s, u"Kredi / Anahtar"_s);
    const std::optional<double> input = row.pricing->inputPer1M;
    const std::optional<double> output = row.pricing->outputPer1M;
    // A missing price counts as 0, so a row is "Free" only if neither side costs anything. Input 0
    // with output 2 goes on to the next test and reads "Very Economical".
    if (input.value_or(0) == 0 && output.value_or(0) == 0)
        return text(u"Free"_s, u"Ücretsiz"_s);
    // The test for a missing input must come first: it guards this dereference and the two
    // comparisons below.
    if (!input || *input <= 0.35)
        return text(u"Very Economical"_s, u"Çok Ekonomik"_s);
    if (*input <= 1.25)
        return text(u"Economical"_s, u"Ekonomik"_s);
    if (*input <= 4)
        return text(u"Standard"_s, u"Standart"_s);
    return text(u"Premium"_s, u"Üst Düzey"_s);
}

// Colour of the RAM chip. The switch has no default, so a compiler can warn when a new fit value
// is not handled; cloud leaves the switch and takes the neutral colour.
QColor ramFitColor(VantoAIRamFit fit)
{
    switch (fit) {
    case VantoAIRamFit::comfortable:
        return VantoGlassTokens::success();
    case VantoAIRamFit::tight:
        return VantoGlassTokens::warning();
    case VantoAIRamFit::exceeds:
        return VantoGlassTokens::danger();
    case VantoAIRamFit::cloud:
        break;
    }
    return VantoGlassTokens::textSecondary();
}

// The section keeps no filter or open state of its own. Its widgets write to the card's UI state,
// and the signals of that state bring the change back to the refresh methods. Each refresh does
// nothing while its part of the content does not exist, so signals may arrive before the content
// is built.
class ModelBrowserSection : public VantoAISettingsViewParts::DisclosureCard {
public:
    // The base gets an empty title and no builder, as both need members of this class. The builder
    // is set before the setExpanded() at the end, so a section that starts open already knows how
    // to make its content.
    explicit ModelBrowserSection(VantoAIUnifiedSettingsCard &card)
        : VantoAISettingsViewParts::DisclosureCard(QString(), false, {})
        , m_card(card)
    {
        setObjectName(u"modelBrowserSection"_s);
        VantoAIUnifiedSettingsUIState &state = card.uiState();
        setBuilder([this] { return buildContent(); });
        // A click only flips the flag. The section opens or closes through showAllModelsChanged,
        // so it also follows when other code sets the flag.
        connect(this, &VantoAISettingsViewParts::DisclosureCard::toggleRequested, this, [&state] { state.setShowAllModels(!state.showAllModels()); });
        connect(&state, &VantoAIUnifiedSettingsUIState::showAllModelsChanged, this, [this](bool show) { setExpanded(show); });
        // The revision must go up before refreshList() runs, because it is part of every row key;
        // new keys are what get the cards made again from the new rows.
        connect(&card, &VantoAIUnifiedSettingsCard::rowsChanged, this, [this] {
            ++m_rowsRevision;
            refreshTitle();
            refreshList();
        });
        // A changed config can move the selection, which alters the keys of the affected rows. The
        // scroll position is left alone.
        connect(&state, &VantoAIUnifiedSettingsUIState::configChanged, this, [this] { refreshList(); });
        // The chips are made again because the selected look is fixed when a chip is created.
        connect(&state, &VantoAIUnifiedSettingsUIState::selectedCategoryChanged, this, [this] {
            refreshChips();
            showFilteredList();
        });
        // While the user types, the field already holds the query and is not touched: setText()
        // would throw the cursor to the end. It is only needed when the query changed elsewhere,
        // as with the clear button.
        connect(&state, &VantoAIUnifiedSettingsUIState::searchQueryChanged, this, [this](const QString &query) {
            if (m_search && m_search->text() != query)
                m_search->setText(query);
            if (m_clear)
                m_clear->setVisible(!query.isEmpty());
            showFilteredList();
        });
        refreshTitle();
        setExpanded(state.showAllModels());
    }

private:
    QString t(const QString &en, const QString &tr) const { return m_card.t(en, tr); }

    void refreshTitle()
    {
        // Counts all rows of the card, not just those that pass the filter.
        const QString count = QString::number(m_card.rows().size());
        setTitle(t(u"Browse & search all models ("_s + count + u" models)"_s,
                   u"Tüm modelleri gör ve ara ("_s + count + u" model)"_s));
    }

    // Makes the content for the disclosure. The two holders must exist before the refresh calls,
    // which return at once when theirs is null. Later refreshes swap what is inside the holders
    // and leave the search field in place, so it keeps its focus.
    QWidget *buildContent()
    {
        auto *content = new QWidget;
        auto *column = VantoBoxLayout::column(content, 10);
        column->addWidget(searchRow(content));
        m_chips = holder(content);
        m_list = holder(content);
        column->addWidget(m_chips);
        column->addWidget(m_list);
        refreshChips();
        refreshList();
        return content;
    }

    // The search field with its clear button. Both are set up from the UI state, so a query
    // entered earlier is still there when the content is built again.
    QWidget *searchRow(QWidget *parent)
    {
        auto *row = new VantoGlassSurface(9, VantoGlassTokens::surface2(), VantoGlassTokens::borderSubtle(), parent);
        auto *layout = VantoBoxLayout::row(row, 6, {10, 7, 10, 7});
        layout->addWidget(new VantoSymbolView(u"magnifyingglass"_s, 12, VantoGlassTokens::textMuted(), row));
        m_search = new QLineEdit(row);
        m_search->setObjectName(u"search"_s);
        m_search->setFrame(false);
        m_search->setFont(vantoSystemFont(12));
        QPalette palette = m_search->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, VantoGlassTokens::textPrimary());
        palette.setColor(QPalette::PlaceholderText, VantoGlassTokens::textMuted());
        m_search->setPalette(palette);
        m_search->setPlaceholderText(t(u"Search models (ChatGPT, Claude, Gemini, free…)"_s,
                                       u"Model ara (ChatGPT, Claude, Gemini, ücretsiz…)"_s));
        m_search->setText(m_card.uiState().searchQuery());
        // textEdited fires for the user's edits but not for setText(), so writing the query back
        // into the field does not loop.
        connect(m_search, &QLineEdit::textEdited, &m_card.uiState(), &VantoAIUnifiedSettingsUIState::setSearchQuery);
        layout->addWidget(m_search, 1);
        m_clear = new QToolButton(row);
        m_clear->setObjectName(u"clearSearch"_s);
        m_clear->setAutoRaise(true);
        m_clear->setIcon(VantoSymbolImage::icon(u"xmark.circle.fill"_s, VantoGlassTokens::textMuted()));
        m_clear->setIconSize(QSize(12, 12));
        m_clear->setStyleSheet(u"QToolButton { border: none; background: transparent; padding: 0; }"_s);
        m_clear->setVisible(!m_card.uiState().searchQuery().isEmpty());
        // Only the state is emptied here; searchQueryChanged then clears the field, hides this
        // button and refreshes the list.
        connect(m_clear, &QAbstractButton::clicked, this, [this] { m_card.uiState().setSearchQuery(QString()); });
        layout->addWidget(m_clear);
        return row;
    }

    // Makes the whole row of chips again from the selected category and puts it in the holder in
    // place of the old one.
    void refreshChips()
    {
        if (!m_chips)
            return;
        auto *chips = new QWidget;
        auto *flow = new VantoFlowLayout(6, 6, chips);
        const VantoAIModelFilterCategory selected = m_card.uiState().selectedCategory();
        const QColor accent = m_card.accentColor();
        for (const VantoAIModelFilterCategory category : VantoAIModelFilterCategories::allCases()) {
            const bool isSelected = category == selected;
            auto *button = new VantoAISettingsViewParts::PanelButton(VantoGlassShape::capsule, isSelected ? accent : VantoGlassTokens::surface2(),
                                           isSelected ? QColor() : VantoGlassTokens::borderSubtle(), chips);
            button->setObjectName(u"chip-"_s + VantoAIModelFilterCategories::rawValue(category));
            auto *layout = VantoBoxLayout::row(button, 0, {10, 4, 10, 5});
            // On the accent fill the text is black at 90% opacity: 0.9 * 255 = 229.5, rounded to
            // an alpha of 230.
            layout->addWidget(vantoPlainLabel(new QLabel(button),
                                              VantoAIModelFilterCategories::title(category, m_card.language()),
                                              vantoSystemFont(11, isSelected ? QFont::DemiBold : QFont::Medium),
                                              isSelected ? QColor(0, 0, 0, qRound(0.9 * 255)) : VantoGlassTokens::textPrimary()));
            connect(button, &QAbstractButton::clicked, this, [this, category] { m_card.uiState().setSelectedCategory(category); });
            flow->addWidget(button);
        }
        refill(m_chips, chips);
    }

    // Other rows start at the top; a new selection or catalogue keeps the place in the list.
    void showFilteredList()
    {
        // There is no scroll area before the first match has been listed, or after the list was
        // destroyed.
        if (m_scroll)
            m_scroll->verticalScrollBar()->setValue(0);
        refreshList();
    }

    // Filters the card's rows into m_shown and builds one key for each, in the same order. Index i
    // must mean the same row in both lists, since modelRow() is given the row found at that index
    // in m_shown.
    void refreshList()
    {
        if (!m_list)
            return;
        const VantoAIUnifiedSettingsUIState &state = m_card.uiState();
        m_shown.clear();
        QList<QString> keys;
        for (const VantoUnifiedModelRowItem &row : m_card.rows()) {
            if (row.matches(state.selectedCategory(), state.searchQuery())) {
                m_shown.append(row);
                keys.append(rowKey(row));
            }
        }
        // With no match a text takes the list's place, and the method ends before it touches
        // m_rows or m_scroll.
        if (m_shown.isEmpty()) {
            QLabel *empty = vantoPlainLabel(new QLabel, t(u"No models match this filter."_s, u"Bu filtreyle eşleşen model bulunamadı."_s),
                                            vantoSystemFont(11.5), VantoGlassTokens::textMuted());
            empty->setObjectName(u"emptyList"_s);
            empty->setContentsMargins(0, 12, 0, 12);
            refill(m_list, empty);
            return;
        }
        // A list retired with the content or by the empty text starts again from the top.
        if (!m_scroll || m_scroll->parent() != m_list)
            refill(m_list, modelList());
        // m_shown is complete by now, as it has to be: the lazy list fetches rows from it by
        // index. m_rows was set by modelList().
        m_rows->setKeys(keys);
        // Measured after setKeys(), because the height is summed from the cards made. The result
        // stays between 160 and 260: 100 becomes 160, 200 stays, 900 becomes 260 and the rest
        // scrolls.
        m_scroll->setFixedHeight(qBound(160, naturalHeight(), 260));
    }

    // Rows are made as the list scrolls towards them: a catalogue of hundreds costs only what
    // shows.
    static constexpr qsizetype rowsPerBatch = 24;
    // Used both by the lazy list and by naturalHeight(), so the computed height matches the gaps
    // drawn.
    static constexpr int rowSpacing = 6;
    // Stands above and below the rows; naturalHeight() therefore adds it twice.
    static constexpr int listMargin = 2;

    // Makes the scroll area with the lazy list inside and sets m_rows and m_scroll, which
    // refreshList() uses right afterwards.
    QScrollArea *modelList()
    {
        auto *scroll = new QScrollArea;
        scroll->setObjectName(u"modelList"_s);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A bar that is always there keeps the viewport width constant, so summaries do not wrap
        // differently when the number of rows changes.
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->viewport()->setAutoFillBackground(false);
        auto *content = new QWidget;
        auto *column = VantoBoxLayout::column(content, 0, {0, listMargin, 0, listMargin});
        // The callback reads m_shown when a card is wanted, not now, so the same list can serve
        // one filter result after another.
        m_rows = new VantoLazyCardList(
            *scroll, rowSpacing, [this](qsizetype row) { return modelRow(m_shown.at(row)); }, content);
        m_rows->setBatchSize(rowsPerBatch);
        column->addWidget(m_rows);
        // Takes up spare height, so a few short cards stay at the top of the 160 minimum.
        column->addStretch();
        scroll->setWidget(content);
        // The card shows through: setWidget() makes the content opaque.
        content->setAutoFillBackground(false);
        m_scroll = scroll;
        return scroll;
    }

    // What a row shows: the row and whether it is the one selected. New rows from the
    // catalogue make every card again.
    QString rowKey(const VantoUnifiedModelRowItem &row) const
    {
        const bool selected = VantoAIModelSelection::isRowSelected(row, m_card.config());
        // With revision 3 and id "abc" the key is "3*abc" when selected and "3 abc" when not.
        // Moving the selection changes just the keys of the rows that gain or lose it.
        return QString::number(m_rowsRevision) + (selected ? u"*"_s : u" "_s) + row.id;
    }

    // The rows made, each as tall as it asks to be.
    int naturalHeight() const
    {
        const QList<QWidget *> cards = m_rows->cards();
        // Three cards of 50 give 4 + 12 + 150 = 166. With no card made the sum is -2, which the
        // lower bound in refreshList() turns into 160.
        int height = 2 * listMargin + rowSpacing * int(cards.size() - 1);
        for (const QWidget *card : cards)
            height += card->sizeHint().height();
        return height;
    }

    // Builds one card. Its look is fixed at this point: no method updates a card later, so
    // whatever may change its look has to change its key in rowKey().
    QWidget *modelRow(const VantoUnifiedModelRowItem &row)
    {
        const VantoLanguage language = m_card.language();
        // The same test as in rowKey(), so that the key and the highlight agree.
        const bool selected = VantoAIModelSelection::isRowSelected(row, m_card.config());
        const QColor accent = m_card.accentColor();
        auto *button = new VantoAISettingsViewParts::PanelButton(9, selected ? VantoGlassTokens::surface3() : VantoGlassTokens::surface1(),
                                       selected ? withOpacity(accent, 0.8) : VantoGlassTokens::borderSubtle());
        button->setObjectName(u"model:"_s + row.id);
        auto *column = VantoBoxLayout::column(button, 5, {10, 8, 10, 8});

        auto *header = VantoBoxLayout::row(nullptr, 6);
        QLabel *name = vantoPlainLabel(new QLabel(button), row.displayName, vantoSystemFont(12, QFont::DemiBold),
                                       VantoGlassTokens::textPrimary());
        name->setObjectName(u"name"_s);
        header->addWidget(name);
        if (row.isManagedAutoRouter)
            header->addWidget(VantoAISettingsViewParts::chip(t(u"Recommended"_s, u"Önerilen"_s), accent, button));
        if (row.isInstalledLocally)
            header->addWidget(VantoAISettingsViewParts::chip(t(u"Ready Locally"_s, u"Yerelde Hazır"_s), VantoGlassTokens::success(), button));
        // The stretch pushes the vendor and the check mark to the right edge; the fixed 4 keeps a
        // gap when the stretch shrinks to nothing.
        header->addStretch();
        header->addSpacing(4);
        QLabel *vendor = vantoPlainLabel(new QLabel(button), row.vendor, vantoSystemFont(10.5, QFont::Medium),
                                         VantoGlassTokens::textMuted());
        vendor->setObjectName(u"vendor"_s);
        header->addWidget(vendor);
        if (selected) {
            auto *check = new VantoSymbolView(u"checkmark.circle.fill"_s, 13, accent, button);
            check->setObjectName(u"checkMark"_s);
            header->addWidget(check);
        }
        column->addLayout(header);

        if (!row.summaryText.isEmpty()) {
            QLabel *summary = vantoPlainLabel(new QLabel(button), row.summaryText, vantoSystemFont(11), VantoGlassTokens::textSecondary());
            summary->setObjectName(u"summary"_s);
            summary->setWordWrap(true);
            // Cuts a long summary after two lines: with a line spacing of 14 the label is at most
            // 28 high.
            summary->setMaximumHeight(2 * summary->fontMetrics().lineSpacing());
            column->addWidget(summary);
        }

        auto *chips = new QWidget(button);
        auto *flow = new VantoFlowLayout(5, 4, chips);
        QLabel *price = VantoAISettingsViewParts::chip(priceClass(row, language), row.isLocal ? VantoGlassTokens::success() : VantoGlassTokens::textSecondary());
        price->setObjectName(u"priceChip"_s);
        flow->addWidget(price);
        // The memory needed comes first, rounded to whole gigabytes, so 7.6 reads "8+ GB RAM". The
        // size on disk is shown only when no such figure is known. Both use the same object name,
        // as a card has at most one of them.
        if (row.minRamGb && *row.minRamGb > 0) {
            QLabel *ram = VantoAISettingsViewParts::chip(QString::number(qint64(std::round(*row.minRamGb))) + u"+ GB RAM"_s, ramFitColor(row.ramFit));
            ram->setObjectName(u"ramChip"_s);
            flow->addWidget(ram);
        } else if (row.localSizeBytes && *row.localSizeBytes >= 1) {
            QLabel *size = VantoAISettingsViewParts::chip(VantoCreditsUIFormatter::formatBytes(*row.localSizeBytes), VantoGlassTokens::success());
            size->setObjectName(u"ramChip"_s);
            flow->addWidget(size);
        }
        // Stays null when the model has neither ability, and then no chip is added. A model with
        // both gets one joint chip instead of two.
        QLabel *abilities = nullptr;
        if (row.supportsVision && row.supportsReasoning)
            abilities = VantoAISettingsViewParts::chip(t(u"Vision & Deep Thinking"_s, u"Görsel & Derin Düşünme"_s), accent);
        else if (row.supportsVision)
            abilities = VantoAISettingsViewParts::chip(t(u"Vision"_s, u"Görsel"_s), VantoGlassTokens::textSecondary());
        else if (row.supportsReasoning)
            abilities = VantoAISettingsViewParts::chip(t(u"Deep Thinking"_s, u"Derin Düşünme"_s), accent);
        if (abilities) {
            abilities->setObjectName(u"abilitiesChip"_s);
            flow->addWidget(abilities);
        }
        column->addWidget(chips);
        // The row is captured by value: the parameter refers into m_shown, which refreshList()
        // clears, while the card can be clicked much later.
        connect(button, &QAbstractButton::clicked, this, [this, row] { m_card.applyModelSelection(row); });
        return button;
    }

    // Held by reference, so the card must outlive this section.
    VantoAIUnifiedSettingsCard &m_card;
    // These pointers turn null when their widgets are destroyed, for instance as the content is
    // rebuilt. The refresh methods rely on that instead of keeping track of lifetimes.
    QPointer<QLineEdit> m_search;
    QPointer<QToolButton> m_clear;
    QPointer<QWidget> m_chips;
    QPointer<QWidget> m_list;
    QPointer<QScrollArea> m_scroll;
    QPointer<VantoLazyCardList> m_rows;
    // The rows that pass the current filter, in the card's order; the lazy list's indexes refer to
    // this list.
    QList<VantoUnifiedModelRowItem> m_shown;
    // Goes up with each rowsChanged, so rows with unchanged ids still get new keys.
    int m_rowsRevision = 0;
};

} // namespace

namespace VantoAISettingsSections {

// The section is returned without a parent; putting it in a layout or giving it one is up to the
// caller.
QWidget *allModelsDisclosure(VantoAIUnifiedSettingsCard &card) { return new ModelBrowserSection(card); }

} // namespace VantoAISettingsSections
