/*
 * Builds the settings address of a permission by appending a page name to a fixed privacy prefix,
 * so screenRecording ends in "Privacy_ScreenCapture".
 */
#include "VantoKit/Foundation/Permissions/VantoSystemPermissionKind.h"

QUrl settingsURL(VantoSystemPermissionKind kind)
{
    const auto page = [kind] {
        switch (kind) {
        case VantoSystemPermissionKind::accessibility: return "Accessibility";
        case VantoSystemPermissionKind::screenRecording: return "ScreenCapture";
        case VantoSystemPermissionKind::systemAudio: return "AudioCapture";
        case VantoSystemPermissionKind::fullDiskAccess: return "AllFiles";
        case VantoSystemPermissionKind::filesAndFolders: return "FilesAndFolders";
        case VantoSystemPermissionKind::automation: return "Automation";
        case VantoSystemPermissionKind::camera: return "Camera";
        case VantoSystemPermissionKind::microphone: return "Microphone";
        case VantoSystemPermissionKind::localNetwork: return "LocalNetwork";
        }
        // Reached only by a value outside the enumerators, such as a cast integer; the address
        // then stops after "Privacy_". Without a default case, compilers can warn when a new kind
        // is not handled.
        return "";
    }();
    return QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_")
                + QLatin1String(page));
}
