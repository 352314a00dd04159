/*
 * Edits one icon style held in m_style and shows it in rows of controls, with a live preview if
 * asked for. A user's change goes through edit(), which stores it, emits styleEdited() and calls
 * sync(); sync() then refreshes the controls, hides the rows that do not apply to the badge style
 * or filter, and requests a new preview. The picture returns separately, from the worker's signal
 * to showPreview(). The setters take values from outside and emit nothing, and applyLanguage()
 * handles only texts.
 */
#include "Parvel/Editors/IconAppearanceEditorView.h"

#include "Parvel/ViewModel/Editors/AppearanceReadouts.h"
#include "Parvel/ViewModel/Editors/LabelFontChoices.h"
#include "VantoKit/Chrome/VantoFlowLayout.h"
#include "VantoKit/Chrome/VantoGlassInputField.h"
#include "VantoKit/Chrome/VantoRoundedImage.h"
#include "VantoKit/Chrome/VantoStyledButton.h"
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Design/VantoHexColor.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/State/VantoAssign.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// In both tables the position is the row in the matching picker. Handlers turn a row into a style
// by index, and sync() goes back with indexOf(), so reordering a table reorders its menu and
// nothing else.
constexpr IconBadgeStyle badgeStyles[] = {IconBadgeStyle::outlinedLabel, IconBadgeStyle::cornerPill,
                                          IconBadgeStyle::bottomBanner,  IconBadgeStyle::topRightTag,
                                          IconBadgeStyle::ringOnly,      IconBadgeStyle::none};
constexpr IconColorFilter colorFilters[] = {IconColorFilter::original, IconColorFilter::hueShift,
                                            IconColorFilter::subtleTint, IconColorFilter::grayscale};
// Shared by all row captions, so that the controls beside them start at the same place.
constexpr int labelColumnWidth = 74;
// Three pixels for each of the preview's 64 points, which leaves detail for high-density screens.
constexpr int previewPixels = 192;

// Gives the position of a value, for example 1 for hueShift among the filters. A value that is not
// in the table gives N, one past the last row.
template <class T, size_t N>
int indexOf(const T (&cases)[N], T value)
{
    return int(std::find(std::begin(cases), std::end(cases), value) - std::begin(cases));
}

// A stepper moves by its step and stops at the ends of its range; a value that is no number
// starts again from the lower end.
double stepped(double value, int direction, double minimum, double maximum)
{
    // Adding to NaN gives NaN and clamp() would pass it on, so without this test the stepper could
    // never get back to a number.
    if (std::isnan(value))
        return minimum;
    // Within 8 to 40, stepping up from 39.5 gives 40. A stored 50 stepped down gives 49 and is
    // then brought to 40.
    return std::clamp(value + direction, minimum, maximum);
}

// One badge colour: a 17-point circle; the selected one has a white ring and glow.
class Swatch : public QAbstractButton {
public:
    Swatch(const QString &objectName, const QColor &color, QWidget *parent)
        : QAbstractButton(parent)
        , m_color(color)
    {
        setObjectName(objectName);
        // A click flips the check mark by itself. The edit that follows ends in sync(), which sets
        // the mark from the stored colour, so clicking the selected swatch again leaves it
        // selected.
        setCheckable(true);
        // The 17-point circle plus 3 points on each side, the room the glow needs.
        setFixedSize(23, 23);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(3, 3, 17, 17);
        if (isChecked()) {
            // The three discs lie on top of each other, so the light adds up towards the circle:
            // about 12% white in the outermost point, 22% in the next and 31% next to the circle.
            const QColor glow = withAlpha(Qt::white, 0.35 / 3);
            for (int ring = 3; ring > 0; --ring) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(glow);
                painter.drawEllipse(circle.adjusted(-ring, -ring, ring, ring));
            }
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(circle);
        if (isChecked()) {
            painter.setPen(QPen(Qt::white, 2.2));
            painter.setBrush(Qt::NoBrush);
            // The pen is drawn centred on its path. Moving the path in by 1.1, half the pen's
            // width, keeps the white ring within the coloured circle.
            painter.drawEllipse(circle.adjusted(1.1, 1.1, -1.1, -1.1));
        }
    }

private:
    QColor m_color;
};

