/*
 * Turns the stored preference into a choice between following the system and one fixed language,
 * and resolves that choice back to a language when asked.
 */
#include "VantoKit/Foundation/Localization/VantoLanguageSelection.h"

VantoLanguageSelection VantoLanguageSelection::current()
{
    if (VantoLanguage::isFollowingSystem())
        return system();
    return explicitLanguage(VantoLanguage::current());
}

VantoLanguage VantoLanguageSelection::resolvedLanguage() const
{
    return m_language ? *m_language : VantoLanguage::systemResolved();
}
