#pragma once

// Whether the application starts when the user logs in: an autostart entry of the desktop
// session that starts this program.
namespace VantoLaunchAtLogin {

bool isEnabled();
// False when the entry could not be written or removed.
bool setEnabled(bool enabled);

} // namespace VantoLaunchAtLogin