// Two groups of controls side by side, the second at the trailing edge; where the row is too
// narrow for both (a longer language), the second goes below the first.
class TwoGroupRow : public QWidget {
public:
    // Adding the groups to the layout makes them children of this row. The pointers are kept
    // because the width decisions below need each group's own size hint.
    TwoGroupRow(QWidget *first, QWidget *second, QWidget *parent)
        : QWidget(parent)
        , m_first(first)
        , m_second(second)
    {
        m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(4);
        m_layout->addWidget(first, 0, Qt::AlignLeading);
        m_layout->addStretch();
        m_layout->addWidget(second, 0, Qt::AlignLeading);
    }
    // Asks only for the wider group's width. The side-by-side layout would otherwise demand room
    // for both, and the row could never become narrow enough to stack them. Groups of 90 and 150
    // points give a minimum of 150.
    QSize minimumSizeHint() const override
    {
        return {qMax(m_first->sizeHint().width(), m_second->sizeHint().width()), QWidget::minimumSizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The groups' preferred widths plus a gap of 8. With groups of 90 and 150 points the row
        // is side by side from 248 points up and stacked below that.
        const int sideBySide = m_first->sizeHint().width() + m_second->sizeHint().width() + 8;
        const auto direction = width() >= sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (m_layout->direction() != direction)
            m_layout->setDirection(direction);
    }

private:
    QWidget *m_first;
    QWidget *m_second;
    QBoxLayout *m_layout;
};

} // namespace

