// The card's second section: four tiles that each bind one model tier to a row of the list.
#include "VantoKit/AISettingsUI/VantoAISettingsSections.h"

#include "VantoKit/AISettings/VantoAIModelSelection.h"
#include "VantoKit/AISettingsUI/VantoAISettingsViewParts.h"
#include "VantoKit/AISettingsUI/VantoAIUnifiedSettingsCard.h"
#include "VantoKit/CreditsUI/VantoCreditsViewParts.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"
#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Strings arrive here already in the card's language. `name` is not shown: it becomes the tile
// button's object name.
struct TierLook {
    QString title;
    QString badge;
    QColor badgeTint;
    QString description;
    QString name;
};

// Nothing in a tile is updated in place: refresh() builds header and grid anew and swaps them in,
// so texts, selection and accent are read again from the card each time.
class QuickPicksSection : public VantoGlassCard {
public:
    explicit QuickPicksSection(VantoAIUnifiedSettingsCard &card)
        : VantoGlassCard(16, 14, VantoCreditsViewParts::holder(nullptr))
        , m_card(card)
    {
        setObjectName(u"quickPicksSection"_s);
        // The tiles depend on the rows and on the configuration, so a change in either rebuilds
        // them. The direct call below does the first fill, because the card emits rowsChanged
        // before it creates its sections.
        connect(&card, &VantoAIUnifiedSettingsCard::rowsChanged, this, [this] { refresh(); });
        connect(&card.uiState(), &VantoAIUnifiedSettingsUIState::configChanged, this, [this] { refresh(); });
        refresh();
    }

private:
    // Texts are resolved once, while a part is built. A language change reaches them because the
    // card then rebuilds its rows and all its sections.
    QString t(const QString &en, const QString &tr) const { return m_card.t(en, tr); }

    TierLook look(VantoAIQuickPickTier tier, const VantoUnifiedModelRowItem &row) const
    {
        // Three tiers have fixed texts. Local leaves the switch instead of returning, since its
        // badge and description also depend on the row.
        switch (tier) {
        case VantoAIQuickPickTier::automatic:
            return {t(u"Auto"_s, u"Otomatik"_s), t(u"Recommended"_s, u"Önerilen"_s), VantoGlassTokens::success(),
                    t(u"Picks fast models for simple tasks and strong models for complex ones."_s,
                      u"Basit işlerde hızlı, zor işlerde güçlü modeli sizin yerinize kendi seçer."_s),
                    u"autoTile"_s};
        case VantoAIQuickPickTier::fast:
            return {t(u"Fast & Economical"_s, u"Hızlı & Ekonomik"_s), t(u"Everyday"_s, u"Günlük"_s),
                    VantoGlassTokens::accentCyan(),
                    t(u"Great for summaries, quick answers, and everyday tasks."_s,
                      u"Özetleme, hızlı yanıtlar ve günlük kullanım için ideal."_s),
                    u"fastTile"_s};
        case VantoAIQuickPickTier::capable:
            return {t(u"Most Capable"_s, u"En Güçlü"_s), t(u"Detailed"_s, u"Detaylı"_s), m_card.accentColor(),
                    t(u"Best for deep analysis, coding, and complex multi-step work."_s,
                      u"Detaylı analiz, kodlama ve karmaşık görevler için."_s),
                    u"capableTile"_s};
        case VantoAIQuickPickTier::local:
            break;
        }
        // An installed row reads "Ready Locally" with the zero-credits text; otherwise the badge
        // is "Offline" and the text names Ollama as the condition. The tint is the same in both
        // cases.
        const bool installed = row.isInstalledLocally;
        return {t(u"Free (Local)"_s, u"Ücretsiz (Yerel)"_s),
                installed ? t(u"Ready Locally"_s, u"Yerelde Hazır"_s) : t(u"Offline"_s, u"Çevrimdışı"_s),
                VantoGlassTokens::success(),
                installed ? t(u"Runs right on your computer with zero credits."_s,
                              u"Kredi harcamadan doğrudan bilgisayarınızda çalışır."_s)
                          : t(u"Runs free on your computer when Ollama is open."_s,
                              u"Ollama kuruluysa kredi harcamadan bilgisayarınızda ücretsiz çalışır."_s),
                u"localTile"_s};
    }

    void refresh()
    {
        // The part has no parent while it is being filled; refill() at the end puts it into
        // content() in place of the previous one.
        auto *part = new QWidget;
        auto *column = VantoBoxLayout::column(part, 11);
        column->addLayout(header(part));

        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(8);
        // Equal stretch lets both columns grow alike, whatever the length of their texts.
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        // Counts tiles placed, not tiers visited, so a tier without a row leaves no hole. If only
        // fast is missing, automatic, capable and local get indexes 0, 1 and 2, which are the
        // cells (0,0), (0,1) and (1,0).
        int index = 0;
        for (const VantoAIQuickPickTier tier : {VantoAIQuickPickTier::automatic, VantoAIQuickPickTier::fast,
                                                VantoAIQuickPickTier::capable, VantoAIQuickPickTier::local}) {
            const std::optional<VantoUnifiedModelRowItem> row = VantoAIModelSelection::tierRow(m_card.rows(), tier);
            if (!row)
                continue;
            grid->addWidget(tile(look(tier, *row), *row, part), index / 2, index % 2);
            ++index;
        }
        column->addLayout(grid);
        VantoCreditsViewParts::refill(content(), part);
    }

