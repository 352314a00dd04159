/*
 * Drives the dock effects editor and its live preview tray, checking which profile the controls
 * edit, what they display and when the preview animates. Most tests wrap the editor in
 * BoundEditor, which writes each emitted edit back to `value` and counts the signals. State and
 * power are selected through uiState(), while sliders, buttons and labels are looked up by object
 * name, so those names are part of what the tests depend on. The tray tests mostly replace the
 * composer, and one also the clock, to record what is drawn without rendering a real icon. Tests
 * that need a visible widget show the editor and call settle() before they look at it.
 */
#include "Parvel/Editors/DockEffectsEditorView.h"
#include "Parvel/Editors/LiveDockPreviewTray.h"
#include "Parvel/ViewModel/Editors/AppearanceReadouts.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "ParvelUI/ViewTesting.h"
#include "Support/TempHome.h"
#include "VantoKit/Chrome/VantoStyledButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// The source path is made up; one tray test compares it with the path that reaches the composer.
ClonePreviewInputs appPreview()
{
    ClonePreviewInputs inputs;
    inputs.displayName = u"Slack Work"_s;
    inputs.sourceAppPath = u"/nowhere/Slack.app"_s;
    return inputs;
}

// Four profiles that differ from each other and from the defaults.
DockIconEffectsConfig distinctProfiles()
{
    DockIconEffectsConfig effects;
    effects.isEnabled = true;
    // Points into the local config, so the loop below fills in its four profiles directly.
    DockEffectSettings *profiles[] = {&effects.runningAC, &effects.runningBattery, &effects.closedAC, &effects.closedBattery};
    for (int i = 0; i < 4; ++i) {
        profiles[i]->animationStyle = DockAnimationStyle::wobble;
        // The index sets the profiles apart: runningAC gets 12 fps and 150 % speed, closedBattery
        // 15 fps and 180 %. An edit that lands in the wrong profile then shows up in a comparison.
        // The percentages are multiples of 5, which puts them exactly on slider positions.
        profiles[i]->fps = 12 + i;
        profiles[i]->speedPercent = 150 + 10 * i;
        profiles[i]->opacityPercent = 50 + 5 * i;
        profiles[i]->desaturatePercent = 20 + 5 * i;
        profiles[i]->scalePercent = 80 + 5 * i;
    }
    return effects;
}

// An editor that applies each edit to `value`, as an embedding screen does.
struct BoundEditor {
    explicit BoundEditor(const DockIconEffectsConfig &effects, bool compact = true,
                         VantoLanguage language = VantoLanguage::en, ClonePreviewInputs preview = appPreview())
        : value(effects)
        , editor(effects, preview, language, compact, StudioWidgets::accent())
        , edits(&editor, &DockEffectsEditorView::effectsEdited)
    {
        // The editor is also the context object, so the connection ends with it. The lambda holds
        // `this`, which stays valid because the editor is a member of the same object.
        QObject::connect(&editor, &DockEffectsEditorView::effectsEdited, &editor,
                         [this](const DockIconEffectsConfig &e) { value = e; });
    }
    // The default type serves callers that only need geometry or the enabled state.
    template <class T = QWidget>
    T *find(const QString &name) const
    {
        return child<T>(&editor, name);
    }

    // The order of these members matters, as they are constructed in it: the spy attaches to the
    // editor and so must come after it. `value` comes first and therefore outlives the editor that
    // writes to it.
    DockIconEffectsConfig value;
    DockEffectsEditorView editor;
    QSignalSpy edits;
};