IconAppearanceEditorView::IconAppearanceEditorView(const IconStyleConfig &style, const ClonePreviewInputs &preview,
                                                   VantoLanguage language, bool showPreviewHeader, const QColor &accent,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_preview(preview)
    , m_language(language)
    , m_showPreviewHeader(showPreviewHeader)
    , m_accent(accent)
{
    setObjectName(u"iconAppearanceEditor"_s);
    // The accent marks the sliders' filled part and the check marks.
    QPalette tinted = palette();
    tinted.setColor(QPalette::Highlight, m_accent);
    setPalette(tinted);

    QVBoxLayout *layout = StudioWidgets::column(this, 10);
    layout->setAlignment(Qt::AlignTop);
    // The preview, its buttons and its worker are made only in this case, so sync() and
    // applyLanguage() test the same flag before they use them.
    if (m_showPreviewHeader)
        layout->addWidget(buildPreviewHeader());

    m_labelStyleLabel = rowLabel(u"labelStyleLabel"_s);
    m_labelStylePicker = StudioWidgets::popUpPicker(u"labelStylePicker"_s, this);
    for ([[maybe_unused]] IconBadgeStyle badge : badgeStyles)
        m_labelStylePicker->addItem(QString());
    // activated comes only from the user's choice, so setCurrentIndex() in sync() does not write
    // the style back.
    connect(m_labelStylePicker, &QComboBox::activated, this,
            [this](int index) { edit([index](IconStyleConfig &s) { s.badgeStyle = badgeStyles[index]; }); });
    QWidget *styleRow = labelledRow(u"labelStyleRow"_s, m_labelStyleLabel);
    styleRow->layout()->addWidget(m_labelStylePicker);
    layout->addWidget(styleRow);

    m_labelTextLabel = rowLabel(u"labelTextLabel"_s);
    m_labelTextField = new QLineEdit(this);
    m_labelTextField->setObjectName(u"labelTextField"_s);
    vantoGlassInputField(m_labelTextField, 7, 8, 5);
    // textEdited fires for typing but not for setText(), so showing a stored text is not taken for
    // an edit.
    connect(m_labelTextField, &QLineEdit::textEdited, this,
            [this](const QString &text) { edit([&](IconStyleConfig &s) { s.badgeText = text; }); });
    m_clearLabelButton = StudioWidgets::glassButton(u"clearLabelButton"_s, u"xmark"_s, QString(), false, this);
    m_clearLabelButton->setFont(vantoSystemFont(10, QFont::Bold));
    // Clearing only changes the style. The sync() that follows empties the field and hides this
    // button.
    connect(m_clearLabelButton, &QAbstractButton::clicked, this,
            [this] { edit([](IconStyleConfig &s) { s.badgeText = QString(); }); });
    QWidget *textRow = labelledRow(u"labelRow"_s, m_labelTextLabel, 6);
    textRow->layout()->addWidget(m_labelTextField);
    textRow->layout()->addWidget(m_clearLabelButton);
    layout->addWidget(textRow);

    // This call creates the font, colour and position rows without placing them; the lines after
    // it decide their order on screen. sync() shows them for the outlined label only.
    buildOutlinedRows();
    layout->addWidget(m_fontRow);
    layout->addWidget(m_colorsRow);
    layout->addWidget(m_positionRow);
    buildBadgeColorRow();
    layout->addWidget(m_badgeColorRow);

    m_filterLabel = rowLabel(u"filterLabel"_s);
    m_filterPicker = StudioWidgets::popUpPicker(u"filterPicker"_s, this);
    for ([[maybe_unused]] IconColorFilter filter : colorFilters)
        m_filterPicker->addItem(QString());
    connect(m_filterPicker, &QComboBox::activated, this,
            [this](int index) { edit([index](IconStyleConfig &s) { s.colorFilter = colorFilters[index]; }); });
    QWidget *filterRow = labelledRow(u"filterRow"_s, m_filterLabel);
    filterRow->layout()->addWidget(m_filterPicker);
    layout->addWidget(filterRow);

    m_hueLabel = rowLabel(u"hueLabel"_s, 11);
    m_hueSlider = new StudioWidgets::SteppedSlider(u"hueSlider"_s, -180, 180, 15, this);
    connect(m_hueSlider, &StudioWidgets::SteppedSlider::edited, this,
            [this](double value) { edit([value](IconStyleConfig &s) { s.hueDegrees = value; }); });
    m_hueReadout = StudioWidgets::label(u"hueReadout"_s, vantoMonospaced(vantoSystemFont(10.5)), VantoGlassTokens::textMuted(), this);
    m_hueReadout->setFixedWidth(34);
    m_hueReadout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Kept as a member, unlike the filter row, because sync() shows it only for the hue filter.
    m_hueRow = labelledRow(u"hueRow"_s, m_hueLabel);
    m_hueRow->layout()->addWidget(m_hueSlider);
    m_hueRow->layout()->addWidget(m_hueReadout);
    layout->addWidget(m_hueRow);

    m_ringToggle = StudioWidgets::toggle(u"ringToggle"_s, vantoSystemFont(11.5), VantoGlassTokens::textPrimary(), this);
    connect(m_ringToggle, &QCheckBox::toggled, this, [this](bool on) { edit([on](IconStyleConfig &s) { s.showRing = on; }); });
    layout->addWidget(m_ringToggle);

    // Both calls use the controls without checking for null, so they must follow the building of
    // all rows. sync() also fills the font picker, which is still empty here.
    applyLanguage();
    sync();
}

QLabel *IconAppearanceEditorView::rowLabel(const QString &objectName, qreal pixelSize)
{
    QLabel *shown = StudioWidgets::label(objectName, vantoSystemFont(pixelSize), VantoGlassTokens::textSecondary(), this);
    StudioWidgets::setCaptionWidth(shown, labelColumnWidth);
    return shown;
}

// Makes a row with only its caption in it, and callers add the controls through layout(). That
// layout is the QHBoxLayout created here, which is what the static casts elsewhere in this class
// rely on.
QWidget *IconAppearanceEditorView::labelledRow(const QString &objectName, QLabel *label, int spacing)
{
    auto *line = new QWidget(this);
    line->setObjectName(objectName);
    QHBoxLayout *layout = StudioWidgets::row(line, spacing);
    label->setParent(line);
    layout->addWidget(label);
    return line;
}

QWidget *IconAppearanceEditorView::buildPreviewHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(u"previewHeader"_s);
    QHBoxLayout *layout = StudioWidgets::row(header, 12);
    // The 64-point preview: the rendered picture clipped to a rounded square, on a shadow.
    m_previewView = new VantoRoundedImageView(QSize(64, 64), 14, {}, Qt::IgnoreAspectRatio, VantoGlassTokens::surface1(), header);
    m_previewView->setObjectName(u"iconPreview"_s);
    auto *shadow = new QGraphicsDropShadowEffect(m_previewView);
    shadow->setColor(QColor(0, 0, 0, 89));
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    m_previewView->setGraphicsEffect(shadow);
    layout->addWidget(m_previewView);
    // sync() hands the work to this object, and the finished picture comes back through composed
    // rather than as a return value.
    m_previewWorker = new ClonePreviewWorker(this);
    connect(m_previewWorker, &ClonePreviewWorker::composed, this, &IconAppearanceEditorView::showPreview);

    QVBoxLayout *column = StudioWidgets::column(nullptr, 6);
    m_artworkTitle = StudioWidgets::label(u"iconArtworkTitle"_s, vantoSystemFont(12, QFont::Bold), VantoGlassTokens::textPrimary(), header);
    m_artworkTitle->setWordWrap(true);
    column->addWidget(m_artworkTitle);
    // Side by side where they fit, else one under the other: their words are never cut.
    auto *buttonsBox = new QWidget(header);
    buttonsBox->setObjectName(u"iconArtButtons"_s);
    auto *buttons = new VantoFlowLayout(6, 6, buttonsBox);
    m_browseButton = StudioWidgets::glassButton(u"browseIconButton"_s, QString(), QString(), false, header);
    m_resetArtButton = StudioWidgets::glassButton(u"resetIconArtButton"_s, QString(), QString(), false, header);
    connect(m_browseButton, &QAbstractButton::clicked, this, &IconAppearanceEditorView::browseCustomIcon);
    connect(m_resetArtButton, &QAbstractButton::clicked, this, [this] {
        // Three writes, as three separate changes of the bound style.
        edit([](IconStyleConfig &s) { s.customIconImagePath.reset(); });
        // Every edit() emits and syncs, so a listener also sees the styles in between: first the
        // image gone with the old filter, then the original filter with the old hue.
        edit([](IconStyleConfig &s) { s.colorFilter = IconColorFilter::original; });
        edit([](IconStyleConfig &s) { s.hueDegrees = 0; });
    });
    buttons->addWidget(m_browseButton);
    buttons->addWidget(m_resetArtButton);
    column->addWidget(buttonsBox);
    layout->addLayout(column);
    layout->addStretch();
    return header;
}

