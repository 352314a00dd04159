/*
 * Shows and edits one clone's icon effects through a single copy of the configuration, m_effects.
 * A control the user moves calls edit() or editProfile(), which changes that copy, emits
 * effectsEdited() and ends in sync(), so the widgets are redrawn from the stored value. The two
 * selectors write to the UI state instead; they decide which profile the controls on the right
 * read and write, and their change signals also lead to sync(). Texts are set apart from values,
 * in applyLanguage().
 */
#include "Parvel/Editors/DockEffectsEditorView.h"

#include "Parvel/Editors/LiveDockPreviewTray.h"
#include "Parvel/ViewModel/Editors/AppearanceReadouts.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "VantoKit/Chrome/VantoStyledButton.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/State/VantoAssign.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The position in this table is the row in the animation picker: the picker's index is used to
// look up the style, and sync() searches the table for the way back. Wobble, for example, is row
// 4.
constexpr DockAnimationStyle animationStyles[] = {
    DockAnimationStyle::none,   DockAnimationStyle::pulse,  DockAnimationStyle::breatheOpacity, DockAnimationStyle::spin,
    DockAnimationStyle::wobble, DockAnimationStyle::bounce, DockAnimationStyle::hueCycle,
};
// The mask picker is built with three titles and applyLanguage() names masks[0] to masks[2], so a
// longer table needs changes in both places.
constexpr IconMaskStyle masks[] = {IconMaskStyle::none, IconMaskStyle::superellipse, IconMaskStyle::circle};

// No top alignment on the layout: Qt then caps a column of wrapping lines at its one-line height
// and cuts its last rows. The editor's own column ends in a stretch instead.

// The per-cent sliders: speed, opacity, desaturation and scale.
auto percentField(double DockEffectSettings::*field)
{
    // Returns a reader, a writer and a readout that share one pointer to member, so a slider row
    // built from them can touch only its own field.
    return std::tuple{[field](const DockEffectSettings &s) { return s.*field; },
                      [field](DockEffectSettings &s, double value) { s.*field = value; },
                      [field](const DockEffectSettings &s) { return AppearanceReadouts::percent(s.*field); }};
}

// A caption at least `captionWidth` wide, then its control across the rest of the row.
QHBoxLayout *captionedControlRow(QLabel *caption, int captionWidth, QWidget *control)
{
    // The row starts without a parent; it gets one when the caller adds it to a column with
    // addLayout().
    QHBoxLayout *line = StudioWidgets::row(nullptr, 8);
    StudioWidgets::setCaptionWidth(caption, captionWidth);
    line->addWidget(caption);
    line->addWidget(control, 1);
    return line;
}

} // namespace