// A closed profile is edited only when state is 1 and the closed settings are separate, a battery
// profile only when power is 1 and the battery settings are separate. With both selectors at 1 but
// only battery separate, the sliders edit runningBattery. The header reads "AC & battery" whenever
// battery has no settings of its own.
TEST(DockEffectsEditor, TheSelectorsAndSwitchesDecideWhichProfileTheSlidersEdit)
{
    using Profile = DockEffectSettings DockIconEffectsConfig::*;
    const struct {
        int state;
        int power;
        bool separateClosed;
        bool separateBattery;
        // A pointer to member lets the row name the profile once and apply it to both the starting
        // config and the expected one.
        Profile edited;
        const char16_t *english;
        const char16_t *turkish;
    } rows[] = {
        {0, 0, true, true, &DockIconEffectsConfig::runningAC, u"App running settings (AC)", u"Uygulama çalışırken ayarlar (AC)"},
        {0, 1, true, false, &DockIconEffectsConfig::runningAC, u"App running settings (AC & battery)", u"Uygulama çalışırken ayarlar (AC & pil)"},
        {0, 1, false, true, &DockIconEffectsConfig::runningBattery, u"App running settings (Battery)", u"Uygulama çalışırken ayarlar (Pil)"},
        {1, 0, false, true, &DockIconEffectsConfig::runningAC, u"App running settings (AC)", u"Uygulama çalışırken ayarlar (AC)"},
        {1, 0, true, false, &DockIconEffectsConfig::closedAC, u"App closed settings (AC & battery)", u"Uygulama kapalıyken ayarlar (AC & pil)"},
        {1, 1, false, false, &DockIconEffectsConfig::runningAC, u"App running settings (AC & battery)", u"Uygulama çalışırken ayarlar (AC & pil)"},
        {1, 1, false, true, &DockIconEffectsConfig::runningBattery, u"App running settings (Battery)", u"Uygulama çalışırken ayarlar (Pil)"},
        {1, 1, true, false, &DockIconEffectsConfig::closedAC, u"App closed settings (AC & battery)", u"Uygulama kapalıyken ayarlar (AC & pil)"},
        {1, 1, true, true, &DockIconEffectsConfig::closedBattery, u"App closed settings (Battery)", u"Uygulama kapalıyken ayarlar (Pil)"},
    };
    for (const auto &row : rows) {
        for (VantoLanguage language : {VantoLanguage::en, VantoLanguage::tr}) {
            DockIconEffectsConfig effects = distinctProfiles();
            effects.useSeparateClosedSettings = row.separateClosed;
            effects.useSeparateBatterySettings = row.separateBattery;
            BoundEditor bound(effects, true, language);
            // The user picks the segments; a segment whose switch is off is disabled.
            auto *state = bound.find<StudioWidgets::SegmentedPicker>(u"statePicker"_s);
            auto *power = bound.find<StudioWidgets::SegmentedPicker>(u"powerPicker"_s);
            bound.editor.uiState().setPreviewState(row.state);
            bound.editor.uiState().setPreviewPower(row.power);
            EXPECT_EQ(state->isEnabled(), row.separateClosed);
            EXPECT_EQ(power->isEnabled(), row.separateBattery);
            // A disabled selector keeps the chosen segment; the choice just has no effect on the
            // profile being edited.
            EXPECT_EQ(state->currentIndex(), row.state);
            EXPECT_EQ(labelText(&bound.editor, u"activeHeaderLabel"_s),
                      QString::fromUtf16(language == VantoLanguage::en ? row.english : row.turkish));

            const DockEffectSettings before = effects.*(row.edited);
            EXPECT_EQ(labelText(&bound.editor, u"speedReadout"_s), AppearanceReadouts::percent(before.speedPercent));
            auto *speed = bound.find<StudioWidgets::SteppedSlider>(u"speedSlider"_s);
            speed->setValue(speed->maximum());
            // Starts from the whole original config and changes one field, so the comparison also
            // proves that the other profiles and the switches were left alone.
            DockIconEffectsConfig expected = effects;
            (expected.*(row.edited)).speedPercent = 300;
            EXPECT_EQ(bound.value, expected) << row.state << row.power << row.separateClosed << row.separateBattery;
            EXPECT_EQ(labelText(&bound.editor, u"speedReadout"_s), u"300%"_s);
        }
    }
}