// Creates the three rows that belong to the outlined label style and stores them in members, so
// that sync() can show and hide them together. The steppers and wells keep no value of their own
// for the style; their handlers work on m_style.
void IconAppearanceEditorView::buildOutlinedRows()
{
    m_fontLabel = rowLabel(u"fontLabel"_s);
    m_fontPicker = StudioWidgets::popUpPicker(u"fontPicker"_s, this);
    connect(m_fontPicker, &QComboBox::activated, this, [this](int index) {
        // Picking the name already shown keeps the stored one (a macOS name shows as its stand-in).
        const QString picked = m_fontPicker->itemData(index).toString();
        if (picked != LabelFontChoices::shownName(m_style.labelFontName))
            edit([picked](IconStyleConfig &s) { s.labelFontName = picked; });
    });
    m_fontSizeReadout = StudioWidgets::label(u"fontSizeReadout"_s, vantoMonospaced(vantoSystemFont(11.5, QFont::DemiBold)),
                              VantoGlassTokens::textPrimary(), this);
    m_fontSizeReadout->setFixedWidth(22);
    m_fontSizeReadout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *sizeStepper = new StudioWidgets::Stepper(u"fontSizeStepper"_s, this);
    connect(sizeStepper, &StudioWidgets::Stepper::stepped, this, [this](int direction) {
        // The step starts from the stored size, not from the rounded readout. At 40 a step up
        // leaves 40, and edit() still announces it.
        edit([direction](IconStyleConfig &s) { s.labelFontSize = stepped(s.labelFontSize, direction, 8, 40); });
    });
    m_fontRow = labelledRow(u"fontRow"_s, m_fontLabel);
    // The picker takes the row's free width: a family or a translated system choice reads whole.
    static_cast<QBoxLayout *>(m_fontRow->layout())->addWidget(m_fontPicker, 1);
    m_fontRow->layout()->addWidget(m_fontSizeReadout);
    m_fontRow->layout()->addWidget(sizeStepper);

    m_colorsLabel = rowLabel(u"colorsLabel"_s);
    m_fillCaption = StudioWidgets::label(u"fillCaption"_s, vantoSystemFont(10.5), VantoGlassTokens::textMuted(), this);
    auto *fillWell = new StudioWidgets::ColorWell(u"fillColorWell"_s, this);
    m_fillWell = fillWell;
    // Fill and outline share pickColor(); the pointer to member tells it which colour string to
    // read and replace.
    connect(fillWell, &QAbstractButton::clicked, this, [this] { pickColor(&IconStyleConfig::labelTextColorHex); });
    m_outlineCaption = StudioWidgets::label(u"outlineCaption"_s, vantoSystemFont(10.5), VantoGlassTokens::textMuted(), this);
    m_outlineWidthReadout = StudioWidgets::label(u"outlineWidthReadout"_s, vantoMonospaced(vantoSystemFont(10.5)),
                                  VantoGlassTokens::textPrimary(), this);
    m_outlineWidthReadout->setFixedWidth(28);
    m_outlineWidthReadout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *widthStepper = new StudioWidgets::Stepper(u"outlineWidthStepper"_s, this);
    connect(widthStepper, &StudioWidgets::Stepper::stepped, this, [this](int direction) {
        edit([direction](IconStyleConfig &s) { s.labelOutlineWidthPx = stepped(s.labelOutlineWidthPx, direction, 0, 12); });
    });
    auto *outlineWell = new StudioWidgets::ColorWell(u"outlineColorWell"_s, this);
    m_outlineWell = outlineWell;
    connect(outlineWell, &QAbstractButton::clicked, this, [this] { pickColor(&IconStyleConfig::labelOutlineColorHex); });
    m_colorsRow = labelledRow(u"colorsRow"_s, m_colorsLabel);
    auto *colors = static_cast<QHBoxLayout *>(m_colorsRow->layout());
    // Created without a parent; the two groups pass to the TwoGroupRow below when its layout takes
    // them.
    auto *fillGroup = new QWidget;
    QHBoxLayout *fill = StudioWidgets::row(fillGroup, 4);
    fill->addWidget(m_fillCaption);
    fill->addWidget(fillWell);
    auto *outlineGroup = new QWidget;
    QHBoxLayout *outline = StudioWidgets::row(outlineGroup, 4);
    outline->addWidget(m_outlineCaption);
    outline->addWidget(m_outlineWidthReadout);
    outline->addWidget(widthStepper);
    outline->addWidget(outlineWell);
    colors->addWidget(new TwoGroupRow(fillGroup, outlineGroup, m_colorsRow), 1);

    m_positionLabel = rowLabel(u"positionLabel"_s);
    m_positionSlider = new StudioWidgets::SteppedSlider(u"positionSlider"_s, 0.08, 0.92, 0.02, this);
    connect(m_positionSlider, &StudioWidgets::SteppedSlider::edited, this,
            [this](double value) { edit([value](IconStyleConfig &s) { s.labelPositionY = value; }); });
    m_positionReset = StudioWidgets::glassButton(u"positionReset"_s, u"arrow.counterclockwise"_s, QString(), false, this);
    m_positionReset->setFont(vantoSystemFont(10));
    // 0.8 is one of the slider's own positions: 36 steps of 0.02 above its lower end of 0.08.
    connect(m_positionReset, &QAbstractButton::clicked, this,
            [this] { edit([](IconStyleConfig &s) { s.labelPositionY = 0.8; }); });
    m_positionRow = labelledRow(u"positionRow"_s, m_positionLabel);
    m_positionRow->layout()->addWidget(m_positionSlider);
    m_positionRow->layout()->addWidget(m_positionReset);
}