// The order matters: the slider table is filled first, then the widgets are built from it, and
// applyLanguage() and sync() come last because they use the controls without checking for null.
DockEffectsEditorView::DockEffectsEditorView(const DockIconEffectsConfig &effects, const ClonePreviewInputs &preview,
                                             VantoLanguage language, bool compact, const QColor &accent, QWidget *parent)
    : QWidget(parent)
    , m_effects(effects)
    , m_preview(preview)
    , m_language(language)
    , m_compact(compact)
    , m_accent(accent)
    , m_uiState(new DockEffectsEditorUIState(this))
{
    setObjectName(u"dockEffectsEditor"_s);
    const DockEffectSettings &defaults = DockEffectSettings::defaultSettings();
    // The label, slider, readout and reset pointers of a row stay null until buildSliderRow()
    // fills them. The order of the rows must match the title table in applyLanguage(), which pairs
    // the two by index.
    m_sliderRows.push_back({u"frameRate"_s, 1, 30, 1, double(defaults.fps),
                            [](const DockEffectSettings &s) { return double(s.fps); },
                            // Halves away from zero, like the slider's number rounds.
                            [](DockEffectSettings &s, double value) { s.fps = qint64(std::round(value)); },
                            [](const DockEffectSettings &s) { return QString::number(s.fps) + u" FPS"_s; }});
    auto addPercent = [&](const QString &name, double minimum, double maximum, double resetValue,
                          double DockEffectSettings::*field) {
        auto [read, write, readout] = percentField(field);
        m_sliderRows.push_back({name, minimum, maximum, 5, resetValue, read, write, readout});
    };
    addPercent(u"speed"_s, 25, 300, defaults.speedPercent, &DockEffectSettings::speedPercent);
    addPercent(u"opacity"_s, 10, 100, defaults.opacityPercent, &DockEffectSettings::opacityPercent);
    addPercent(u"desaturate"_s, 0, 100, defaults.desaturatePercent, &DockEffectSettings::desaturatePercent);
    addPercent(u"scale"_s, 60, 115, defaults.scalePercent, &DockEffectSettings::scalePercent);

    QVBoxLayout *layout = StudioWidgets::column(this, 12);
    // The header with the master switch sits outside m_body, so it can still be used when sync()
    // disables the body.
    layout->addWidget(buildHeader());
    // Must exist before the columns are built, since they and the slider rows are created as its
    // children.
    m_body = new QWidget(this);
    m_body->setObjectName(u"effectsBody"_s);
    QWidget *left = buildLeftColumn();
    QWidget *right = buildRightColumn();
    // The arrangement is chosen once, here. Compact puts the sliders under the left column;
    // otherwise the left column keeps 245 points and the sliders take the rest.
    if (m_compact) {
        QVBoxLayout *stacked = StudioWidgets::column(m_body, 12);
        stacked->addWidget(left);
        stacked->addWidget(right);
    } else {
        QHBoxLayout *sideBySide = StudioWidgets::row(m_body, 16);
        left->setFixedWidth(245);
        sideBySide->addWidget(left, 0, Qt::AlignTop);
        sideBySide->addWidget(StudioWidgets::divider(Qt::Vertical, m_body));
        sideBySide->addWidget(right, 1, Qt::AlignTop);
    }
    layout->addWidget(m_body);
    layout->addStretch();

    // Choosing another state or power source changes no stored value. It only changes which
    // profile is shown, so these go straight to sync() and effectsEdited() is not emitted.
    connect(m_uiState, &DockEffectsEditorUIState::previewStateChanged, this, &DockEffectsEditorView::sync);
    connect(m_uiState, &DockEffectsEditorUIState::previewPowerChanged, this, &DockEffectsEditorView::sync);
    applyLanguage();
    sync();
}

QWidget *DockEffectsEditorView::buildHeader()
{
    auto *header = new QWidget(this);
    QVBoxLayout *layout = StudioWidgets::column(header, 4);
    m_enableToggle = StudioWidgets::toggle(u"enableEffectsToggle"_s, vantoSystemFont(12.5, QFont::DemiBold), VantoGlassTokens::textPrimary(), header);
    // toggled also fires when code changes the check mark. sync() blocks it, so this handler does
    // not take a value being shown for a user's change.
    connect(m_enableToggle, &QCheckBox::toggled, this, [this](bool on) { edit([on](DockIconEffectsConfig &e) { e.isEnabled = on; }); });
    m_caption = StudioWidgets::label(u"effectsCaption"_s, vantoSystemFont(11), VantoGlassTokens::textSecondary(), header);
    m_caption->setWordWrap(true);
    layout->addWidget(m_enableToggle);
    layout->addWidget(m_caption);
    return header;
}

