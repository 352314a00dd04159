#include "ParvelCore/Builder/CloneBundleBuilder.h"

#include "ParvelCore/Model/ParvelError.h"
#include "Platform/Files/Files.h"
#include "Platform/System/Bundle.h"

#include <QUrl>

namespace CloneBundleBuilder {

QString uniqueShortcutPath(const QString &baseName, const QString &folder, const QStringList &reserved)
{
    const QString base = folder + QLatin1Char('/') + baseName;
    QString candidate = base + QStringLiteral(".app");
    for (int n = 2; Platform::existsAt(candidate) || reserved.contains(candidate); ++n)
        candidate = base + QStringLiteral(" (%1).app").arg(n);
    return candidate;
}

bool isShortcutOf(const QString &bundlePath, const QUuid &cloneID)
{
    const std::optional<Platform::Bundle> bundle = Platform::Bundle::open(bundlePath);
    if (!bundle)
        return false;
    if (const std::optional<QString> instance = bundle->infoString(QStringLiteral("ParvelInstanceID")))
        return Json::parseUuid(*instance) == cloneID;
    // A configuration is a few kilobytes; anything far larger is none.
    const std::optional<QByteArray> config =
        Platform::readSmallRegularFile(bundle->contentsPath() + QStringLiteral("/Resources/clone-config.json"), 1024 * 1024);
    try {
        return config && CloneLaunchConfig::fromJson(Json::Reader::of(Json::parse(*config))).cloneID == cloneID;
    } catch (const Json::DecodeError &) {
        return false;
    }
}

bool shortcutIsAnothers(const CloneInstance &clone)
{
    return !clone.shortcutBundlePath.isEmpty() && Platform::existsAt(clone.shortcutBundlePath) &&
           !isShortcutOf(clone.shortcutBundlePath, clone.id);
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
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
        url.host().isEmpty())
        throw ParvelError::invalidWebURL(text);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace CloneBundleBuilder
