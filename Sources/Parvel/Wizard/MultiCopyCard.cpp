/*
 * Builds the card where the number of copies is chosen and each copy gets a label, a preview and a
 * data folder. The constructor makes a tile for each possible copy once; afterwards tiles are only
 * shown, hidden or refilled. Clicks and typing write to the shared CreateWizardUIState, whose
 * change signals lead back to sync(), which brings the count buttons and the visible tiles in line
 * with it. A folder click leaves the card through the callback, and the folder shown is read back
 * from the state.
 */
#include "Parvel/Wizard/MultiCopyCard.h"

#include "Parvel/ViewModel/Wizard/CreateWizardUIState.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "Parvel/Wizard/WizardPages.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Chrome/VantoGlassSurface.h"
#include "VantoKit/Chrome/VantoRoundedImage.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QCheckBox>
#include <QDir>
#include <QFontMetricsF>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

} // namespace

// The state is held by reference and must outlive the card. Titles are chosen for the language
// given here, so another language needs a new card.
MultiCopyCard::MultiCopyCard(CreateWizardUIState &state, VantoLanguage language, const QColor &accent, ChooseFolder chooseFolder,
                             QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_language(language)
    , m_accent(accent)
    , m_chooseFolder(std::move(chooseFolder))
{
    setObjectName(u"multiCopyCard"_s);
    const VantoLanguage l = language;
    QVBoxLayout *layout = StudioWidgets::column(this, 10);

    QHBoxLayout *titleRow = StudioWidgets::row(nullptr, 10);
    QWidget *heading = StudioWidgets::heading(
        u"copiesHeading"_s, u"square.stack.3d.up.fill"_s,
        vantoText(u"How Many Copies Side-by-Side? (Per-Copy Label & Data Folder)"_s,
                  u"Yan Yana Kaç Kopya? (Kopya Başına Etiket & Veri Klasörü)"_s, l),
        vantoSystemFont(12.5, QFont::Bold), accent);
    titleRow->addWidget(heading, 1);
    QHBoxLayout *counts = StudioWidgets::row(nullptr, 5);
    for (int n = 1; n <= 5; ++n) {
        auto *button = new VantoGlassButtonStyle(u"×"_s + QString::number(n));
        button->setObjectName(u"countButton"_s + QString::number(n));
        button->setFont(vantoMonospaced(vantoSystemFont(11.5, QFont::Bold)));
        connect(button, &QAbstractButton::clicked, &m_state, [this, n] { m_state.setInstanceCount(n); });
        counts->addWidget(button);
        m_countButtons.append(button);
    }
    auto *stepper = new StudioWidgets::Stepper(u"countStepper"_s);
    connect(stepper, &StudioWidgets::Stepper::stepped, &m_state, [this](int direction) {
        // Clamped at both ends: at 1 a step of -1 gives 1 again, and at maximumCopies a step of +1
        // gives maximumCopies again.
        m_state.setInstanceCount(qBound(1, m_state.instanceCount() + direction, CreateWizardUIState::maximumCopies));
    });
    counts->addWidget(stepper);
    titleRow->addLayout(counts);
    layout->addLayout(titleRow);

    auto *strip = new QScrollArea;
    strip->setObjectName(u"copyTileStrip"_s);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    strip->viewport()->setAutoFillBackground(false);
    auto *tiles = new QWidget;
    QHBoxLayout *tileRow = StudioWidgets::row(tiles, 10);
    // Sized before the loop because buildTile() writes through a reference to m_tiles[index].
    m_tiles.resize(CreateWizardUIState::maximumCopies);
    for (int index = 0; index < CreateWizardUIState::maximumCopies; ++index)
        tileRow->addWidget(buildTile(index));
    tileRow->addStretch(1);
    strip->setWidget(tiles);
    tiles->setAutoFillBackground(false);
    // With both scroll bars off the strip must be as tall as a tile. The first tile stands for the
    // rest, which are built alike, and must exist before its height is asked for.
    strip->setFixedHeight(m_tiles[0].box->sizeHint().height());
    layout->addWidget(strip);

    layout->addWidget(StudioWidgets::divider(Qt::Horizontal));
    // The toggle's label is the Dock symbol, then its text.
    QCheckBox *dock = StudioWidgets::toggle(u"addToDockToggle"_s, vantoSystemFont(12, QFont::DemiBold), VantoGlassTokens::textPrimary());
    dock->setText(vantoText(u"Add clones to the Dock automatically"_s, u"Klonu otomatik olarak Dock'a ekle"_s, l));
    dock->setIcon(VantoSymbolImage::icon(u"dock.rectangle"_s, accent));
    dock->setIconSize(QSize(14, 14));
    layout->addWidget(dock);
    connect(dock, &QCheckBox::toggled, &m_state, &CreateWizardUIState::setAddToDock);
    connect(&m_state, &CreateWizardUIState::addToDockChanged, dock, [this, dock] { dock->setChecked(m_state.addToDock()); });
    dock->setChecked(m_state.addToDock());
    // An empty reason means the Dock can be used. Any other text disables the box and becomes its
    // tooltip, while the check mark stays as it was.
    const auto showDockReason = [this, dock] {
        dock->setEnabled(m_state.dockUnavailableReason().isEmpty());
        dock->setToolTip(m_state.dockUnavailableReason());
    };
    connect(&m_state, &CreateWizardUIState::dockUnavailableReasonChanged, dock, showDockReason);
    showDockReason();

    // Whatever syncTile() reads has to be announced by one of these signals, or a tile would go on
    // showing old data.
    for (auto signal : {&CreateWizardUIState::instanceCountChanged, &CreateWizardUIState::customLabelsChanged,
                        &CreateWizardUIState::customDataFoldersChanged, &CreateWizardUIState::iconStyleChanged,
                        &CreateWizardUIState::kindChanged, &CreateWizardUIState::selectedAppChanged,
                        &CreateWizardUIState::webURLChanged, &CreateWizardUIState::customBaseNameChanged})
        connect(&m_state, signal, this, &MultiCopyCard::sync);
    sync();
}

QWidget *MultiCopyCard::buildTile(int index)
{
    Tile &tile = m_tiles[index];
    tile.box = new VantoGlassSurface(11, withOpacity(Qt::black, 0.20));
    tile.box->setObjectName(u"copyTile"_s + QString::number(index));
    QVBoxLayout *column = StudioWidgets::column(tile.box, 6, {8, 8, 8, 8});
    // The copy's preview on a shadow, cut to rounded corners.
    tile.preview = new VantoRoundedImageView(QSize(52, 52), 12);
    tile.preview->setObjectName(u"copyPreview"_s + QString::number(index));
    auto *shadow = new QGraphicsDropShadowEffect(tile.preview);
    shadow->setColor(withOpacity(Qt::black, 0.35));
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 2);
    tile.preview->setGraphicsEffect(shadow);
    column->addWidget(tile.preview, 0, Qt::AlignHCenter);
    tile.label = StudioWidgets::glassField(u"copyLabel"_s + QString::number(index), vantoText(u"Label"_s, u"Etiket"_s, m_language), 6, 6, 4);
    tile.label->setFixedWidth(112);
    tile.label->setAlignment(Qt::AlignCenter);
    connect(tile.label, &QLineEdit::textEdited, this, [this, index](const QString &text) { editLabel(index, text); });
    column->addWidget(tile.label, 0, Qt::AlignHCenter);
    tile.folder = new VantoGlassButtonStyle(QString());
    tile.folder->setObjectName(u"copyFolder"_s + QString::number(index));
    tile.folder->setFont(vantoSystemFont(10, QFont::Medium));
    tile.folder->setFixedWidth(112);
    connect(tile.folder, &QAbstractButton::clicked, this, [this, index] {
        if (m_chooseFolder)
            m_chooseFolder(index, m_state.effectiveBaseName() + u" — "_s + m_state.customLabels().value(index));
    });
    column->addWidget(tile.folder, 0, Qt::AlignHCenter);
    return tile.box;
}