QWidget *DockEffectsEditorView::buildLeftColumn()
{
    auto *left = new QWidget(m_body);
    left->setObjectName(u"leftControlsColumn"_s);
    QVBoxLayout *layout = StudioWidgets::column(left, 10);
    const QFont toggleFont = vantoSystemFont(11.5);
    const QFont rowFont = vantoSystemFont(11.5);

    m_separateClosedToggle = StudioWidgets::toggle(u"separateClosedToggle"_s, toggleFont, VantoGlassTokens::textPrimary(), left);
    connect(m_separateClosedToggle, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](DockIconEffectsConfig &e) { e.useSeparateClosedSettings = on; }); });
    layout->addWidget(m_separateClosedToggle);

    // Builds one caption and two-way picker and stores both in the members passed by reference.
    // The two empty titles only fix the number of segments until applyLanguage() names them. The
    // picker reports to m_uiState and not to edit(), because it selects a profile and does not
    // change one.
    auto selectorRow = [&](const QString &name, QLabel *&label, StudioWidgets::SegmentedPicker *&picker, auto setter) {
        label = StudioWidgets::label(name + u"Label"_s, rowFont, VantoGlassTokens::textSecondary(), left);
        picker = new StudioWidgets::SegmentedPicker(name + u"Picker"_s, {QString(), QString()}, left);
        connect(picker, &StudioWidgets::SegmentedPicker::activated, m_uiState, setter);
        layout->addLayout(captionedControlRow(label, 48, picker));
    };
    selectorRow(u"state"_s, m_stateLabel, m_statePicker, &DockEffectsEditorUIState::setPreviewState);

    m_separateBatteryToggle = StudioWidgets::toggle(u"separateBatteryToggle"_s, toggleFont, VantoGlassTokens::textPrimary(), left);
    connect(m_separateBatteryToggle, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](DockIconEffectsConfig &e) { e.useSeparateBatterySettings = on; }); });
    layout->addWidget(m_separateBatteryToggle);
    selectorRow(u"power"_s, m_powerLabel, m_powerPicker, &DockEffectsEditorUIState::setPreviewPower);

    auto *preview = new QWidget(left);
    QVBoxLayout *previewLayout = StudioWidgets::column(preview, 6, {0, 4, 0, 0});
    m_previewTitle = StudioWidgets::label(u"previewTitle"_s, vantoSystemFont(11.5, QFont::DemiBold), VantoGlassTokens::textSecondary(), preview);
    m_previewTitle->setWordWrap(true);
    m_tray = new LiveDockPreviewTray(m_accent, preview);
    previewLayout->addWidget(m_previewTitle);
    previewLayout->addWidget(m_tray);
    layout->addWidget(preview);
    return left;
}

QWidget *DockEffectsEditorView::buildRightColumn()
{
    auto *right = new QWidget(m_body);
    right->setObjectName(u"rightSlidersColumn"_s);
    QVBoxLayout *layout = StudioWidgets::column(right, 9);
    // buildSliderRow() uses the same two widths, 86 and 108, so that all captions of this column
    // line up. Change them together.
    const int labelWidth = m_compact ? 86 : 108;

    m_activeHeader = StudioWidgets::label(u"activeHeaderLabel"_s, vantoSystemFont(12, QFont::Bold), VantoGlassTokens::textPrimary(), right);
    m_activeHeader->setWordWrap(true);
    layout->addWidget(m_activeHeader);

    m_animationLabel = StudioWidgets::label(u"animationLabel"_s, vantoSystemFont(11.5), VantoGlassTokens::textSecondary(), right);
    m_animationPicker = StudioWidgets::popUpPicker(u"animationPicker"_s, right);
    // The empty items only give the picker its rows, one for each style; applyLanguage() writes
    // their texts.
    for ([[maybe_unused]] DockAnimationStyle style : animationStyles)
        m_animationPicker->addItem(QString());
    // activated fires for the user's choice only, not for setCurrentIndex() in sync(). The index
    // is a position in animationStyles.
    connect(m_animationPicker, &QComboBox::activated, this, [this](int index) {
        editProfile([index](DockEffectSettings &s) { s.animationStyle = animationStyles[index]; });
    });
    layout->addLayout(captionedControlRow(m_animationLabel, labelWidth, m_animationPicker));

    // Rows are passed by index and not by reference, because the handlers made in buildSliderRow()
    // look their row up again later.
    for (size_t i = 0; i < m_sliderRows.size(); ++i)
        layout->addWidget(buildSliderRow(i));

    m_maskLabel = StudioWidgets::label(u"maskLabel"_s, vantoSystemFont(11.5), VantoGlassTokens::textSecondary(), right);
    m_maskLabel->setWordWrap(true);
    m_maskPicker = new StudioWidgets::SegmentedPicker(u"maskPicker"_s, {QString(), QString(), QString()}, right);
    connect(m_maskPicker, &StudioWidgets::SegmentedPicker::activated, this,
            [this](int index) { editProfile([index](DockEffectSettings &s) { s.mask = masks[index]; }); });
    // In the narrow layout the mask caption stands above its picker, which then has the full width
    // of the column.
    if (m_compact) {
        QVBoxLayout *maskStack = StudioWidgets::column(nullptr, 5);
        maskStack->addWidget(m_maskLabel);
        maskStack->addWidget(m_maskPicker);
        layout->addLayout(maskStack);
    } else {
        layout->addLayout(captionedControlRow(m_maskLabel, labelWidth, m_maskPicker));
    }

    m_animateLabelToggle = StudioWidgets::toggle(u"animateLabelToggle"_s, vantoSystemFont(11.5), VantoGlassTokens::textPrimary(), right);
    connect(m_animateLabelToggle, &QCheckBox::toggled, this,
            [this](bool on) { editProfile([on](DockEffectSettings &s) { s.animateLabelWithIcon = on; }); });
    layout->addWidget(m_animateLabelToggle);
    return right;
}

