#include "VantoKit/CreditsUI/VantoCreditsAuthUIState.h"

void VantoCreditsAuthUIState::setShowOtherOptions(bool show)
{
    if (m_showOtherOptions != show)
        emit showOtherOptionsChanged(m_showOtherOptions = show);
}

void VantoCreditsAuthUIState::setShowManualToken(bool show)
{
    if (m_showManualToken != show)
        emit showManualTokenChanged(m_showManualToken = show);
}

void VantoCreditsAuthUIState::setManualTokenInput(const QString &input)
{
    if (m_manualTokenInput != input)
        emit manualTokenInputChanged(m_manualTokenInput = input);
}

void VantoCreditsAuthUIState::setShowReconnectOptions(bool show)
{
    if (m_showReconnectOptions != show)
        emit showReconnectOptionsChanged(m_showReconnectOptions = show);
}

void VantoCreditsAuthUIState::setCopiedCode(bool copied)
{
    if (m_copiedCode != copied)
        emit copiedCodeChanged(m_copiedCode = copied);
}