// With both switches on and both selectors at 1 the active profile is closedBattery, so each reset
// may touch only that one.
TEST(DockEffectsEditor, EachResetRestoresOneFieldOfTheActiveProfile)
{
    const DockEffectSettings &defaults = DockEffectSettings::defaultSettings();
    const struct {
        const char16_t *row;
        // Applies the same reset to the expected profile; it changes a single field and leaves the
        // others at their distinct values.
        std::function<void(DockEffectSettings &)> expect;
    } resets[] = {
        {u"frameRate", [&](DockEffectSettings &s) { s.fps = defaults.fps; }},
        {u"speed", [&](DockEffectSettings &s) { s.speedPercent = defaults.speedPercent; }},
        {u"opacity", [&](DockEffectSettings &s) { s.opacityPercent = defaults.opacityPercent; }},
        {u"desaturate", [&](DockEffectSettings &s) { s.desaturatePercent = defaults.desaturatePercent; }},
        {u"scale", [&](DockEffectSettings &s) { s.scalePercent = defaults.scalePercent; }},
    };
    for (const auto &reset : resets) {
        DockIconEffectsConfig effects = distinctProfiles();
        effects.useSeparateClosedSettings = true;
        effects.useSeparateBatterySettings = true;
        BoundEditor bound(effects);
        bound.editor.uiState().setPreviewState(1);
        bound.editor.uiState().setPreviewPower(1);
        bound.find<QAbstractButton>(QString::fromUtf16(reset.row) + u"Reset"_s)->click();
        DockIconEffectsConfig expected = effects;
        reset.expect(expected.closedBattery);
        EXPECT_EQ(bound.value, expected) << QString::fromUtf16(reset.row).toStdString();
        // The comparison above already covers these profiles, but checking them one by one tells
        // which was changed by mistake.
        EXPECT_EQ(bound.value.runningAC, effects.runningAC);
        EXPECT_EQ(bound.value.runningBattery, effects.runningBattery);
        EXPECT_EQ(bound.value.closedAC, effects.closedAC);
        // Counts from construction on, so the two selector changes before the click must not have
        // emitted an edit.
        EXPECT_EQ(bound.edits.count(), 1);
    }
}

// No selector is touched, so the edits go to runningAC. The frame rate slider is offset by one:
// positions 0 to 29 stand for 1 to 30 fps.
TEST(DockEffectsEditor, SlidersWriteTheirSteps)
{
    BoundEditor bound(distinctProfiles());
    auto *fps = bound.find<StudioWidgets::SteppedSlider>(u"frameRateSlider"_s);
    EXPECT_EQ(fps->minimum(), 0);
    EXPECT_EQ(fps->maximum(), 29);
    fps->setValue(0);
    EXPECT_EQ(bound.value.runningAC.fps, 1);
    fps->setValue(29);
    EXPECT_EQ(bound.value.runningAC.fps, 30);
    EXPECT_EQ(labelText(&bound.editor, u"frameRateReadout"_s), u"30 FPS"_s);
    // The percentage sliders move in steps of 5, so the value is low + 5 × position. Speed runs
    // from 25 to 300 and thus has its last position at 275 / 5 = 55; scale runs from 60 to 115 and
    // ends at 11.
    const struct {
        const char16_t *slider;
        double DockEffectSettings::*field;
        double low;
        double high;
    } ranges[] = {
        {u"speedSlider", &DockEffectSettings::speedPercent, 25, 300},
        {u"opacitySlider", &DockEffectSettings::opacityPercent, 10, 100},
        {u"desaturateSlider", &DockEffectSettings::desaturatePercent, 0, 100},
        {u"scaleSlider", &DockEffectSettings::scalePercent, 60, 115},
    };
    for (const auto &range : ranges) {
        auto *slider = bound.find<StudioWidgets::SteppedSlider>(QString::fromUtf16(range.slider));
        EXPECT_EQ(slider->maximum(), int((range.high - range.low) / 5));
        slider->setValue(0);
        EXPECT_EQ(bound.value.runningAC.*range.field, range.low);
        slider->setValue(1);
        EXPECT_EQ(bound.value.runningAC.*range.field, range.low + 5);
        slider->setValue(slider->maximum());
        EXPECT_EQ(bound.value.runningAC.*range.field, range.high);
    }
    auto *animation = bound.find<QComboBox>(u"animationPicker"_s);
    ASSERT_EQ(animation->count(), 7);
    EXPECT_EQ(animation->itemText(3), u"Rotate"_s);
    // Emits the signal Qt sends when a user picks an entry. It is emitted directly, as changing
    // the index from code doesn't send it.
    animation->activated(6);
    EXPECT_EQ(bound.value.runningAC.animationStyle, DockAnimationStyle::hueCycle);
    bound.find<StudioWidgets::SegmentedPicker>(u"maskPicker"_s)->segment(2)->click();
    EXPECT_EQ(bound.value.runningAC.mask, IconMaskStyle::circle);
    bound.find<QCheckBox>(u"animateLabelToggle"_s)->click();
    EXPECT_TRUE(bound.value.runningAC.animateLabelWithIcon);
}

