/*
 * Loads a clone's JSON configuration and works out what the launcher needs from it: the runtime
 * folder, the clone's key, its description for process lookups and its channel name. Every failure
 * inside read() becomes a LauncherConfigError with a message ready to show, which
 * readBundleConfig() turns into an empty result. Nothing is cached, so each call looks at the disk
 * or the given configuration again.
 */
#include "ParvelLauncher/LauncherConfig.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"
#include "Platform/System/Bundle.h"
#include "Platform/Messaging/InstanceChannel.h"
#include "Platform/Formats/Json.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QFileInfo>
#include <QUrl>

// toStdString() encodes as UTF-8 and message() decodes as UTF-8, so the Turkish texts come back
// intact.
LauncherConfigError::LauncherConfigError(const QString &message) : std::runtime_error(message.toStdString()) {}

namespace {

// A configuration is a few kilobytes; this leaves room for long argument and variable lists.
constexpr qint64 configSizeLimit = 16 * 1024 * 1024;

} // namespace

namespace LauncherConfig {

std::optional<QString> bundleConfigPath()
{
    return Platform::Bundle::main().resourcePath(QStringLiteral("clone-config"), QStringLiteral("json"));
}

CloneLaunchConfig read(const QString &path)
{
    QByteArray bytes;
    try {
        bytes = Platform::readRegularFile(path, configSizeLimit);
    } catch (const Platform::FileError &error) {
        // A missing file gets its own wording; other file errors carry the system's reason.
        if (error.isMissing())
            throw LauncherConfigError(vantoText(QStringLiteral("The clone configuration ") + path + QStringLiteral(" does not exist."),
                                                QStringLiteral("Klon yapılandırması ") + path + QStringLiteral(" mevcut değil.")));
        const QString reason = QString::fromUtf8(error.what());
        throw LauncherConfigError(vantoText(QStringLiteral("The clone configuration could not be read: ") + reason,
                                            QStringLiteral("Klon yapılandırması okunamadı: ") + reason));
    }
    // A file of nothing but spaces or line breaks counts as empty, rather than being reported as
    // malformed JSON.
    if (bytes.trimmed().isEmpty())
        throw LauncherConfigError(vantoText(QStringLiteral("The clone configuration ") + path + QStringLiteral(" is empty."),
                                            QStringLiteral("Klon yapılandırması ") + path + QStringLiteral(" boş.")));
    try {
        const QJsonValue document = Json::parse(bytes);
        // Valid JSON such as [1, 2] is no configuration; throwing the decoder's own error type
        // lets the catch below word it like a syntax error.
        if (!document.isObject())
            throw Json::DecodeError(QStringLiteral("expected a JSON object"));
        return CloneLaunchConfig::fromJson(Json::Reader(document.toObject()));
    } catch (const Json::DecodeError &error) {
        const QString reason = error.message();
        throw LauncherConfigError(vantoText(QStringLiteral("The clone configuration ") + path + QStringLiteral(" is malformed: ") + reason,
                                            QStringLiteral("Klon yapılandırması ") + path + QStringLiteral(" bozuk: ") + reason));
    }
}

std::optional<CloneLaunchConfig> readBundleConfig()
{
    const std::optional<QString> path = bundleConfigPath();
    if (!path)
        return std::nullopt;
    try {
        return read(*path);
    } catch (const LauncherConfigError &) {
        // A broken file looks like a missing one here; a caller that needs the reason has to call
        // read() itself, as loadConfig does.
        return std::nullopt;
    }
}

QString runtimeFolder(const CloneLaunchConfig &config)
{
    const QString path = config.runtimeDirectoryPath;
    // The clone's key and its failure notes both take their folder from here, so they agree on the
    // fallback too.
    if (path.isEmpty() || ParvelPaths::isInsideProtectedAppSupport(path))
        return ParvelPaths::runtimeRoot();
    return path;
}

QString urlString(const QString &openedItem)
{
    const QUrl url(openedItem, QUrl::StrictMode);
    // A one-letter scheme would be a drive letter elsewhere; here every such text is a path.
    if (url.isValid() && url.scheme().size() > 1) {
        if (url.isLocalFile())
            return url.toLocalFile();
        return url.toString(QUrl::FullyEncoded);
    }
    // A relative path is resolved against the current folder, so this has to run before the
    // working folder changes.
    return QFileInfo(openedItem).absoluteFilePath();
}

CloneInstance cloneOf(const CloneLaunchConfig &config)
{
    CloneInstance clone;
    clone.id = config.cloneID;
    clone.name = config.displayName;
    clone.kind = config.kind;
    clone.profileDirectoryPath = config.profileDirectoryPath;
    // The shortcut is the bundle now running; the other fields come from the configuration.
    clone.shortcutBundlePath = Platform::Bundle::main().path();
    return clone;
}

void passOnCloneKey(const CloneLaunchConfig &config)
{
    const QByteArray key = CloneProcessCoordinator::makeCloneKey(config.cloneID, runtimeFolder(config));
    // Without a key of its own the clone must not pass on one inherited from the environment,
    // which would mark its processes as another clone's.
    if (key.isEmpty())
        qunsetenv(CloneProcessCoordinator::cloneKeyVariable);
    else
        qputenv(CloneProcessCoordinator::cloneKeyVariable, key);
}

QMap<QString, QString> processEnvironment() { return CloneProcessCoordinator::processEnvironment(); }

QString instanceServiceName(const CloneLaunchConfig &config)
{
    // Id128 writes the id as 32 hex digits without braces or hyphens. The name depends on the id
    // alone, so two starts of one clone arrive at the same name.
    return Platform::InstanceChannel::serviceName(QStringLiteral("com.tavenmoor.parvel.launcher"),
                                                  config.cloneID.toString(QUuid::Id128));
}

} // namespace LauncherConfig
