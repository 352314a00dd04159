/*
 * Mirrors in one flag whether the stored preference is to follow the system, and carries out
 * choices for the language controls. Both choose functions update the flag before the host's
 * callback runs, so a control refreshed from within it already shows the new state.
 */
#include "VantoKit/FoundationUI/Localization/VantoLanguagePickerState.h"

#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/State/VantoAssign.h"

VantoLanguagePickerState::VantoLanguagePickerState(QObject *parent)
    : QObject(parent)
    , m_isFollowingSystem(VantoLanguage::isFollowingSystem())
{
}

void VantoLanguagePickerState::setFollowingSystem(bool following)
{
    vantoAssign(m_isFollowingSystem, following, this, &VantoLanguagePickerState::isFollowingSystemChanged);
}

void VantoLanguagePickerState::syncFromDefaults()
{
    setFollowingSystem(VantoLanguage::isFollowingSystem());
}

QString VantoLanguagePickerState::systemEntryText(VantoLanguage language)
{
    return vantoText(QStringLiteral("System Language"), QStringLiteral("Sistem Dili"), language) + QStringLiteral(" (") +
           VantoLanguage::systemResolved().nativeName() + QLatin1Char(')');
}

void VantoLanguagePickerState::chooseSystem(const std::function<void(VantoLanguage)> &onSelect)
{
    setFollowingSystem(true);
    VantoLanguage::applyFollowSystem([&onSelect] {
        if (onSelect)
            onSelect(VantoLanguage::systemResolved());
    });
}

void VantoLanguagePickerState::chooseLanguage(VantoLanguage language, const std::function<void(VantoLanguage)> &onSelect)
{
    // Stored before the callback, because a host that answers with `setLanguage` makes the control
    // read the preference again, and the old one would undo the flag.
    VantoLanguage::setCurrent(language);
    setFollowingSystem(false);
    if (onSelect)
        onSelect(language);
}