// Qt disables children together with their parent, so the master toggle has to live outside the
// body; otherwise effects could not be switched on again.
TEST(DockEffectsEditor, EffectsOffDimAndDisableEverythingButTheMasterToggle)
{
    DockIconEffectsConfig effects = distinctProfiles();
    effects.isEnabled = false;
    BoundEditor bound(effects, false);
    QWidget *body = bound.find(u"effectsBody"_s);
    EXPECT_FALSE(body->isEnabled());
    // The cast relies on the body carrying an opacity effect while the effects are off.
    EXPECT_DOUBLE_EQ(static_cast<QGraphicsOpacityEffect *>(body->graphicsEffect())->opacity(), 0.48);
    for (const QString &name : {u"separateClosedToggle"_s, u"statePicker"_s, u"speedSlider"_s, u"animationPicker"_s,
                                u"maskPicker"_s, u"frameRateReset"_s, u"animateLabelToggle"_s})
        EXPECT_FALSE(bound.find(name)->isEnabled()) << name.toStdString();
    EXPECT_TRUE(bound.find(u"enableEffectsToggle"_s)->isEnabled());
    saveView(&bound.editor, u"dock-effects-editor-off"_s, 720);

    bound.find<QCheckBox>(u"enableEffectsToggle"_s)->click();
    DockIconEffectsConfig expected = effects;
    expected.isEnabled = true;
    EXPECT_EQ(bound.value, expected);
    EXPECT_TRUE(body->isEnabled());
    // The opacity effect is taken away once the effects are on, rather than left in place at full
    // opacity.
    EXPECT_EQ(body->graphicsEffect(), nullptr);
}

