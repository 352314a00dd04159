#include "ParvelCore/Runtime/LaunchPlan.h"

#include "ParvelCore/Model/ParvelError.h"
#include "Platform/System/Bundle.h"
#include "Platform/Files/Folders.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace CloneProcessCoordinator {
namespace {

// Linux programs take a forced appearance from GTK_THEME's variant: GTK programs, Electron
// ones and Firefox read it; the user's theme stays, only its variant changes. A theme the clone
// sets itself wins.
void applyAppearance(AppearanceOverride appearance, const QMap<QString, QString> &baseEnvironment,
                     QMap<QString, QString> &overrides)
{
    const QString variable = u"GTK_THEME"_s;
    if (appearance == AppearanceOverride::followSystem || overrides.contains(variable))
        return;
    QString theme = baseEnvironment.value(variable).section(u':', 0, 0);
    if (theme.isEmpty())
        theme = u"Adwaita"_s;
    overrides.insert(variable, appearance == AppearanceOverride::dark ? theme + u":dark"_s : theme);
}

QMap<QString, QString> identityAndUserVariables(const CloneLaunchConfig &config)
{
    QMap<QString, QString> overrides;
    for (const EnvVarEntry &entry : config.environmentVariables) {
        const QString key = entry.key.trimmed();
        if (!key.isEmpty())
            overrides.insert(key, entry.value);
    }
    // The clone's identity is its launcher's to set: what a clone's processes are is decided by it.
    overrides.insert(QString::fromLatin1(cloneIdentityVariable), Json::formatUuid(config.cloneID));
    overrides.insert(QString::fromLatin1(cloneNameVariable), config.displayName);
    return overrides;
}

QString mainExecutable(const QString &appPath)
{
    const std::optional<Platform::Bundle> bundle = Platform::Bundle::open(appPath);
    const QString executable = bundle ? bundle->executablePath() : QString();
    const QFileInfo info(executable);
    if (executable.isEmpty() || !info.exists() || info.isDir())
        throw ParvelError::targetExecutableNotFound(QFileInfo(appPath).fileName());
    return executable;
}

void applyFullVirtualHomeEnv(QMap<QString, QString> &overrides, const QString &home)
{
    overrides.insert(u"HOME"_s, home);
    overrides.insert(u"CFFIXED_USER_HOME"_s, home);
    overrides.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
    overrides.insert(u"XDG_DATA_HOME"_s, home + u"/.local/share"_s);
    overrides.insert(u"XDG_CACHE_HOME"_s, home + u"/Library/Caches"_s);
}

void applyProxySettings(const CloneProxyConfig &proxy, bool includeChromiumFlags, QMap<QString, QString> &overrides,
                        QStringList &arguments)
{
    const std::optional<QString> url = proxy.proxyURLString();
    if (!url)
        return;
    for (const char *name : {"HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "http_proxy", "https_proxy", "all_proxy"})
        overrides.insert(QString::fromLatin1(name), *url);
    const QString bypass = proxy.bypassList.trimmed();
    if (!bypass.isEmpty()) {
        overrides.insert(u"NO_PROXY"_s, bypass);
        overrides.insert(u"no_proxy"_s, bypass);
    }
    if (includeChromiumFlags) {
        arguments.append(u"--proxy-server="_s + *url);
        if (!bypass.isEmpty())
            arguments.append(u"--proxy-bypass-list="_s + QString(bypass).replace(u',', u';'));
    }
}

QMap<QString, QString> merged(QMap<QString, QString> base, const QMap<QString, QString> &overrides)
{
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

bool hidesValue(const QString &key)
{
    if (key.startsWith(u"PARVEL_"_s))
        return false;
    const QString upper = key.toUpper();
    for (const char *word : {"SECRET", "TOKEN", "PASS", "KEY", "AUTH", "COOKIE"})
        if (upper.contains(QLatin1String(word)))
            return true;
    return false;
}

} // namespace

QString shellQuote(const QString &text)
{
    if (text.isEmpty())
        return u"''"_s;
    bool plain = true;
    for (const char32_t c : text.toUcs4()) {
        if (!(QChar::isLetterOrNumber(c) || QChar::isMark(c) || (c < 128 && QStringView(u"._-/:=@,+").contains(QChar(c))))) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text;
    return u'\'' + QString(text).replace(u"'"_s, u"'\\''"_s) + u'\'';
}

LaunchPlan buildLaunchPlan(const CloneLaunchConfig &config, const QMap<QString, QString> &baseEnvironment)
{
    const QString appPath = Platform::standardizedPath(config.targetAppPath);
    if (appPath.isEmpty() || !QFileInfo::exists(appPath))
        throw ParvelError::targetAppNotFound(config.targetAppPath);

    QMap<QString, QString> overrides = identityAndUserVariables(config);
    applyAppearance(config.appearance, baseEnvironment, overrides);
    const QString profile = Platform::standardizedPath(config.profileDirectoryPath);

    LaunchPlan plan;
    plan.targetAppPath = appPath;
    // There is no system open tool to hand the bundle to: the plan names the bundle's own
    // executable, which the launcher starts as a new instance.
    plan.executablePath = mainExecutable(appPath);

    if (config.strategy == IsolationStrategy::systemLaunch) {
        plan.arguments = config.customArguments;
        plan.environment = merged(baseEnvironment, overrides);
        plan.environmentOverrides = overrides;
        plan.usesSystemOpen = true;
        return plan;
    }

    const QString home = profile + u"/Home"_s;
    const QString userData = profile + u"/user-data"_s;
    QStringList &arguments = plan.arguments;
    bool virtualHome = false;
    bool chromiumProxyFlags = false;
    switch (config.strategy) {
    case IsolationStrategy::chromiumProfile:
        arguments << u"--user-data-dir="_s + userData << u"--no-first-run"_s;
        // Linux has no mock keychain: the counterpart keeps passwords in the profile instead of
        // the user's keyring.
        if (config.isolateHomeAndKeychain)
            arguments << u"--password-store=basic"_s;
        // Chromium keeps its crash reports in its default folder, whatever --user-data-dir says;
        // this moves that folder into the clone's profile.
        overrides.insert(u"CHROME_CONFIG_HOME"_s, profile);
        if (config.appearance == AppearanceOverride::dark)
            arguments << u"--force-dark-mode"_s;
        chromiumProxyFlags = true;
        break;
    case IsolationStrategy::electronProfile:
        arguments << u"--user-data-dir="_s + userData;
        if (!config.shareVSCodeExtensions)
            arguments << u"--extensions-dir="_s + profile + u"/extensions"_s;
        if (config.isolateHomeAndKeychain)
            arguments << u"--password-store=basic"_s;
        overrides.insert(u"ELECTRON_USER_DATA_DIR"_s, userData);
        virtualHome = config.isolateHomeAndKeychain;
        chromiumProxyFlags = true;
        break;
    case IsolationStrategy::geckoProfile:
        arguments << u"-no-remote"_s << u"-profile"_s << profile + u"/gecko-profile"_s;
        virtualHome = config.isolateHomeAndKeychain;
        break;
    case IsolationStrategy::homeOverride:
    case IsolationStrategy::apfsBundleClone:
    case IsolationStrategy::autoDetect: // unresolved: isolated like homeOverride
    case IsolationStrategy::systemLaunch:
        virtualHome = true;
        break;
    }
    if (virtualHome)
        applyFullVirtualHomeEnv(overrides, home);
    applyProxySettings(config.proxy, chromiumProxyFlags, overrides, arguments);
    arguments << config.customArguments;

    plan.environment = merged(baseEnvironment, overrides);
    plan.environmentOverrides = std::move(overrides);
    return plan;
}

QString shellPreviewCommand(const CloneLaunchConfig &config, const QString &shortcutBundlePath)
{
    if (config.kind == CloneKind::webApp) {
        const std::optional<Platform::Bundle> shortcut =
            shortcutBundlePath.isEmpty() ? std::nullopt : Platform::Bundle::open(shortcutBundlePath);
        if (shortcut && QFileInfo(shortcut->executablePath()).isExecutable())
            return shellQuote(shortcut->executablePath());
        QString line = u"QWebEngineView(store: "_s + Json::formatUuid(config.cloneID) + u") → "_s +
                       config.webURL.value_or(u"https://"_s);
        if (const std::optional<QString> proxy = config.proxy.proxyURLString())
            line += u" [Proxy: "_s + *proxy + u']';
        return line;
    }

    LaunchPlan plan;
    try {
        plan = buildLaunchPlan(config, {});
    } catch (const ParvelError &) {
        return shellQuote(config.targetAppPath);
    }

    // A variable whose name the shell cannot assign goes through env, quoted as one word, so no
    // name can end the assignment and start a command of its own.
    static const QRegularExpression shellName(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    QStringList words;
    const QStringList names = plan.environmentOverrides.keys();
    const bool throughEnv = std::any_of(names.cbegin(), names.cend(),
                                        [](const QString &name) { return !shellName.match(name).hasMatch(); });
    if (throughEnv)
        words.append(u"env"_s);
    for (auto it = plan.environmentOverrides.begin(); it != plan.environmentOverrides.end(); ++it) {
        const bool hidden = hidesValue(it.key());
        if (throughEnv)
            words.append(shellQuote(it.key() + u'=' + (hidden ? u"***"_s : it.value())));
        else
            words.append(it.key() + u'=' + (hidden ? u"***"_s : shellQuote(it.value())));
    }
    // What the launcher starts, for every strategy: the program, its arguments, the overrides.
    words.append(shellQuote(plan.executablePath));
    for (const QString &argument : plan.arguments)
        words.append(shellQuote(argument));
    return words.join(u' ');
}

} // namespace CloneProcessCoordinator
