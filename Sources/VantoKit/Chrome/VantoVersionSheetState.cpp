#include "VantoKit/Chrome/VantoVersionSheetState.h"

void VantoVersionSheetState::setPresented(bool presented)
{
    if (m_isPresented == presented)
        return;
    m_isPresented = presented;
    emit isPresentedChanged(presented);
}
