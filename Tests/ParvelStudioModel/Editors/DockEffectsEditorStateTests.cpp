/*
 * Checks the calculations behind the Dock effects editor and its preview, mostly with tables of
 * inputs and expected results. Two selectors and two switches together decide which of four stored
 * profiles is edited and how its header reads. From there the preview needs a timer interval, a
 * phase and the effect to show at rest, which are computed from plain values without a running
 * timer. The last test covers the number texts shown beside the settings, including values no
 * integer type could hold.
 */
#include "Support/LanguageEnvironment.h"

#include "Parvel/ViewModel/Editors/AppearanceReadouts.h"
#include "Parvel/ViewModel/Editors/DockEffectsEditorUIState.h"
#include "Parvel/ViewModel/Editors/DockPreviewAnimation.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

using Profile = DockEffectsEditorUIState::Profile;

// A selector counts only while its own switch is on. Closed and battery with just the closed
// switch on gives closedAC, labelled "AC & battery" since that profile then serves both sources;
// with just the battery switch on it gives runningBattery. With both switches off every choice
// ends at runningAC.
TEST(DockEffectsEditorState, SelectorsAndSwitchesChooseTheEditedProfile)
{
    const struct {
        int state;
        int power;
        bool separateClosed;
        bool separateBattery;
        // A pointer to a member, so the expected value names which profile of the config is
        // edited, independent of the settings stored in it.
        Profile profile;
        const char16_t *english;
        const char16_t *turkish;
    } cases[] = {
        {0, 0, true, false, &DockIconEffectsConfig::runningAC, u"App running settings (AC & battery)", u"Uygulama çalışırken ayarlar (AC & pil)"},
        {0, 0, false, true, &DockIconEffectsConfig::runningAC, u"App running settings (AC)", u"Uygulama çalışırken ayarlar (AC)"},
        {0, 1, true, false, &DockIconEffectsConfig::runningAC, u"App running settings (AC & battery)", u"Uygulama çalışırken ayarlar (AC & pil)"},
        {0, 1, false, true, &DockIconEffectsConfig::runningBattery, u"App running settings (Battery)", u"Uygulama çalışırken ayarlar (Pil)"},
        {1, 0, false, false, &DockIconEffectsConfig::runningAC, u"App running settings (AC & battery)", u"Uygulama çalışırken ayarlar (AC & pil)"},
        {1, 0, true, true, &DockIconEffectsConfig::closedAC, u"App closed settings (AC)", u"Uygulama kapalıyken ayarlar (AC)"},
        {1, 1, false, false, &DockIconEffectsConfig::runningAC, u"App running settings (AC & battery)", u"Uygulama çalışırken ayarlar (AC & pil)"},
        {1, 1, false, true, &DockIconEffectsConfig::runningBattery, u"App running settings (Battery)", u"Uygulama çalışırken ayarlar (Pil)"},
        {1, 1, true, false, &DockIconEffectsConfig::closedAC, u"App closed settings (AC & battery)", u"Uygulama kapalıyken ayarlar (AC & pil)"},
        {1, 1, true, true, &DockIconEffectsConfig::closedBattery, u"App closed settings (Battery)", u"Uygulama kapalıyken ayarlar (Pil)"},
    };
    for (const auto &c : cases) {
        DockEffectsEditorUIState state;
        state.setPreviewState(c.state);
        state.setPreviewPower(c.power);
        DockIconEffectsConfig effects;
        effects.useSeparateClosedSettings = c.separateClosed;
        effects.useSeparateBatterySettings = c.separateBattery;
        // The master switch plays no part.
        for (bool enabled : {false, true}) {
            effects.isEnabled = enabled;
            EXPECT_EQ(state.activeProfile(effects), c.profile) << c.state << c.power << c.separateClosed << c.separateBattery;
            EXPECT_EQ(state.activeHeaderLabel(effects, VantoLanguage::en), QString::fromUtf16(c.english));
            EXPECT_EQ(state.activeHeaderLabel(effects, VantoLanguage::tr), QString::fromUtf16(c.turkish));
        }
    }
}

// The state's words and the power source's stand in one sentence, ordered as the language
// orders them (Japanese brackets of its own), never two translations set side by side.
TEST(DockEffectsEditorState, TheHeaderIsOneTranslatedSentence)
{
    LanguageEnvironment environment;
    struct Case {
        VantoLanguage language;
        int state;
        const char16_t *text;
    };
    const Case cases[] = {
        {VantoLanguage::de, DockEffectsEditorUIState::running, u"Einstellungen bei laufender App (Akku)"},
        {VantoLanguage::de, DockEffectsEditorUIState::closed, u"Einstellungen bei geschlossener App (Akku)"},
        {VantoLanguage::ja, DockEffectsEditorUIState::running, u"アプリ実行中の設定（バッテリー）"},
        {VantoLanguage::fr, DockEffectsEditorUIState::closed, u"Paramètres quand l’application est fermée (Batterie)"},
    };
    // Both switches are on, as otherwise the selectors would have no effect and the closed and
    // battery wordings could not appear.
    DockIconEffectsConfig effects;
    effects.useSeparateClosedSettings = true;
    effects.useSeparateBatterySettings = true;
    for (const Case &c : cases) {
        DockEffectsEditorUIState state;
        state.setPreviewState(c.state);
        state.setPreviewPower(DockEffectsEditorUIState::battery);
        EXPECT_EQ(state.activeHeaderLabel(effects, c.language), QString::fromUtf16(c.text)) << c.language.rawValue().toStdString();
    }
}