    // Labels and pill are children of `part`, so they go away with it on the next refresh. The
    // returned row has no parent until refresh() adds it to the column.
    QHBoxLayout *header(QWidget *part) const
    {
        auto *row = VantoBoxLayout::row(nullptr, 8);
        auto *titles = VantoBoxLayout::column(nullptr, 2);
        titles->addWidget(vantoPlainLabel(new QLabel(part), t(u"2. Quick Model Selection"_s, u"2. Hızlı Model Seçimi"_s),
                                          vantoSystemFont(13.5, QFont::Bold), VantoGlassTokens::textPrimary()));
        QLabel *subtitle = vantoPlainLabel(
            new QLabel(part),
            t(u"Not sure which to pick? Auto selects the best model for each task."_s,
              u"Emin değilseniz Otomatik seçeneği sizin için en uygun modeli seçer."_s),
            vantoSystemFont(11.5), VantoGlassTokens::textSecondary());
        subtitle->setWordWrap(true);
        titles->addWidget(subtitle);
        // The titles take the spare width and the subtitle wraps within it, while the pill keeps
        // its own width at the top edge.
        row->addLayout(titles, 1);
        const QColor accent = m_card.accentColor();
        // The label is worked out from both rows and configuration, the same two inputs whose
        // changes trigger refresh(), so the pill and the marked tile are renewed together.
        auto *pill = new VantoCapsuleTag(t(u"Active"_s, u"Aktif"_s) + u": "_s +
                                             VantoAIModelSelection::activeLabel(m_card.rows(), m_card.config()),
                                         accent, VantoCapsuleTag::status, part);
        pill->setObjectName(u"activePill"_s);
        row->addWidget(pill, 0, Qt::AlignTop);
        return row;
    }

    QWidget *tile(const TierLook &look, const VantoUnifiedModelRowItem &row, QWidget *parent)
    {
        // Selection is derived from the configuration at build time and not stored. It decides the
        // fill, the border and the badge of this tile.
        const bool selected = VantoAIModelSelection::isRowSelected(row, m_card.config());
        const QColor accent = m_card.accentColor();
        auto *button = new VantoAISettingsViewParts::PanelButton(11, selected ? withOpacity(accent, 0.16) : VantoGlassTokens::surface1(),
                                       selected ? withOpacity(accent, 0.8) : VantoGlassTokens::borderSubtle(), parent);
        button->setObjectName(look.name);
        button->setMinimumHeight(84);
        // The button takes its size hints from this layout, so its margins and contents determine
        // how large the tile wants to be.
        auto *column = VantoBoxLayout::column(button, 5, {11, 11, 11, 11});
        auto *top = VantoBoxLayout::row(nullptr, 6);
        QLabel *title = vantoPlainLabel(new QLabel(button), look.title, vantoSystemFont(12.5, QFont::DemiBold),
                                        VantoGlassTokens::textPrimary());
        title->setObjectName(u"tileTitle"_s);
        top->addWidget(title);
        // The stretch can shrink to nothing in a narrow tile; the fixed 4 pixels after it still
        // part title and badge.
        top->addStretch();
        top->addSpacing(4);
        // On the selected tile the tier's own badge gives way to the check mark, in the success
        // colour whatever the tier's tint.
        const QColor badgeTint = selected ? VantoGlassTokens::success() : look.badgeTint;
        auto *badge = new VantoCapsuleTag(selected ? u"✓ "_s + t(u"Selected"_s, u"Seçili"_s) : look.badge, badgeTint,
                                          VantoCapsuleTag::badge, button);
        badge->setObjectName(u"badge"_s);
        top->addWidget(badge);
        column->addLayout(top);
        QLabel *description = vantoPlainLabel(new QLabel(button), look.description, vantoSystemFont(11),
                                              VantoGlassTokens::textSecondary());
        description->setWordWrap(true);
        // Caps the text at two lines of its own font: a line spacing of 14 pixels gives 28.
        // Further lines are cut, so a long translation can't stretch the tile.
        description->setMaximumHeight(2 * description->fontMetrics().lineSpacing());
        column->addWidget(description);
        // Pushes the model name to the bottom edge, so names line up across a grid row even when
        // one description is shorter.
        column->addStretch();
        QLabel *name = vantoPlainLabel(new QLabel(button), row.displayName, vantoSystemFont(10.5, QFont::Medium),
                                       VantoGlassTokens::textMuted());
        name->setObjectName(u"modelName"_s);
        // One line: a long name is cut by the tile, not widening it.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(name);
        // The row is captured by value: the reference passed in points to a local of refresh(),
        // which is gone long before a click. Applying it changes nothing here directly; the tiles
        // follow when configChanged arrives.
        connect(button, &QAbstractButton::clicked, this, [this, row] { m_card.applyModelSelection(row); });
        return button;
    }

    VantoAIUnifiedSettingsCard &m_card;
};

} // namespace

namespace VantoAISettingsSections {

// The section comes back without a parent, and the card's rebuild() gives it one. It keeps a
// reference to the card, so it must not outlive it.
QWidget *quickPicksCard(VantoAIUnifiedSettingsCard &card) { return new QuickPicksSection(card); }

} // namespace VantoAISettingsSections