// Sliders hold their position within their range, while the readouts and the stored config keep
// the real value: 60 fps sits at position 29, reads "60 FPS" and remains 60.
TEST(DockEffectsEditor, StoredValuesOutsideTheRangesShowAndStayStored)
{
    DockIconEffectsConfig effects = distinctProfiles();
    effects.runningAC.fps = 60;
    effects.runningAC.speedPercent = 1000;
    effects.runningAC.opacityPercent = 57.9;
    // NaN is unequal even to itself, so the stored values are checked field by field below and
    // this one with std::isnan().
    effects.runningAC.desaturatePercent = std::nan("");
    effects.runningAC.scalePercent = -1e300;
    BoundEditor bound(effects);
    EXPECT_EQ(bound.find<StudioWidgets::SteppedSlider>(u"frameRateSlider"_s)->value(), 29);
    EXPECT_EQ(labelText(&bound.editor, u"frameRateReadout"_s), u"60 FPS"_s);
    EXPECT_EQ(bound.find<StudioWidgets::SteppedSlider>(u"speedSlider"_s)->value(), bound.find<StudioWidgets::SteppedSlider>(u"speedSlider"_s)->maximum());
    EXPECT_EQ(labelText(&bound.editor, u"speedReadout"_s), u"1000%"_s);
    // The fraction is cut off, not rounded: 57.9 shows as 57.
    EXPECT_EQ(labelText(&bound.editor, u"opacityReadout"_s), u"57%"_s);
    EXPECT_EQ(labelText(&bound.editor, u"desaturateReadout"_s), u"NaN%"_s);
    EXPECT_EQ(bound.find<StudioWidgets::SteppedSlider>(u"scaleSlider"_s)->value(), 0);
    EXPECT_TRUE(labelText(&bound.editor, u"scaleReadout"_s).startsWith(u"-1000000000"_s));
    saveView(&bound.editor, u"dock-effects-editor-out-of-range"_s, 344);
    // Moving a slider to the nearest position it has must not count as an edit, or merely opening
    // the editor would overwrite the stored values.
    EXPECT_EQ(bound.edits.count(), 0);
    EXPECT_EQ(bound.editor.effects().runningAC.speedPercent, 1000);
    EXPECT_EQ(bound.editor.effects().runningAC.fps, 60);
    EXPECT_TRUE(std::isnan(bound.editor.effects().runningAC.desaturatePercent));
}

// Opening the editor over unusual stored values and switching the selectors must not cause a save.
// The store writes the file first, and the test then alters its text by hand.
TEST(DockEffectsEditor, BuildingOverAnEditedStoreFileLeavesItByteForByte)
{
    TempHome home;
    ParvelStore store(home.filePath(u"store"_s));
    CloneInstance clone;
    clone.name = u"Edited"_s;
    store.saveClones({clone});
    const QString path = home.filePath(u"store/clones.json"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    // Closed so that the same QFile can be opened again for writing. The second close flushes the
    // new text before the store loads it.
    file.close();
    // Hand edits: out of range, fractional and a frame rate with a fraction.
    text.replace("\"opacityPercent\" : 100", "\"opacityPercent\" : 57.9");
    // The text is spelled as the store writes it, with a space on both sides of the colon, because
    // replace() changes exact matches only. It replaces every occurrence, not just the first.
    text.replace("\"speedPercent\" : 100", "\"speedPercent\" : 999.5");
    text.replace("\"fps\" : 10", "\"fps\" : 0");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();

    const QList<CloneInstance> loaded = store.loadClones();
    ASSERT_EQ(loaded.size(), 1);
    BoundEditor bound(loaded.first().dockEffects);
    // Saves at once on each edit, so a single stray signal would rewrite the file and show up in
    // the comparison below. The store and the loaded list are declared before the editor and
    // outlive it.
    QObject::connect(&bound.editor, &DockEffectsEditorView::effectsEdited, &bound.editor, [&](const DockIconEffectsConfig &e) {
        CloneInstance saved = loaded.first();
        saved.dockEffects = e;
        store.saveClones({saved});
    });
    saveView(&bound.editor, u"dock-effects-editor-edited-file"_s, 344);
    bound.editor.uiState().setPreviewState(1);
    bound.editor.uiState().setPreviewPower(1);
    // Gives pending events a chance to run before the file is read, so that a delayed edit would
    // be noticed too.
    settle();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text);
    EXPECT_EQ(bound.edits.count(), 0);
}