void IconAppearanceEditorView::buildBadgeColorRow()
{
    m_badgeColorLabel = rowLabel(u"badgeColorLabel"_s);
    m_badgeColorRow = labelledRow(u"badgeColorRow"_s, m_badgeColorLabel);
    // No spacing is needed, since each swatch has 3 points of margin around its circle, which
    // leaves 6 between neighbours.
    QHBoxLayout *swatches = StudioWidgets::row(nullptr, 0);
    const QStringList &hexes = IconStyleConfig::presetPaletteHexes();
    // Adds one swatch for each preset, in the same order. sync() relies on swatch i standing for
    // preset i.
    for (qsizetype i = 0; i < hexes.size(); ++i) {
        auto *swatch = new Swatch(u"badgeSwatch"_s + QString::number(i), VantoHexColor::parseHexColor(hexes.at(i)),
                                  m_badgeColorRow);
        // The hex string is captured by value, because the handler runs long after the loop
        // variable is gone.
        connect(swatch, &QAbstractButton::clicked, this, [this, hex = hexes.at(i)] {
            edit([&](IconStyleConfig &s) { s.badgeColorHex = hex; });
        });
        m_swatches.append(swatch);
        swatches->addWidget(swatch);
    }
    auto *layout = static_cast<QHBoxLayout *>(m_badgeColorRow->layout());
    layout->addLayout(swatches);
    layout->addStretch();
}

