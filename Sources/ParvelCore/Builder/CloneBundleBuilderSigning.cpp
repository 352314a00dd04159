#include "ParvelCore/Builder/CloneBundleBuilder.h"

#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"
#include "Platform/Formats/Json.h"
#include "Platform/Formats/PropertyList.h"
#include "VantoKit/Foundation/Process/VantoProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace CloneBundleBuilder {
namespace {

// The exit status, or nothing when the tool could not be started.
std::optional<qint32> runTool(const QString &tool, const QStringList &arguments, QByteArray *output = nullptr)
{
    // Most systems have no signing tool: a process started only to fail costs a creation
    // tens of milliseconds a copy.
    if (!QFileInfo(tool).isExecutable())
        return std::nullopt;
    VantoProcessOptions options;
    options.captureFullStdout = true;
    try {
        const VantoProcessResult result = VantoProcessRunner::run(tool, arguments, options);
        if (output)
            *output = result.standardOutput;
        return result.exitCode;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<QString> readTrimmed(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll()).trimmed();
}

// The identity to sign with, when the signing folder holds a keychain, a password and an
// identity that are all present and not empty.
std::optional<QString> localIdentity(const QString &keychain)
{
    if (!QFileInfo::exists(keychain))
        return std::nullopt;
    const auto password = readTrimmed(signingFolder() + QStringLiteral("/.keychain-pass"));
    const auto identity = readTrimmed(signingFolder() + QStringLiteral("/identity.sha1"));
    if (!password || !identity || password->isEmpty() || identity->isEmpty())
        return std::nullopt;
    return identity;
}

QStringList signingArguments(const QString &identity, const std::optional<QString> &keychain, bool deep,
                             const std::optional<QString> &entitlementsPath, const QString &target)
{
    QStringList arguments{QStringLiteral("--force")};
    if (deep)
        arguments << QStringLiteral("--deep");
    arguments << QStringLiteral("--sign") << identity;
    if (keychain)
        arguments << QStringLiteral("--keychain") << *keychain;
    arguments << QStringLiteral("--timestamp=none");
    if (entitlementsPath)
        arguments << QStringLiteral("--entitlements") << *entitlementsPath;
    return arguments << target;
}

bool isRestrictedEntitlement(const QString &key)
{
    static const QStringList prefixes{
        QStringLiteral("com.apple.developer."),           QStringLiteral("com.apple.application-identifier"),
        QStringLiteral("com.apple.security.application-groups"), QStringLiteral("com.apple.security.app-sandbox"),
        QStringLiteral("keychain-access-groups"),         QStringLiteral("aps-environment"),
    };
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const QString &p) { return key.startsWith(p); });
}

} // namespace

QString signingFolder()
{
    return Platform::applicationSupportDirectory() + QStringLiteral("/Tavenmoor/Signing");
}

std::optional<QString> extractSafeEntitlements(const QString &appPath, const QString &codesignTool)
{
    QByteArray output;
    const auto status = runTool(codesignTool,
                                {QStringLiteral("-d"), QStringLiteral("--entitlements"), QStringLiteral(":-"), appPath},
                                &output);
    if (status != 0 || output.isEmpty())
        return std::nullopt;
    const auto parsed = Platform::PropertyList::parse(output);
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    QVariantMap safe = parsed->toMap();
    for (auto it = safe.begin(); it != safe.end();)
        it = isRestrictedEntitlement(it.key()) ? safe.erase(it) : std::next(it);
    if (safe.isEmpty())
        return std::nullopt;
    const QByteArray xml = Platform::PropertyList::serialize(safe);
    if (xml.isEmpty())
        return std::nullopt;
    const QString path = QDir::tempPath() + QStringLiteral("/parvel-ent-") + Json::formatUuid(QUuid::createUuid()) +
                         QStringLiteral(".plist");
    try {
        Platform::writeFileAtomically(path, xml);
    } catch (const Platform::FileError &) {
        // Signing with a missing file fails, and falls back as for any other failure.
    }
    return path;
}

void signBinaryOrBundle(const QString &targetPath, bool deep, const std::optional<QString> &entitlementsPath,
                        const QString &codesignTool)
{
    // The keychain is never unlocked from here: the unlock tool only takes the password on
    // its command line, where other users can read it. An identity in a locked keychain
    // fails to sign, and the ad hoc signature follows as for any other failure.
    const QString keychain = signingFolder() + QStringLiteral("/tavenmoor-local-codesign.keychain-db");
    if (const auto identity = localIdentity(keychain)) {
        if (runTool(codesignTool, signingArguments(*identity, keychain, deep, entitlementsPath, targetPath)) == 0)
            return;
    }
    runTool(codesignTool, signingArguments(QStringLiteral("-"), std::nullopt, deep, entitlementsPath, targetPath));
}

void registerLaunchServices(const QString &bundlePath, bool openWith)
{
    Platform::ApplicationRegistry::registerBundle(bundlePath, openWith);
}

void unregisterLaunchServices(const QString &bundlePath)
{
    Platform::ApplicationRegistry::unregisterBundle(bundlePath);
}

} // namespace CloneBundleBuilder