// Every shown part of the editor gets at least the height it asks for: nothing is cut at the bottom.
void expectNothingSqueezed(QWidget *editor, const QString &shot)
{
    for (QWidget *part : editor->findChildren<QWidget *>()) {
        // Asks whether the part would be visible if the editor were, so this works without the
        // editor being on screen and passes over parts that are hidden on purpose.
        if (!part->isVisibleTo(editor))
            continue;
        const std::string name = shot.toStdString() + " " + part->objectName().toStdString();
        // The height of wrapped text depends on the width it was given, so such parts are asked
        // for the height at their current width instead of a fixed hint.
        const int needs = part->hasHeightForWidth() ? part->heightForWidth(part->width()) : part->minimumSizeHint().height();
        EXPECT_GE(part->height(), qMax(needs, part->minimumHeight())) << name;
        // QRect::bottom() is top + height − 1, hence the − 1 here: a part at y 10 with height 20
        // ends at 29, which just fits a parent 30 high.
        EXPECT_LE(part->geometry().bottom(), part->parentWidget()->height() - 1) << name;
    }
}

// The wide layout puts the columns side by side and each label beside its control. The compact one
// stacks the columns and places the mask label above its picker.
TEST(DockEffectsEditor, WideAndCompactLayoutsInBothLanguages)
{
    for (VantoLanguage language : {VantoLanguage::en, VantoLanguage::tr}) {
        const QString suffix = language == VantoLanguage::en ? u"en"_s : u"tr"_s;
        {
            DockIconEffectsConfig effects = distinctProfiles();
            effects.runningAC.animationStyle = DockAnimationStyle::none;
            BoundEditor wide(effects, false, language);
            saveView(&wide.editor, u"dock-effects-editor-wide-"_s + suffix, 720);
            expectNothingSqueezed(&wide.editor, u"wide-"_s + suffix);
            EXPECT_EQ(wide.find(u"leftControlsColumn"_s)->width(), 245);
            QWidget *right = wide.find(u"rightSlidersColumn"_s);
            EXPECT_GT(right->x(), 245 + 16);
            EXPECT_EQ(wide.find(u"maskLabel"_s)->width(), 108);
            // Expects the label centred against the picker. For a picker at y 100 with height 30
            // and a label 16 high, that is 100 + 14 / 2 = 107.
            EXPECT_EQ(wide.find(u"maskLabel"_s)->y(), wide.find(u"maskPicker"_s)->y() + (wide.find(u"maskPicker"_s)->height() - wide.find(u"maskLabel"_s)->height()) / 2);
        }
        {
            BoundEditor compact(distinctProfiles(), true, language);
            saveView(&compact.editor, u"dock-effects-editor-compact-"_s + suffix, 316);
            expectNothingSqueezed(&compact.editor, u"compact-"_s + suffix);
            QWidget *left = compact.find(u"leftControlsColumn"_s);
            QWidget *right = compact.find(u"rightSlidersColumn"_s);
            EXPECT_GE(right->y(), left->y() + left->height() + 12);
            EXPECT_EQ(compact.find(u"speedLabel"_s)->width(), 86);
            // Allows the label to end exactly where the picker starts, but not to overlap it.
            EXPECT_LT(compact.find(u"maskLabel"_s)->y() + compact.find(u"maskLabel"_s)->height(),
                      compact.find(u"maskPicker"_s)->y() + 1);
        }
    }
    BoundEditor turkish(distinctProfiles(), true, VantoLanguage::tr);
    EXPECT_EQ(labelText(&turkish.editor, u"stateLabel"_s), u"Durum:"_s);
    EXPECT_EQ(turkish.find<QCheckBox>(u"enableEffectsToggle"_s)->text(), u"Bu klon için simge efektlerini etkinleştir"_s);
    // The switch happens on a live editor, so widgets that already exist must take on the new
    // texts, including the header that depends on the active profile.
    turkish.editor.setLanguage(VantoLanguage::en);
    EXPECT_EQ(labelText(&turkish.editor, u"stateLabel"_s), u"State:"_s);
    EXPECT_EQ(labelText(&turkish.editor, u"activeHeaderLabel"_s), u"App running settings (AC & battery)"_s);
}

// ---- The live Dock preview ---------------------------------------------------------------

struct ComposerCall {
    CloneKind kind;
    // nullopt when the tray passes no source application, as for a web app.
    std::optional<QString> sourceAppPath;
    DockEffectSettings effect;
    double phase;
    int pixelSize;
};

