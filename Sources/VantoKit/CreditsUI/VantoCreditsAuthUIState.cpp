/*
 * Each setter passes its field, the new value and the matching change signal to vantoAssign, the
 * one place where the write and the signal are tied together. No setter touches a second field, so
 * opening or closing one section leaves the others as they are.
 */
#include "VantoKit/CreditsUI/VantoCreditsAuthUIState.h"

#include "VantoKit/Foundation/State/VantoAssign.h"

void VantoCreditsAuthUIState::setShowOtherOptions(bool show)
{
    vantoAssign(m_showOtherOptions, show, this, &VantoCreditsAuthUIState::showOtherOptionsChanged);
}

void VantoCreditsAuthUIState::setShowManualToken(bool show)
{
    vantoAssign(m_showManualToken, show, this, &VantoCreditsAuthUIState::showManualTokenChanged);
}

void VantoCreditsAuthUIState::setManualTokenInput(const QString &input)
{
    vantoAssign(m_manualTokenInput, input, this, &VantoCreditsAuthUIState::manualTokenInputChanged);
}

void VantoCreditsAuthUIState::setShowReconnectOptions(bool show)
{
    vantoAssign(m_showReconnectOptions, show, this, &VantoCreditsAuthUIState::showReconnectOptionsChanged);
}

void VantoCreditsAuthUIState::setCopiedCode(bool copied)
{
    vantoAssign(m_copiedCode, copied, this, &VantoCreditsAuthUIState::copiedCodeChanged);
}