// Forgetting what each image was composed from forces a new one; otherwise syncTile() would find
// equal inputs and keep the old composer's picture. Hidden tiles are composed when the count next
// reaches them.
void MultiCopyCard::setComposer(IconComposer composer)
{
    m_composer = std::move(composer);
    for (Tile &tile : m_tiles)
        tile.composedFrom.reset();
    sync();
}

QString MultiCopyCard::shownLabel(int index) const
{
    return m_state.instanceCount() == 1 ? m_state.iconStyle().badgeText : m_state.customLabels().value(index);
}

void MultiCopyCard::editLabel(int index, const QString &text)
{
    QStringList labels = m_state.customLabels();
    // Indexing with [] needs the list to reach `index` already, unlike value() in shownLabel(),
    // which gives an empty string past the end.
    labels[index] = text;
    // Copy 1's label is the badge text, whatever the count.
    if (index == 0) {
        IconStyleConfig style = m_state.iconStyle();
        style.badgeText = text;
        m_state.setIconStyle(style);
    }
    m_state.setCustomLabels(labels);
}

// With a count of 7 no count button is active, as they end at 5, and tiles 0 to 6 are shown.
// Hidden tiles are skipped and catch up when a larger count runs this again.
void MultiCopyCard::sync()
{
    const int count = m_state.instanceCount();
    for (int n = 1; n <= int(m_countButtons.size()); ++n)
        m_countButtons[n - 1]->setActive(count == n);
    for (int index = 0; index < int(m_tiles.size()); ++index) {
        m_tiles[index].box->setVisible(index < count);
        if (index < count)
            syncTile(index);
    }
}

