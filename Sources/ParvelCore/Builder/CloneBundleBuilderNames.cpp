#include "ParvelCore/Builder/CloneBundleBuilder.h"

#include "ParvelCore/Model/ParvelError.h"
#include "Platform/Files/Files.h"

#include <QUrl>

namespace CloneBundleBuilder {

QString uniqueShortcutURL(const QString &baseName, const QString &folder)
{
    const QString base = folder + QLatin1Char('/') + baseName;
    QString candidate = base + QStringLiteral(".app");
    for (int n = 2; Platform::existsAt(candidate); ++n)
        candidate = base + QStringLiteral(" (%1).app").arg(n);
    return candidate;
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
