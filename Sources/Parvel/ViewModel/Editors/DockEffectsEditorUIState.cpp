/*
 * Maps the two preview selectors, app state and power source, to one of the four effect profiles
 * and to the header text that names it. The setters pass the field, the new value and its change
 * signal to vantoAssign. activeProfile() and activeHeaderLabel() keep no result: they combine the
 * stored selectors with the two switches of the record given, so both have to be asked again after
 * a selector or a switch changes.
 */
#include "Parvel/ViewModel/Editors/DockEffectsEditorUIState.h"

#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/State/VantoAssign.h"

using namespace Qt::StringLiterals;

DockEffectsEditorUIState::DockEffectsEditorUIState(QObject *parent)
    : QObject(parent)
{
}

void DockEffectsEditorUIState::setPreviewState(int state)
{
    vantoAssign(m_previewState, state, this, &DockEffectsEditorUIState::previewStateChanged);
}

void DockEffectsEditorUIState::setPreviewPower(int power)
{
    vantoAssign(m_previewPower, power, this, &DockEffectsEditorUIState::previewPowerChanged);
}

DockEffectsEditorUIState::Profile DockEffectsEditorUIState::activeProfile(const DockIconEffectsConfig &effects) const
{
    // A switch that is off overrides its selector: with closed chosen and
    // useSeparateClosedSettings off, isRunning is true and a running profile results.
    const bool isRunning = m_previewState == running || !effects.useSeparateClosedSettings;
    const bool onBattery = m_previewPower == battery && effects.useSeparateBatterySettings;
    // The result is a pointer to member, not a reference into `effects`, so the caller can apply
    // it to another copy of the record to read or write the same profile.
    if (isRunning)
        return onBattery ? &DockIconEffectsConfig::runningBattery : &DockIconEffectsConfig::runningAC;
    return onBattery ? &DockIconEffectsConfig::closedBattery : &DockIconEffectsConfig::closedAC;
}

QString DockEffectsEditorUIState::activeHeaderLabel(const DockIconEffectsConfig &effects, VantoLanguage language) const
{
    QString power;
    if (!effects.useSeparateBatterySettings)
        power = vantoText(u"AC & battery"_s, u"AC & pil"_s, language);
    else if (m_previewPower != ac)
        power = vantoText(u"Battery"_s, u"Pil"_s, language);
    else
        power = vantoText(u"AC"_s, u"AC"_s, language);
    // One sentence per state, the power source its value: a language orders its own words.
    if (m_previewState != running && effects.useSeparateClosedSettings)
        return vantoText(u"App closed settings ("_s + power + u')', u"Uygulama kapalıyken ayarlar ("_s + power + u')', language);
    return vantoText(u"App running settings ("_s + power + u')', u"Uygulama çalışırken ayarlar ("_s + power + u')', language);
}
