#pragma once

#include <QString>

// The privacy gates a desktop may put between a program and the user's things. Linux has
// none of them: a program may use the accessibility interfaces, capture the screen (an X11
// client reads any window) and open whatever its file permissions allow, without consent.
namespace Platform::PrivacyAccess {

bool isAccessibilityTrusted();
bool isScreenCaptureAllowed();
bool isFullDiskAccessAllowed();

// Opens the system's settings page for one privacy permission. There are no such pages,
// so nothing opens and the answer is false.
bool openSettingsPage(const QString &address);

} // namespace Platform::PrivacyAccess