// Sets the texts in place and leaves the style alone, so it can run on every change of language.
void IconAppearanceEditorView::applyLanguage()
{
    const VantoLanguage l = m_language;
    if (m_showPreviewHeader) {
        m_artworkTitle->setText(vantoText(u"Icon Artwork"_s, u"Simge Görseli"_s, l));
        m_browseButton->setTitle(vantoText(u"Browse…"_s, u"Gözat…"_s, l));
        m_resetArtButton->setTitle(vantoText(u"Reset"_s, u"Sıfırla"_s, l));
    }
    m_labelStyleLabel->setText(vantoText(u"Label Style"_s, u"Etiket Stili"_s, l));
    for (int i = 0; i < m_labelStylePicker->count(); ++i)
        m_labelStylePicker->setItemText(i, title(badgeStyles[i], l));
    m_labelTextLabel->setText(vantoText(u"Label"_s, u"Etiket"_s, l));
    m_labelTextField->setPlaceholderText(vantoText(u"e.g. Work, Personal, 2"_s, u"ör. İş, Kişisel, 2"_s, l));
    m_fontLabel->setText(vantoText(u"Font"_s, u"Yazı tipi"_s, l));
    // The text is formed from each item's data and not from a fixed table, because the offered
    // fonts depend on the stored name. On the first call the picker has no fonts yet, and sync()
    // adds them already translated.
    for (int i = 0; i < m_fontPicker->count(); ++i)
        m_fontPicker->setItemText(i, LabelFontChoices::displayName(m_fontPicker->itemData(i).toString(), l));
    m_colorsLabel->setText(vantoText(u"Colors"_s, u"Renkler"_s, l));
    m_fillCaption->setText(vantoText(u"Fill"_s, u"Metin"_s, l));
    m_outlineCaption->setText(vantoText(u"Outline"_s, u"Anahat"_s, l));
    m_positionLabel->setText(vantoText(u"Position"_s, u"Konum"_s, l));
    m_positionReset->setToolTip(
        vantoText(u"Reset label position to bottom"_s, u"Etiket konumunu varsayılana sıfırla"_s, l));
    m_badgeColorLabel->setText(vantoText(u"Badge Color"_s, u"Rozet Rengi"_s, l));
    m_filterLabel->setText(vantoText(u"Filter"_s, u"Filtre"_s, l));
    for (int i = 0; i < m_filterPicker->count(); ++i)
        m_filterPicker->setItemText(i, title(colorFilters[i], l));
    m_hueLabel->setText(vantoText(u"Hue"_s, u"Ton"_s, l));
    m_ringToggle->setText(vantoText(u"Draw colored accent ring around icon"_s, u"İkon çevresinde renkli halka çiz"_s, l));
}