QWidget *DockEffectsEditorView::buildSliderRow(size_t index)
{
    // This reference serves only while the row is being built. The handlers below capture the
    // index, which would stay good even if the vector moved its elements.
    SliderRow &entry = m_sliderRows[index];
    auto *line = new QWidget(m_body);
    line->setObjectName(entry.name + u"Row"_s);
    QHBoxLayout *layout = StudioWidgets::row(line, 6);
    entry.label = StudioWidgets::label(entry.name + u"Label"_s, vantoSystemFont(11.5), VantoGlassTokens::textSecondary(), line);
    StudioWidgets::setCaptionWidth(entry.label, m_compact ? 86 : 108);
    entry.slider = new StudioWidgets::SteppedSlider(entry.name + u"Slider"_s, entry.minimum, entry.maximum, entry.step, line);
    entry.readoutLabel = StudioWidgets::label(entry.name + u"Readout"_s, vantoMonospaced(vantoSystemFont(11)), VantoGlassTokens::textPrimary(), line);
    entry.readoutLabel->setFixedWidth(46);
    entry.readoutLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    entry.reset = StudioWidgets::glassButton(entry.name + u"Reset"_s, u"arrow.counterclockwise"_s, QString(), false, line);
    entry.reset->setFont(vantoSystemFont(10));
    // Moving the scale slider to 90, for instance, calls that row's writer, which puts 90 into
    // scalePercent of the active profile and leaves the other profiles alone.
    connect(entry.slider, &StudioWidgets::SteppedSlider::edited, this, [this, index](double value) {
        editProfile([&](DockEffectSettings &s) { m_sliderRows[index].write(s, value); });
    });
    // Resets one field of the active profile to the default taken at construction. edit() does not
    // compare values, so a click is announced even if the field already had its default.
    connect(entry.reset, &QAbstractButton::clicked, this, [this, index] {
        const SliderRow &row = m_sliderRows[index];
        editProfile([&](DockEffectSettings &s) { row.write(s, row.resetValue); });
    });
    layout->addWidget(entry.label);
    layout->addWidget(entry.slider, 1);
    layout->addWidget(entry.readoutLabel);
    layout->addWidget(entry.reset);
    return line;
}