void MultiCopyCard::syncTile(int index)
{
    Tile &tile = m_tiles[index];
    const QString shown = shownLabel(index);
    StudioWidgets::showText(tile.label, shown);

    const std::optional<QString> &folder = m_state.customDataFolders().value(index);
    VantoGlassButtonStyle *folderButton = tile.folder;
    folderButton->setActive(folder.has_value());
    folderButton->setSymbol(folder ? u"folder.fill.badge.plus"_s : u"folder"_s);
    folderButton->setSymbolColor(folder ? VantoGlassTokens::success() : m_accent);
    const QString prompt = vantoText(u"Pick Folder…"_s, u"Klasör Seç…"_s, m_language);
    // cleanPath() drops a trailing slash, which would leave fileName() empty: "/data/Work/" gives
    // "Work".
    const QString title = folder ? QFileInfo(QDir::cleanPath(*folder)).fileName() : prompt;
    // The button's insets, symbol and gap beside its title.
    constexpr qreal chrome = 2 * 11 + 12 + 5;
    const QFontMetricsF metrics(folderButton->font());
    // The prompt is never cut: a longer language widens the tile's button to hold it. A folder's
    // name takes one line, cut in the middle.
    const int width = std::max(112, int(std::ceil(metrics.horizontalAdvance(prompt) + chrome)) + 1);
    folderButton->setFixedWidth(width);
    folderButton->setTitle(metrics.elidedText(title, Qt::ElideMiddle, width - chrome));
    // Keeps the whole name on the button, since the title set above may be cut.
    folderButton->setProperty("folderName", title);

    ClonePreviewInputs inputs = WizardPages::previewInputs(m_state);
    inputs.displayName += u" — "_s + shown;
    inputs.iconStyle.badgeText = shown;
    const QStringList &palette = IconStyleConfig::presetPaletteHexes();
    // The colour follows the copy's position and starts over after the last one: in a palette of
    // 6, index 7 would take entry 1. The palette must not be empty.
    inputs.iconStyle.badgeColorHex = palette[index % palette.size()];
    // An empty composedFrom equals no inputs, so a new or reset tile is composed here. For a
    // composed tile this stops the work when a signal changed nothing the picture depends on, such
    // as a folder choice.
    if (tile.composedFrom == inputs)
        return;
    tile.composedFrom = inputs;
    tile.image = composeClonePreview(m_composer, inputs, inputs.iconStyle, DockEffectSettings::defaultSettings(), 0, 128);
    tile.preview->setImage(tile.image);
}