// The returned function shares ownership of the list. The tests declare `calls` after the editor,
// so it is destroyed first, and the tray can still record into the list until the editor is gone.
IconComposer spyComposer(std::shared_ptr<QList<ComposerCall>> calls)
{
    return [calls](CloneKind kind, const std::optional<QString> &path, const QString &, const std::optional<QString> &,
                   const IconStyleConfig &, const DockEffectSettings &effect, double phase, int pixelSize) {
        calls->append({kind, path, effect, phase, pixelSize});
        // A plain image of the requested size gives the tray a valid frame to show.
        QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(70, 130, 240));
        return image;
    };
}

// The interval is 1000 / fps in whole milliseconds, with fps held between 1 and 30: 0 gives 1000,
// 60 gives 33 and 24 gives 41. The phase is 2.8 × seconds × speed / 100, wrapped at 2π: 4 s at 25
// % gives 2.8, and a speed of 0 stays at 0 however late it is.
TEST(LiveDockPreviewTray, FrameIntervalAndPhaseFollowTheProfileAndTheClock)
{
    // The phase is counted from this moment in UTC, so it depends on the clock and not on when the
    // tray was shown.
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    const struct {
        qint64 fps;
        double speed;
        double seconds;
        int interval;
        double phase;
    } cases[] = {
        {0, 100, 1, 1000, 2.8},  {60, 100, 1, 33, 2.8},   {10, 100, 2, 100, std::fmod(5.6, 2 * std::numbers::pi)},
        {30, 200, 1, 33, 5.6},   {1, 25, 4, 1000, 2.8},   {24, 0, 100, 41, 0},
    };
    for (const auto &c : cases) {
        DockIconEffectsConfig effects;
        effects.isEnabled = true;
        effects.runningAC.animationStyle = DockAnimationStyle::pulse;
        effects.runningAC.fps = c.fps;
        effects.runningAC.speedPercent = c.speed;
        BoundEditor bound(effects);
        LiveDockPreviewTray *tray = bound.editor.tray();
        auto calls = std::make_shared<QList<ComposerCall>>();
        tray->setComposer(spyComposer(calls));
        // The clock stands still, so frames drawn by the timer during settle() all have the same
        // phase. What the lambda refers to outlives the editor.
        tray->setClock([&] { return reference.addMSecs(qint64(c.seconds * 1000)); });
        bound.editor.show();
        settle();
        EXPECT_TRUE(tray->isAnimating());
        EXPECT_EQ(tray->frameInterval(), c.interval) << c.fps;
        EXPECT_NEAR(tray->shownPhase(), c.phase, 1e-9) << c.seconds << " s at " << c.speed << " %";
        ASSERT_FALSE(calls->isEmpty());
        EXPECT_EQ(calls->last().pixelSize, 128);
        // The composer receives the profile as stored, with an fps of 0 or 60 unchanged; only the
        // timer interval is limited.
        EXPECT_EQ(calls->last().effect, effects.runningAC);
    }
}

TEST(LiveDockPreviewTray, NoTimerWhileHiddenOffOrStill)
{
    DockIconEffectsConfig effects;
    effects.isEnabled = true;
    effects.runningAC.animationStyle = DockAnimationStyle::spin;
    effects.runningAC.opacityPercent = 40;
    BoundEditor bound(effects);
    LiveDockPreviewTray *tray = bound.editor.tray();
    auto calls = std::make_shared<QList<ComposerCall>>();
    tray->setComposer(spyComposer(calls));
    EXPECT_FALSE(tray->isAnimating()); // not shown yet
    bound.editor.show();
    settle();
    EXPECT_TRUE(tray->isAnimating());
    // No settle() follows, so the timer has to stop on hiding, and start again on showing, without
    // waiting for further events.
    bound.editor.hide();
    EXPECT_FALSE(tray->isAnimating());
    bound.editor.show();
    EXPECT_TRUE(tray->isAnimating());

    bound.find<QCheckBox>(u"enableEffectsToggle"_s)->click();
    EXPECT_FALSE(tray->isAnimating());
    EXPECT_EQ(calls->last().effect, DockEffectSettings::defaultSettings()); // the plain icon
    EXPECT_EQ(calls->last().phase, 0);

    bound.find<QCheckBox>(u"enableEffectsToggle"_s)->click();
    // Entry 0 is "no animation". The timer stops as it does with effects off, but the composer
    // still gets the stored profile, here with 40 % opacity, rather than the defaults.
    bound.find<QComboBox>(u"animationPicker"_s)->activated(0);
    EXPECT_FALSE(tray->isAnimating());
    EXPECT_EQ(calls->last().effect.opacityPercent, 40); // the profile, still
    EXPECT_EQ(calls->last().phase, 0);
    saveView(&bound.editor, u"dock-preview-still"_s, 344);
}

