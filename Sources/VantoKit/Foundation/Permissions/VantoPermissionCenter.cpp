/*
 * Answers questions about system permissions and the folders they guard. Access checks and the
 * settings page go to the platform layer, while signature status and folder rules are worked out
 * here from paths and text. The two folder functions normalise their paths before comparing them
 * and share one list of Library subfolders: one names the category a path falls in, the other
 * decides whether a scan from a given root leaves a folder out.
 */
#include "VantoKit/Foundation/Permissions/VantoPermissionCenter.h"

#include "Platform/Files/Folders.h"
#include "Platform/System/PrivacyAccess.h"

#include <QFileInfo>
#include <QStringList>

namespace {

// Inside the home folder's "Library", in this order.
const QStringList &tccTrapLibrarySubpaths()
{
    static const QStringList subpaths{
        QStringLiteral("Accounts"),
        QStringLiteral("Application Support/AddressBook"),
        QStringLiteral("Application Support/CallHistoryDB"),
        QStringLiteral("Application Support/MobileSync"),
        QStringLiteral("Application Support/com.apple.TCC"),
        QStringLiteral("Biome"),
        QStringLiteral("Calendars"),
        QStringLiteral("CloudStorage"),
        QStringLiteral("Contacts"),
        QStringLiteral("Containers"),
        QStringLiteral("Cookies"),
        QStringLiteral("Group Containers"),
        QStringLiteral("HomeKit"),
        QStringLiteral("Mail"),
        QStringLiteral("Messages"),
        QStringLiteral("Mobile Documents"),
        QStringLiteral("PersonalizationPortrait"),
        QStringLiteral("Reminders"),
        QStringLiteral("Safari"),
        QStringLiteral("Suggestions"),
    };
    return subpaths;
}

QString normalizedPath(const QString &path)
{
    return Platform::standardizedPath(Platform::expandTilde(path));
}

// `path` is `folder` or lies inside it.
bool isWithin(const QString &path, const QString &folder)
{
    // The added slash keeps siblings out: "/home/a/Documents2" is not within "/home/a/Documents".
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

void VantoPermissionCenter::openSystemSettings(VantoSystemPermissionKind kind)
{
    Platform::PrivacyAccess::openSettingsPage(settingsURL(kind).toString());
}

bool VantoPermissionCenter::isAccessibilityGranted(bool)
{
    return Platform::PrivacyAccess::isAccessibilityTrusted();
}

bool VantoPermissionCenter::isScreenRecordingGranted()
{
    return Platform::PrivacyAccess::isScreenCaptureAllowed();
}

// Neither argument affects the result; the platform layer alone decides it.
bool VantoPermissionCenter::isFullDiskAccessGranted(const QString &, bool)
{
    return Platform::PrivacyAccess::isFullDiskAccessAllowed();
}

VantoCodeSignatureStatus VantoPermissionCenter::codeSignatureStatus(const QString &path)
{
    // Linux signs no programs, so no signing tool is asked, even one found on PATH.
    const QString target = Platform::standardizedPath(path);
    // An empty path or one where nothing exists gives unknown, since there is no code to call
    // unsigned.
    if (target.isEmpty() || !QFileInfo::exists(target))
        return VantoCodeSignatureStatus::unknown();
    return VantoCodeSignatureStatus::unsignedCode();
}

VantoCodeSignatureStatus VantoPermissionCenter::classifyCodeRequirement(const QString &requirement)
{
    const QString trimmed = requirement.trimmed();
    if (trimmed.isEmpty())
        return VantoCodeSignatureStatus::unknown();
    // Lower case serves the matching only; the status keeps the trimmed text in its own letter
    // case.
    const QString lower = trimmed.toLower();
    // A requirement that names a certificate is stable even when it names a hash as well.
    for (const char *anchor : {"certificate root", "certificate leaf", "anchor apple"})
        if (lower.contains(QLatin1String(anchor)))
            return VantoCodeSignatureStatus::stableCertificate(trimmed);
    if (lower.contains(QLatin1String("cdhash")))
        return VantoCodeSignatureStatus::adHocCDHash(trimmed);
    return VantoCodeSignatureStatus::unknown();
}

std::optional<VantoProtectedFolderCategory> VantoPermissionCenter::classifyProtectedFolder(const QString &path,
                                                                                           const QString &homeDirectory)
{
    const QString p = normalizedPath(path);
    const QString home = normalizedPath(homeDirectory);
    const QString lower = p.toLower();
    // Matches a bundle by the path's end, as in "Trip.photoslibrary", and anything inside it by
    // the extension plus a slash, as in "Trip.photoslibrary/originals". Letter case does not
    // matter here, unlike in the folder comparisons below.
    const auto isLibraryBundle = [&lower](const QString &extension) {
        return lower.endsWith(extension) || lower.contains(extension + QLatin1Char('/'));
    };
    // Bundles are tested before folders, so a photo library kept in Documents is reported as
    // photosLibrary and not as documents.
    if (isLibraryBundle(QStringLiteral(".photoslibrary")))
        return VantoProtectedFolderCategory::photosLibrary;
    if (isLibraryBundle(QStringLiteral(".musiclibrary")) || isLibraryBundle(QStringLiteral(".tvlibrary")))
        return VantoProtectedFolderCategory::mediaLibrary;
    if (isWithin(p, home + QStringLiteral("/Desktop")))
        return VantoProtectedFolderCategory::desktop;
    if (isWithin(p, home + QStringLiteral("/Documents")))
        return VantoProtectedFolderCategory::documents;
    if (isWithin(p, home + QStringLiteral("/Downloads")))
        return VantoProtectedFolderCategory::downloads;
    // Library itself and subfolders outside the list get no category: "Library/Mail/V10" is
    // libraryAppData, "Library/Fonts" is nothing.
    if (isWithin(p, home + QStringLiteral("/Library"))) {
        for (const QString &subpath : tccTrapLibrarySubpaths())
            if (isWithin(p, home + QStringLiteral("/Library/") + subpath))
                return VantoProtectedFolderCategory::libraryAppData;
    }
    return std::nullopt;
}

bool VantoPermissionCenter::shouldSkipSubdirectoryToAvoidTCCPrompts(const QString &path, const QString &explicitRootPath,
                                                                    bool hasFullDiskAccess, const QString &homeDirectory)
{
    if (hasFullDiskAccess)
        return false;
    const QString p = normalizedPath(path);
    const QString root = normalizedPath(explicitRootPath);
    const QString home = normalizedPath(homeDirectory);
    const QString library = home + QStringLiteral("/Library");

    // The chosen root and the folders above it are kept, whatever the rules below say. This test
    // must stay first: with the root "Library/Mail", both that folder and "Library" would
    // otherwise be skipped.
    if (p == root || root.startsWith(p + QLatin1Char('/')))
        return false;
    const QString lower = p.toLower();
    // Only the bundle folder itself matches here, not a path inside it.
    for (const char *extension : {".photoslibrary", ".musiclibrary", ".tvlibrary"})
        if (lower.endsWith(QLatin1String(extension)))
            return true;
    if (!isWithin(root, library) && p == library)
        return true;
    // The root "/" needs its own test, because adding a slash gives "//", which "/home/a" does not
    // start with.
    const bool rootHoldsHome = root == home || home.startsWith(root + QLatin1Char('/')) || root == QLatin1String("/");
    if (rootHoldsHome) {
        // These folders are left out only when the scan starts at the home folder or above it. The
        // comparison is exact, so a path deeper inside one of them is not matched.
        for (const char *guarded : {"/Desktop", "/Documents", "/Downloads", "/.Trash"})
            if (p == home + QLatin1String(guarded))
                return true;
    }
    if (isWithin(p, library)) {
        for (const QString &subpath : tccTrapLibrarySubpaths()) {
            const QString trap = library + QLatin1Char('/') + subpath;
            // With the root "Library", the folder "Library/Mail" is skipped while "Library/Fonts"
            // is kept. A path below a listed folder, such as "Library/Mail/V10", does not match
            // either, so the skip takes effect at the listed folder itself.
            if (p == trap && !isWithin(root, trap))
                return true;
        }
    }
    return false;
}
