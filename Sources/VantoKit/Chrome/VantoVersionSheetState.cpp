/*
 * Routes a change of the presented flag through vantoAssign, with its change signal.
 */
#include "VantoKit/Chrome/VantoVersionSheetState.h"

#include "VantoKit/Foundation/State/VantoAssign.h"

void VantoVersionSheetState::setPresented(bool presented)
{
    vantoAssign(m_isPresented, presented, this, &VantoVersionSheetState::isPresentedChanged);
}