// Both kinds get the same source path and web address, so the difference in what reaches the
// composer can only come from the kind. The editor is never shown, yet the composer must have been
// called.
TEST(LiveDockPreviewTray, AWebAppGivesTheComposerNoSourcePath)
{
    for (CloneKind kind : {CloneKind::webApp, CloneKind::appInstance}) {
        ClonePreviewInputs preview = appPreview();
        preview.kind = kind;
        preview.webURL = u"https://notion.so"_s;
        DockIconEffectsConfig effects;
        BoundEditor bound(effects, true, VantoLanguage::en, preview);
        auto calls = std::make_shared<QList<ComposerCall>>();
        bound.editor.tray()->setComposer(spyComposer(calls));
        bound.editor.uiState().setPreviewState(1);
        ASSERT_FALSE(calls->isEmpty());
        for (const ComposerCall &call : *calls) {
            EXPECT_EQ(call.kind, kind);
            EXPECT_EQ(call.sourceAppPath, kind == CloneKind::webApp ? std::nullopt : preview.sourceAppPath);
        }
    }
}

// Uses the real composer and compares one pixel before and after the state selector moves from
// running to closed.
TEST(LiveDockPreviewTray, AFrameOfTheRealComposerShowsTheRunningDotOnlyWhileRunning)
{
    DockIconEffectsConfig effects;
    effects.isEnabled = true;
    effects.runningAC.mask = IconMaskStyle::circle;
    BoundEditor bound(effects);
    LiveDockPreviewTray *tray = bound.editor.tray();
    bound.editor.resize(344, bound.editor.sizeHint().height());
    bound.editor.show();
    settle();
    EXPECT_EQ(tray->shownFrame().width(), 128);
    // Draws the tray into an image and returns the pixel where the dot is expected. It is called
    // once per state and renders anew each time.
    auto dotPixel = [&] {
        QImage image(tray->size(), QImage::Format_ARGB32_Premultiplied);
        // Black shows through wherever the tray paints nothing, so a missing dot reads as dark.
        // Leaving DrawWindowBackground out of the flags below keeps the widget's background from
        // covering it.
        image.fill(Qt::black);
        tray->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const int x = image.width() / 2;
        // Integer division makes this 63 / 2 − 2 = 29 pixels below the middle of the tray. It
        // follows the tray's layout, so a change there moves the point to sample.
        const int dotY = tray->height() / 2 + (56 + 3 + 4) / 2 - 2;
        return image.pixelColor(x, dotY);
    };
    const QColor running = dotPixel();
    saveView(tray, u"dock-preview-running"_s, tray->width());
    bound.editor.uiState().setPreviewState(1);
    const QColor closed = dotPixel();
    saveView(tray, u"dock-preview-closed"_s, tray->width());
    // Lightness runs from 0 to 255. The wide gap between the two limits leaves room for smoothed
    // edges and slight differences in colour.
    EXPECT_GT(running.lightness(), 200);
    EXPECT_LT(closed.lightness(), 80);
}

} // namespace
