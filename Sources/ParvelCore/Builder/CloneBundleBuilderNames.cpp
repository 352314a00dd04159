/*
 * Picks free shortcut names, tells which clone a bundle on disk belongs to, and brings web
 * addresses into one form. The ownership checks all rest on shortcutOwner, which reads the bundle
 * afresh on each call, so the answers follow the disk and not the stored record.
 */
#include "ParvelCore/Builder/CloneBundleBuilder.h"

#include "ParvelCore/Model/CloneLaunchConfig.h"
#include "ParvelCore/Model/ParvelError.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"
#include "Platform/Formats/Json.h"
#include "Platform/System/Bundle.h"

#include <QUrl>

namespace CloneBundleBuilder {

// With "Mail.app" on disk and "Mail (2).app" in reserved, the result is "Mail (3).app". Reserved
// entries are compared as whole paths, so they must be spelled with the same folder.
QString uniqueShortcutPath(const QString &baseName, const QString &folder, const QStringList &reserved)
{
    const QString base = folder + QLatin1Char('/') + baseName;
    QString candidate = base + QStringLiteral(".app");
    for (int n = 2; Platform::existsAt(candidate) || reserved.contains(candidate); ++n)
        candidate = base + QStringLiteral(" (%1).app").arg(n);
    return candidate;
}

namespace {

// The launch configuration the bundle carries; nothing when it has none that decodes.
std::optional<CloneLaunchConfig> shortcutConfig(const Platform::Bundle &bundle)
{
    // A configuration is a few kilobytes; anything far larger is none.
    const std::optional<QByteArray> config =
        Platform::readSmallRegularFile(bundle.contentsPath() + QStringLiteral("/Resources/clone-config.json"), 1024 * 1024);
    try {
        if (config)
            return CloneLaunchConfig::fromJson(Json::Reader::of(Json::parse(*config)));
    } catch (const Json::DecodeError &) {
    }
    return std::nullopt;
}

// The clone the bundle is a shortcut of: its Info.plist's ParvelInstanceID, or without one its
// clone-config.json; nothing for a bundle that names none.
std::optional<QUuid> shortcutOwner(const QString &bundlePath)
{
    const std::optional<Platform::Bundle> bundle = Platform::Bundle::open(bundlePath);
    if (!bundle)
        return std::nullopt;
    // An ID that is present settles the matter: even when it does not parse, the configuration is
    // not consulted.
    if (const std::optional<QString> instance = bundle->infoString(QStringLiteral("ParvelInstanceID")))
        return Json::parseUuid(*instance);
    if (const std::optional<CloneLaunchConfig> config = shortcutConfig(*bundle))
        return config->cloneID;
    return std::nullopt;
}

} // namespace

bool isShortcutOf(const QString &bundlePath, const QUuid &cloneID)
{
    // An empty owner equals no ID, so a bundle that cannot be opened or names no clone gives
    // false.
    return shortcutOwner(bundlePath) == cloneID;
}

// True only when the bundle names a different clone. One that names none gives false here and in
// isShortcutOf alike, so the two are not opposites.
bool shortcutIsAnothers(const CloneInstance &clone)
{
    if (clone.shortcutBundlePath.isEmpty() || !Platform::existsAt(clone.shortcutBundlePath))
        return false;
    const std::optional<QUuid> owner = shortcutOwner(clone.shortcutBundlePath);
    return owner && *owner != clone.id;
}

bool shortcutNamesOtherProfile(const CloneInstance &clone)
{
    if (clone.shortcutBundlePath.isEmpty() || !isShortcutOf(clone.shortcutBundlePath, clone.id))
        return false;
    const std::optional<Platform::Bundle> bundle = Platform::Bundle::open(clone.shortcutBundlePath);
    const std::optional<CloneLaunchConfig> config = bundle ? shortcutConfig(*bundle) : std::nullopt;
    // Standardized on both sides, so that two spellings of one folder do not count as a
    // difference.
    return config && Platform::standardizedPath(config->profileDirectoryPath) !=
                         Platform::standardizedPath(clone.profileDirectoryPath);
}

QString normalizeWebURL(const QString &text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw ParvelError::invalidWebURL(text);
    if (!trimmed.contains(QStringLiteral("://")))
        trimmed.prepend(QStringLiteral("https://"));
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The host is checked separately, since a scheme with nothing after it names no site. The
    // error carries the text as typed, not the completed form.
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
        url.host().isEmpty())
        throw ParvelError::invalidWebURL(text);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace CloneBundleBuilder
