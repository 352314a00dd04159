/*
 * Pairs the bundle's short version and build number, each with its own fallback, and formats them
 * on demand; the build stays plain text, and only the short version is parsed as a semantic
 * version.
 */
#include "VantoKit/Foundation/Versions/VantoAppVersion.h"

namespace {

QString infoText(const Platform::Bundle &bundle, const QString &key, const QString &fallback)
{
    // A blank value counts as missing only because it is trimmed first; the fallback itself is
    // returned untrimmed.
    const QString value = bundle.infoString(key).value_or(QString()).trimmed();
    return value.isEmpty() ? fallback : value;
}

} // namespace

VantoAppVersion VantoAppVersion::current(const Platform::Bundle &bundle, const QString &fallbackVersion,
                                         const QString &fallbackBuild)
{
    return {infoText(bundle, QStringLiteral("CFBundleShortVersionString"), fallbackVersion),
            infoText(bundle, QStringLiteral("CFBundleVersion"), fallbackBuild)};
}

QString VantoAppVersion::tag() const { return QLatin1Char('v') + shortVersion; }

QString VantoAppVersion::detailedDisplay() const
{
    return tag() + QStringLiteral(" (") + buildNumber + QLatin1Char(')');
}

std::optional<VantoSemVer> VantoAppVersion::semVer() const { return VantoSemVer::parsing(shortVersion); }