// Sets every text that depends on the language. It can run again at any time, because it changes
// titles in place and leaves the values and selections as they are.
void DockEffectsEditorView::applyLanguage()
{
    const VantoLanguage l = m_language;
    m_enableToggle->setText(vantoText(u"Enable icon effects for this clone"_s, u"Bu klon için simge efektlerini etkinleştir"_s, l));
    m_caption->setText(vantoText(
        u"The animations play on the clone's tray icon and window icon and can increase CPU usage depending on FPS. Configure separate Running/Closed and AC/Battery effects (0% CPU when disabled or static)."_s,
        u"Animasyonlar klonun tepsi simgesinde ve pencere simgesinde oynar; FPS'e göre CPU kullanımını artırabilir. Çalışıyor/Kapalı ve AC/Pil için ayrı efektler ayarlayın (kapalı veya statikken %0 CPU)."_s,
        l));
    m_separateClosedToggle->setText(
        vantoText(u"Use different settings when app is closed"_s, u"Uygulama kapalıyken farklı ayarlar kullan"_s, l));
    m_stateLabel->setText(vantoText(u"State:"_s, u"Durum:"_s, l));
    m_statePicker->setTitles({vantoText(u"Running"_s, u"Çalışıyor"_s, l), vantoText(u"Closed"_s, u"Kapalı"_s, l)});
    m_separateBatteryToggle->setText(vantoText(u"Use different settings on battery"_s, u"Pilde farklı ayarlar kullan"_s, l));
    m_powerLabel->setText(vantoText(u"Power:"_s, u"Güç:"_s, l));
    m_powerPicker->setTitles({vantoText(u"AC"_s, u"AC"_s, l), vantoText(u"Battery"_s, u"Pil"_s, l)});
    m_previewTitle->setText(vantoText(u"Icon preview"_s, u"Simge önizleme"_s, l));
    m_animationLabel->setText(vantoText(u"Animation:"_s, u"Animasyon:"_s, l));
    // Renaming the items, rather than refilling the picker, keeps the current row selected.
    for (int i = 0; i < m_animationPicker->count(); ++i)
        m_animationPicker->setItemText(i, title(animationStyles[i], l));
    // Paired with m_sliderRows by index: frame rate, speed, opacity, desaturation, scale. A row
    // added to the constructor needs its pair at the same place here, or the loop below reads past
    // the end.
    const QString sliderTitles[][2] = {
        {u"Frame rate:"_s, u"Kare hızı:"_s}, {u"Speed:"_s, u"Hız:"_s},           {u"Opacity:"_s, u"Opaklık:"_s},
        {u"Desaturate:"_s, u"Doygunluğu azalt:"_s}, {u"Scale:"_s, u"Ölçek:"_s},
    };
    for (size_t i = 0; i < m_sliderRows.size(); ++i) {
        m_sliderRows[i].label->setText(vantoText(sliderTitles[i][0], sliderTitles[i][1], l));
        m_sliderRows[i].reset->setToolTip(vantoText(u"Reset to default"_s, u"Varsayılana sıfırla"_s, l));
    }
    m_maskLabel->setText(vantoText(u"Mask:"_s, u"Maske:"_s, l));
    m_maskPicker->setTitles({title(masks[0], l), title(masks[1], l), title(masks[2], l)});
    m_animateLabelToggle->setText(vantoText(u"Animate label + icon together"_s, u"Etiket + simge birlikte animasyon"_s, l));
    // The header depends on the language and also on the selected profile, so sync() writes it as
    // well.
    m_activeHeader->setText(m_uiState->activeHeaderLabel(m_effects, l));
}

// The UI state answers with a pointer to member, which is applied to m_effects here. The result
// refers into m_effects itself and is not a copy.
const DockEffectSettings &DockEffectsEditorView::activeSettings() const
{
    return m_effects.*(m_uiState->activeProfile(m_effects));
}

