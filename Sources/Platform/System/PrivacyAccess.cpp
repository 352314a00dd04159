/*
 * Fixed answers with no system call behind them: the permission checks report granted, and
 * openSettingsPage ignores its address.
 */
#include "Platform/System/PrivacyAccess.h"

namespace Platform::PrivacyAccess {

bool isAccessibilityTrusted()
{
    return true;
}

bool isScreenCaptureAllowed()
{
    return true;
}

bool isFullDiskAccessAllowed()
{
    return true;
}

bool openSettingsPage(const QString &)
{
    return false;
}

} // namespace Platform::PrivacyAccess