// Both selectors start at 0, so setting the state to 0 is silent, the first 1 signals and the
// second 1 is silent again: three calls, one signal.
TEST(DockEffectsEditorState, SelectorsSignalOnlyWhenTheyChange)
{
    DockEffectsEditorUIState state;
    QSignalSpy stateSpy(&state, &DockEffectsEditorUIState::previewStateChanged);
    QSignalSpy powerSpy(&state, &DockEffectsEditorUIState::previewPowerChanged);
    EXPECT_EQ(state.previewState(), 0);
    EXPECT_EQ(state.previewPower(), 0);
    state.setPreviewState(0);
    state.setPreviewState(1);
    state.setPreviewState(1);
    state.setPreviewPower(1);
    EXPECT_EQ(stateSpy.count(), 1);
    EXPECT_EQ(powerSpy.count(), 1);
}

TEST(DockPreviewAnimation, IntervalAndPhaseFollowFrameRateSpeedAndTime)
{
    // The interval is 1000 divided by the frame rate, cut to a whole number, with the rate held
    // between 1 and 30. So 24 gives 41 (from 41.67), 60 is treated as 30 and gives 33, and zero or
    // a negative rate gives 1000 instead of a division by zero.
    const struct {
        qint64 fps;
        int interval;
    } rates[] = {{std::numeric_limits<qint64>::min(), 1000}, {-5, 1000}, {0, 1000}, {1, 1000}, {10, 100}, {24, 41},
                 {30, 33}, {60, 33}, {std::numeric_limits<qint64>::max(), 33}};
    for (const auto &r : rates)
        EXPECT_EQ(DockPreviewAnimation::frameIntervalMilliseconds(r.fps), r.interval) << r.fps;

    const double twoPi = 2 * std::numbers::pi;
    // The phase is seconds times speed percent / 100 times 2.8, reduced by full turns. One second
    // at 25 % gives 0.7; two seconds at 100 % give 5.6, still below a turn of about 6.283; 1000
    // seconds at 300 % give 8400, which has to be wrapped.
    const struct {
        double seconds;
        double speed;
        double phase;
    } phases[] = {
        {0, 100, 0},
        {1, 100, 2.8},
        {2, 100, std::fmod(5.6, twoPi)},
        {1, 200, 5.6},
        {1, 25, 0.7},
        {10, 0, 0},
        {-1, 100, -2.8}, // the sign of the dividend
        {1000, 300, std::fmod(1000 * 3 * 2.8, twoPi)},
    };
    for (const auto &p : phases)
        EXPECT_NEAR(DockPreviewAnimation::phase(p.seconds, p.speed), p.phase, 1e-9) << p.seconds << " s at " << p.speed << " %";

    // The frame rate has no say in the phase: the same moment gives the same phase.
    const QDateTime moment(QDate(2001, 1, 1), QTime(0, 0, 10), Qt::UTC);
    // Seconds count from the start of 2001 in UTC, so ten seconds into that day is 10.
    // Milliseconds must be kept as a fraction, or the phase would move only once a second.
    EXPECT_DOUBLE_EQ(DockPreviewAnimation::referenceSeconds(moment), 10);
    EXPECT_DOUBLE_EQ(DockPreviewAnimation::referenceSeconds(moment.addMSecs(250)), 10.25);
}

TEST(DockPreviewAnimation, StillUnlessEnabledAndAnimated)
{
    // One set of settings is varied in two ways: the effects are switched off, or the style is
    // none. Either alone is enough to stop the animation.
    DockEffectSettings pulse;
    pulse.animationStyle = DockAnimationStyle::pulse;
    pulse.opacityPercent = 40;
    EXPECT_TRUE(DockPreviewAnimation::isAnimated(true, pulse));
    EXPECT_FALSE(DockPreviewAnimation::isAnimated(false, pulse));
    DockEffectSettings still = pulse;
    still.animationStyle = DockAnimationStyle::none;
    EXPECT_FALSE(DockPreviewAnimation::isAnimated(true, still));
    // The two still cases differ in what is shown: switched off, the stored settings are ignored
    // for the defaults; switched on without a style, they are shown unchanged, the 40 % opacity
    // included.
    EXPECT_EQ(DockPreviewAnimation::stillEffect(false, pulse), DockEffectSettings::defaultSettings());
    EXPECT_EQ(DockPreviewAnimation::stillEffect(true, still), still);
}

TEST(AppearanceReadouts, ShowAnyStoredNumberCutTowardsZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Fractions are dropped, not rounded: 57.9 shows 57 and -45.7 shows -45, while -0.4 shows 0
    // without a minus sign. 1e20 and -9.3e18 lie outside the 64-bit integer range, so a plain cast
    // to such an integer could not produce these texts. NaN and the infinities have texts of their
    // own.
    const struct {
        double value;
        const char16_t *shown;
    } cases[] = {
        {57.9, u"57"},   {16.0, u"16"},  {-45.0, u"-45"}, {-45.7, u"-45"}, {-0.4, u"0"},
        {0, u"0"},       {1e20, u"100000000000000000000"}, {-9.3e18, u"-9300000000000000000"},
        {std::nan(""), u"NaN"}, {inf, u"∞"}, {-inf, u"-∞"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AppearanceReadouts::wholeNumber(c.value), QString::fromUtf16(c.shown)) << c.value;
        // The percent form is the same text with a sign appended, for NaN and the infinities as
        // well.
        EXPECT_EQ(AppearanceReadouts::percent(c.value), QString::fromUtf16(c.shown) + u'%');
    }
}

} // namespace
