#include "ParvelLauncher/ParvelLauncherMain.h"

#include "ParvelLauncher/LauncherArguments.h"
#include "ParvelLauncher/LauncherConfig.h"
#include "ParvelLauncher/LauncherModules.h"
#include "Platform/Json.h"

#include <QUrl>

#include <cstdio>

namespace ParvelLauncherMain {
namespace {

const char kMissingTitle[] = "Parvel Shortcut Configuration Missing";
const char kMissingMessage[] = "Could not read Contents/Resources/clone-config.json inside this shortcut app. "
                               "Please rebuild this shortcut in Parvel.";

void log(const QString &text)
{
    std::fprintf(stderr, "parvel-launcher: %s\n", text.toLocal8Bit().constData());
}

// Shows the alert through the UI module; standard error carries it in any case.
void alert(const QString &title, const QString &message)
{
    QString error;
    if (const ParvelLauncherUIInterface *ui = LauncherModules::ui(&error)) {
        ui->showAlert(title.toUtf8().constData(), message.toUtf8().constData());
        return;
    }
    log(title + QStringLiteral(": ") + message);
    log(QStringLiteral("No alert can be shown: ") + error);
}

QStringList argumentList(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// The configuration of this start: the bundle's, else the file after "--config".
std::optional<CloneLaunchConfig> loadConfig(const LauncherArguments &arguments, QString *reason)
{
    if (const std::optional<QString> bundled = LauncherConfig::bundleConfigPath()) {
        try {
            return LauncherConfig::read(*bundled);
        } catch (const LauncherConfigError &error) {
            *reason = error.message();
        }
    }
    if (!arguments.configPath) {
        if (reason->isEmpty())
            *reason = QStringLiteral("This launcher's bundle has no clone-config.json and no --config <path> was given.");
        return std::nullopt;
    }
    try {
        return LauncherConfig::read(*arguments.configPath);
    } catch (const LauncherConfigError &error) {
        *reason = error.message();
        return std::nullopt;
    }
}

int runWebApp(int argc, char **argv, const CloneLaunchConfig &config)
{
    const QUrl address(config.webURL.value_or(QString()), QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty()) {
        alert(QStringLiteral("Could Not Load ") + config.displayName,
              config.webURL ? QStringLiteral("The web address \"%1\" is not a valid address.").arg(*config.webURL)
                            : QStringLiteral("This web app has no web address."));
        return 1;
    }
    QString error;
    const ParvelWebAppEntry entry = LauncherModules::webApp(&error);
    if (!entry) {
        alert(QStringLiteral("Could Not Launch ") + config.displayName,
              QStringLiteral("The web app module could not be loaded: ") + error);
        return 1;
    }
    return entry(argc, argv, Json::encodeCompact(config.toJson()).constData());
}

} // namespace

int main(int argc, char **argv)
{
    const LauncherArguments arguments = LauncherArguments::parse(argumentList(argc, argv));
    QString reason;
    const std::optional<CloneLaunchConfig> config = loadConfig(arguments, &reason);
    if (!config) {
        log(reason);
        alert(QString::fromLatin1(kMissingTitle), QString::fromLatin1(kMissingMessage));
        return 1;
    }
    if (config->kind == CloneKind::webApp)
        return runWebApp(argc, argv, *config);
    log(QStringLiteral("Application clones are not supported yet."));
    return 1;
}

} // namespace ParvelLauncherMain