// Brings every control into line with m_style. It emits no styleEdited() itself, which lets edit()
// and the setters all end here.
void IconAppearanceEditorView::sync()
{
    // toggled fires on setChecked() as well, unlike the activated, textEdited and clicked signals
    // used for the other controls. Without the blocker, showing a stored ring setting would run
    // edit() again.
    const QSignalBlocker blockToggle(m_ringToggle);
    if (m_showPreviewHeader) {
        m_previewWorker->compose(m_composer, m_preview, m_style, previewPixels);
        // A stored hue does not enable the button by itself: with no custom image and the original
        // filter it stays disabled even at 30 degrees.
        m_resetArtButton->setEnabled(m_style.customIconImagePath.has_value() ||
                                     m_style.colorFilter != IconColorFilter::original);
    }
    m_labelStylePicker->setCurrentIndex(indexOf(badgeStyles, m_style.badgeStyle));
    // setText() moves the cursor to the end. While the user types, the field already equals the
    // stored text, so skipping the call keeps the cursor in the middle of a word.
    if (m_labelTextField->text() != m_style.badgeText)
        m_labelTextField->setText(m_style.badgeText);
    m_clearLabelButton->setVisible(!m_style.badgeText.isEmpty());

    const bool outlined = m_style.badgeStyle == IconBadgeStyle::outlinedLabel;
    // The badge colour row is for the pill, banner, tag and ring styles. The outlined label has
    // its three rows instead, and the none style shows neither set.
    const bool badged = m_style.badgeStyle != IconBadgeStyle::outlinedLabel && m_style.badgeStyle != IconBadgeStyle::none;
    m_fontRow->setVisible(outlined);
    m_colorsRow->setVisible(outlined);
    m_positionRow->setVisible(outlined);
    m_badgeColorRow->setVisible(badged);
    // A stored name that is not offered selects nothing and stays stored.
    const QStringList fonts = LabelFontChoices::choices(m_style.labelFontName);
    // The list is rebuilt only when the choices differ from those last filled in. m_fontChoices
    // must therefore be updated together with the items, or the row computed below would point at
    // the wrong font.
    if (fonts != m_fontChoices) {
        const QSignalBlocker blocker(m_fontPicker);
        m_fontPicker->clear();
        // Each item reads in the language; its data is the name stored.
        for (const QString &font : fonts)
            m_fontPicker->addItem(LabelFontChoices::displayName(font, m_language), font);
        m_fontChoices = fonts;
    }
    m_fontPicker->setCurrentIndex(int(fonts.indexOf(LabelFontChoices::shownName(m_style.labelFontName))));
    // Shows the stored size, which can lie outside the stepper's range of 8 to 40 until the first
    // step brings it back in.
    m_fontSizeReadout->setText(AppearanceReadouts::wholeNumber(m_style.labelFontSize));
    m_fillWell->setColor(VantoHexColor::parseHexColor(m_style.labelTextColorHex));
    m_outlineWell->setColor(VantoHexColor::parseHexColor(m_style.labelOutlineColorHex));
    m_outlineWidthReadout->setText(AppearanceReadouts::wholeNumber(m_style.labelOutlineWidthPx) + u"px"_s);
    m_positionSlider->showValue(m_style.labelPositionY);
    const QStringList &hexes = IconStyleConfig::presetPaletteHexes();
    // Letter case is ignored, so a stored ff8800 marks the preset FF8800. A colour that is not
    // among the presets leaves every swatch unmarked.
    for (qsizetype i = 0; i < hexes.size(); ++i)
        m_swatches.at(i)->setChecked(hexes.at(i).compare(m_style.badgeColorHex, Qt::CaseInsensitive) == 0);

    m_filterPicker->setCurrentIndex(indexOf(colorFilters, m_style.colorFilter));
    // Hiding the row leaves the stored degrees alone, so they are shown again when the hue filter
    // is chosen next.
    m_hueRow->setVisible(m_style.colorFilter == IconColorFilter::hueShift);
    m_hueSlider->showValue(m_style.hueDegrees);
    m_hueReadout->setText(AppearanceReadouts::wholeNumber(m_style.hueDegrees) + u"°"_s);
    m_ringToggle->setChecked(m_style.showRing);
}

