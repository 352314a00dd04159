/*
 * Reads and switches the autostart entry, which is obtained anew for the running program on each
 * call.
 */
#include "VantoKit/Foundation/Permissions/VantoLaunchAtLogin.h"

#include "Platform/Desktop/AutostartEntry.h"

bool VantoLaunchAtLogin::isEnabled()
{
    return Platform::AutostartEntry::forRunningProgram().isEnabled();
}

bool VantoLaunchAtLogin::setEnabled(bool enabled)
{
    return Platform::AutostartEntry::forRunningProgram().setEnabled(enabled);
}