void DockEffectsEditorView::sync()
{
    const DockEffectSettings &settings = activeSettings();
    // The list is taken once, so that exactly the widgets blocked here are unblocked below.
    // Without the block, showing an enabled configuration in an unchecked toggle would emit
    // toggled, run edit() and announce a change that the user never made.
    const QList<QWidget *> controls = findChildren<QWidget *>();
    for (QWidget *control : controls)
        control->blockSignals(true);

    m_enableToggle->setChecked(m_effects.isEnabled);
    m_body->setEnabled(m_effects.isEnabled);
    // Setting a null effect deletes the installed one. In the disabled case an effect already in
    // place is kept, so repeated syncs do not build a new one each time.
    if (m_effects.isEnabled) {
        m_body->setGraphicsEffect(nullptr);
    } else if (!m_body->graphicsEffect()) {
        auto *dimming = new QGraphicsOpacityEffect(m_body);
        dimming->setOpacity(0.48);
        m_body->setGraphicsEffect(dimming);
    }
    m_separateClosedToggle->setChecked(m_effects.useSeparateClosedSettings);
    m_statePicker->setCurrentIndex(m_uiState->previewState());
    // A selector can be used only while its switch is on. Its current index is still shown when it
    // is disabled.
    m_statePicker->setEnabled(m_effects.useSeparateClosedSettings);
    m_separateBatteryToggle->setChecked(m_effects.useSeparateBatterySettings);
    m_powerPicker->setCurrentIndex(m_uiState->previewPower());
    m_powerPicker->setEnabled(m_effects.useSeparateBatterySettings);
    m_activeHeader->setText(m_uiState->activeHeaderLabel(m_effects, m_language));
    // A style missing from the table would give 7, one past the last row, which the combo box
    // shows as no selection.
    m_animationPicker->setCurrentIndex(int(std::find(std::begin(animationStyles), std::end(animationStyles), settings.animationStyle) -
                                           std::begin(animationStyles)));
    // The readout is formed from the stored settings and not from the slider, so it gives the
    // stored number even where the slider cannot stand at it.
    for (SliderRow &row : m_sliderRows) {
        row.slider->showValue(row.read(settings));
        row.readoutLabel->setText(row.readout(settings));
    }
    m_maskPicker->setCurrentIndex(int(std::find(std::begin(masks), std::end(masks), settings.mask) - std::begin(masks)));
    m_animateLabelToggle->setChecked(settings.animateLabelWithIcon);

    for (QWidget *control : controls)
        control->blockSignals(false);
    // Gets the same profile the controls now show, along with the master switch and whether the
    // running state is selected.
    m_tray->showProfile(m_preview, settings, m_effects.isEnabled,
                        m_uiState->previewState() == DockEffectsEditorUIState::running);
}

// The one way a user's change enters m_effects. The new value is stored before the signal, so a
// listener that calls effects() sees it, and sync() runs after, so a value the listener set
// through setEffects() is the one displayed.
void DockEffectsEditorView::edit(const std::function<void(DockIconEffectsConfig &)> &change)
{
    DockIconEffectsConfig changed = m_effects;
    change(changed);
    m_effects = changed;
    emit effectsEdited(m_effects);
    sync();
}

// The profile is settled before the change is applied, and the pointer to member is then used on
// the copy that edit() hands over. With one shared profile in use, every selector position that
// resolves to it edits the same settings.
void DockEffectsEditorView::editProfile(const std::function<void(DockEffectSettings &)> &change)
{
    const DockEffectsEditorUIState::Profile profile = m_uiState->activeProfile(m_effects);
    edit([&](DockIconEffectsConfig &e) { change(e.*profile); });
}

// Emits nothing. When vantoAssign() reports no change the method stops, so a screen that hands the
// value back from effectsEdited() does not start another sync.
void DockEffectsEditorView::setEffects(const DockIconEffectsConfig &effects)
{
    if (!vantoAssign(m_effects, effects))
        return;
    sync();
}

void DockEffectsEditorView::setPreviewInputs(const ClonePreviewInputs &preview)
{
    // A name typed on is drawn only when it changes the picture.
    const bool alike = drawsAlike(m_preview, preview);
    // Stored even when the picture stays the same, so that the next sync() passes the latest
    // inputs to the tray.
    m_preview = preview;
    if (!alike)
        sync();
}

// Needs no sync(): applyLanguage() also rewrites the profile header, and the slider readouts take
// no language.
void DockEffectsEditorView::setLanguage(VantoLanguage language)
{
    if (!vantoAssign(m_language, language))
        return;
    applyLanguage();
}