// Connected only when the preview header is built, so m_previewView exists whenever a picture
// arrives from the worker.
void IconAppearanceEditorView::showPreview(const QImage &image)
{
    m_previewImage = image;
    m_previewView->setImage(image);
}

// The change is made on a copy and stored before the signal, so a listener already finds the new
// style in place. sync() comes last and shows whatever m_style holds then, including a style that
// the listener has set. Values are not compared, so a change to the same value is announced too.
void IconAppearanceEditorView::edit(const std::function<void(IconStyleConfig &)> &change)
{
    IconStyleConfig changed = m_style;
    change(changed);
    m_style = changed;
    emit styleEdited(m_style);
    sync();
}

void IconAppearanceEditorView::pickColor(QString IconStyleConfig::*field)
{
    // The dialog starts from the stored colour. When it is cancelled, the method returns before
    // edit(), so nothing is written or announced.
    const std::optional<QColor> chosen = m_colorChooser->chooseColor(VantoHexColor::parseHexColor(m_style.*field), this);
    if (!chosen)
        return;
    const QString hex = VantoHexColor::hexString(*chosen);
    edit([&](IconStyleConfig &s) { s.*field = hex; });
}

void IconAppearanceEditorView::browseCustomIcon()
{
    const std::optional<QString> path = m_artChooser->chooseImage(
        vantoText(u"Choose Custom Icon (.png, .jpg, .icns)"_s, u"Özel Simge Seç (.png, .jpg, .icns)"_s, m_language), this);
    if (!path)
        return;
    // Only the path goes into the style; the image file is not opened here. The sync() inside
    // edit() then passes the new style to the preview worker.
    edit([&](IconStyleConfig &s) { s.customIconImagePath = *path; });
}

// Returns early when vantoAssign() reports no change, so a style handed back by a styleEdited()
// listener does not request another preview.
void IconAppearanceEditorView::setStyle(const IconStyleConfig &style)
{
    if (!vantoAssign(m_style, style))
        return;
    sync();
}

void IconAppearanceEditorView::setPreviewInputs(const ClonePreviewInputs &preview)
{
    // A name typed on is drawn only when it changes the picture.
    const bool alike = drawsAlike(m_preview, preview);
    // The comparison above needs the old inputs, so they are replaced only now. They are stored in
    // either case, and the next sync() composes from the latest ones.
    m_preview = preview;
    if (!alike)
        sync();
}

// Takes both values before a single sync(). Calling setStyle() and then setPreviewInputs() could
// compose twice, the first time from the new style with the old inputs.
void IconAppearanceEditorView::setStyleAndPreviewInputs(const IconStyleConfig &style, const ClonePreviewInputs &preview)
{
    // Done as a statement of its own, so that the style is stored whatever the comparison of the
    // inputs gives.
    const bool styleChanged = vantoAssign(m_style, style);
    const bool alike = drawsAlike(m_preview, preview);
    m_preview = preview;
    if (styleChanged || !alike)
        sync();
}

// Only texts change, so no sync() follows and no new preview is requested.
void IconAppearanceEditorView::setLanguage(VantoLanguage language)
{
    if (!vantoAssign(m_language, language))
        return;
    applyLanguage();
}

void IconAppearanceEditorView::setComposer(IconComposer composer)
{
    m_composer = std::move(composer);
    // The constructor has already synced with the earlier composer, so the preview must be
    // requested again to use this one.
    sync();
}
