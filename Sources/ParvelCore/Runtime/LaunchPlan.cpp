#include "ParvelCore/Runtime/LaunchPlan.h"

#include "ParvelCore/Model/ParvelError.h"
#include "Platform/System/Bundle.h"
#include "Platform/Files/Folders.h"

#include "Platform/Files/Files.h"
#include "Platform/Text/VisibleEscapes.h"
#include "VantoKit/Foundation/Logging/VantoAppLogger.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>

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

QMap<QString, QString> identityAndUserVariables(const CloneLaunchConfig &config, QStringList &refused)
{
    QMap<QString, QString> overrides;
    for (const EnvVarEntry &entry : config.environmentVariables) {
        const QString key = entry.key.trimmed();
        if (key.isEmpty())
            continue;
        if (isVariableName(key))
            overrides.insert(key, entry.value);
        else if (!refused.contains(key))
            refused.append(key);
    }
    // The clone's identity is its launcher's to set: what a clone's processes are is decided by it.
    overrides.insert(QString::fromLatin1(cloneIdentityVariable), Json::formatUuid(config.cloneID));
    overrides.insert(QString::fromLatin1(cloneNameVariable), config.displayName);
    overrides.remove(QString::fromLatin1(cloneKeyVariable));
    return overrides;
}

QString mainExecutable(const std::optional<Platform::Bundle> &bundle, const QString &appPath)
{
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
    overrides.insert(u"XDG_CACHE_HOME"_s, home + u"/.cache"_s);
    overrides.insert(u"XDG_STATE_HOME"_s, home + u"/.local/state"_s);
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

// A native program finds its running instance, its settings (dconf) and its keyring on the
// session bus: the clone's own bus, whose address the launcher sets once it runs. Without it
// the program shares the user's bus, and GSettings keeps its values in a file of the clone's.
void applySessionBus(const CloneLaunchConfig &config, LaunchPlan &plan, QMap<QString, QString> &overrides)
{
    if (!config.ownSessionBus) {
        // A backend the clone names itself wins.
        if (!overrides.contains(u"GSETTINGS_BACKEND"_s))
            overrides.insert(u"GSETTINGS_BACKEND"_s, u"keyfile"_s);
        return;
    }
    plan.ownSessionBus = true;
    if (overrides.remove(QString::fromLatin1(sessionBusVariable)) > 0)
        plan.replacedVariables.append(QString::fromLatin1(sessionBusVariable));
}

// A program started from the desktop's menu starts in the home folder: the one it runs with.
QString workingFolder(const QString &bundleFolder, const QMap<QString, QString> &overrides,
                      const QMap<QString, QString> &baseEnvironment)
{
    if (!bundleFolder.isEmpty())
        return bundleFolder;
    const QString home = overrides.value(u"HOME"_s, baseEnvironment.value(u"HOME"_s));
    return QDir::isAbsolutePath(home) ? home : u"/"_s;
}

QMap<QString, QString> merged(QMap<QString, QString> base, const QMap<QString, QString> &overrides)
{
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// The words of a name: split at "_" and "-" and where the case changes ("apiKey", "APIKey").
QStringList nameWords(const QString &name)
{
    QStringList words;
    QString word;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == u'_' || c == u'-') {
            words.append(word);
            word.clear();
            continue;
        }
        const bool upperAfterLower = c.isUpper() && i > 0 && (name.at(i - 1).isLower() || name.at(i - 1).isDigit());
        const bool lastOfCapitals = c.isUpper() && i > 0 && name.at(i - 1).isUpper() && i + 1 < name.size() &&
                                    name.at(i + 1).isLower();
        if ((upperAfterLower || lastOfCapitals) && !word.isEmpty()) {
            words.append(word);
            word.clear();
        }
        word += c;
    }
    words.append(word);
    words.removeAll(QString());
    return words;
}

// A control or bidirectional character as printf octal escapes of its UTF-8 bytes, in a
// command substitution the shell turns back into the character.
QString printfWord(const QString &characters)
{
    QString escapes;
    for (const char byte : characters.toUtf8())
        escapes += u"\\%1"_s.arg(uint(uchar(byte)), 3, 8, QLatin1Char('0'));
    return u"\"$(printf '"_s + escapes + u"')\""_s;
}

// shellQuote, but with control and bidirectional characters spelled out (line breaks and
// tabs too unless `keepBreaks`, where they read as what they are): the word runs as it is
// stored and reads in that order. A spelled-out run never ends in a line break a command
// substitution would drop: the character after it joins the run.
QString spelledOutWord(const QString &text, bool keepBreaks)
{
    QString word;
    QString plain;
    QString special;
    const auto flushPlain = [&] {
        if (!plain.isEmpty())
            word += shellQuote(plain);
        plain.clear();
    };
    const auto flushSpecial = [&] {
        if (!special.isEmpty())
            word += printfWord(special);
        special.clear();
    };
    for (const char32_t c : text.toUcs4()) {
        const bool spelled = Platform::isInvisibleControl(c) && !(keepBreaks && (c == U'\n' || c == U'\t'));
        if (spelled || special.endsWith(u'\n')) {
            flushPlain();
            special += QString::fromUcs4(&c, 1);
        } else {
            flushSpecial();
            plain += QString::fromUcs4(&c, 1);
        }
    }
    flushPlain();
    flushSpecial();
    return word.isEmpty() ? shellQuote(text) : word;
}

QString previewWord(const QString &text) { return spelledOutWord(text, true); }

// Where the launcher becomes the application itself, the copy of its program in the shortcut.
std::optional<QString> inPlaceProgram(const CloneLaunchConfig &config, const QString &shortcutBundlePath)
{
    if (shortcutBundlePath.isEmpty() || config.kind != CloneKind::appInstance)
        return std::nullopt;
    const QString contents = shortcutBundlePath + u"/Contents"_s;
    const std::optional<QByteArray> bytes = Platform::readSmallRegularFile(contents + u"/Resources/clone-config.json"_s, 16 * 1024 * 1024);
    if (!bytes)
        return std::nullopt;
    try {
        const QJsonValue document = Json::parse(*bytes);
        if (!document.isObject())
            return std::nullopt;
        const std::optional<QString> name = CloneLaunchConfig::fromJson(Json::Reader(document.toObject())).inPlaceExecutableName;
        if (!name || !Platform::Bundle::isPlainExecutableName(*name))
            return std::nullopt;
        const QFileInfo program(contents + u"/MacOS/"_s + *name);
        return program.isFile() && program.isExecutable() ? std::optional(program.absoluteFilePath()) : std::nullopt;
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

} // namespace

QStringList LaunchPlan::argumentsWithDocuments(const QStringList &documents) const
{
    if (!documentsApart)
        return arguments + documents;
    return QStringList{QLatin1String(entryArgumentsOption) + QString::number(arguments.size())} + arguments + documents;
}

std::optional<QString> LaunchPlan::workingFolderProblem() const
{
    const QFileInfo folder(workingDirectory);
    if (workingDirectory.isEmpty() || (folder.isDir() && folder.isExecutable()))
        return std::nullopt;
    const std::optional<Platform::Bundle> bundle = Platform::Bundle::open(targetAppPath);
    const QString entry = bundle ? bundle->infoString(QLatin1String(desktopEntryInfoKey)).value_or(targetAppPath) : targetAppPath;
    const QString name = bundle ? bundle->displayName() : QFileInfo(targetAppPath).completeBaseName();
    return u"%1 (%2) cannot start: its working folder %3 %4."_s.arg(
        name, entry, workingDirectory, folder.exists() ? u"cannot be entered"_s : u"does not exist"_s);
}

void LaunchPlan::useSessionBus(const QString &address)
{
    const QString variable = QString::fromLatin1(sessionBusVariable);
    environment.insert(variable, address);
    environmentOverrides.insert(variable, address);
    // Set only for a service the user's bus started: they would name that bus.
    environment.remove(u"DBUS_STARTER_ADDRESS"_s);
    environment.remove(u"DBUS_STARTER_BUS_TYPE"_s);
}

bool hidesValue(const QString &name, const QString &value)
{
    if (name.startsWith(u"PARVEL_"_s))
        return false;
    static const QStringList secretWords{u"KEY"_s,    u"TOKEN"_s, u"SECRET"_s, u"PASSWORD"_s,
                                         u"PASSWD"_s, u"PASS"_s,  u"AUTH"_s,   u"COOKIE"_s};
    for (const QString &word : nameWords(name))
        if (secretWords.contains(word.toUpper()))
            return true;
    return VantoAppLogger::redactSecrets(value) != value;
}

QMap<QString, QString> processEnvironment()
{
    QMap<QString, QString> environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString &key : system.keys())
        environment.insert(key, system.value(key));
    return environment;
}

std::optional<QString> shellQuoteVisibly(const QString &text)
{
    // A name that did not read as UTF-8 holds replacement characters in place of its bytes.
    if (text.endsWith(u'\n') || text.contains(QChar::ReplacementCharacter))
        return std::nullopt;
    return spelledOutWord(text, false);
}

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

bool usesVirtualHome(const CloneLaunchConfig &config)
{
    switch (config.strategy) {
    case IsolationStrategy::chromiumProfile:
    case IsolationStrategy::systemLaunch:
        return false;
    case IsolationStrategy::electronProfile:
    case IsolationStrategy::geckoProfile:
        return config.isolateHomeAndKeyring;
    case IsolationStrategy::homeOverride:
    case IsolationStrategy::apfsBundleClone:
    case IsolationStrategy::autoDetect: // unresolved: isolated like homeOverride
        return true;
    }
    return true;
}

LaunchPlan buildLaunchPlan(const CloneLaunchConfig &config, const QMap<QString, QString> &baseEnvironment)
{
    const QString appPath = Platform::standardizedPath(config.targetAppPath);
    if (appPath.isEmpty() || !QFileInfo::exists(appPath))
        throw ParvelError::targetAppNotFound(config.targetAppPath);

    LaunchPlan plan;
    QMap<QString, QString> overrides = identityAndUserVariables(config, plan.refusedVariables);
    applyAppearance(config.appearance, baseEnvironment, overrides);
    const QString profile = Platform::standardizedPath(config.profileDirectoryPath);

    plan.targetAppPath = appPath;
    // There is no system open tool to hand the bundle to: the plan names the bundle's own
    // executable, which the launcher starts as a new instance.
    const std::optional<Platform::Bundle> bundle = Platform::Bundle::open(appPath);
    plan.executablePath = mainExecutable(bundle, appPath);
    plan.documentsApart = bundle->infoValue(QLatin1String(documentsApartInfoKey)).toBool();
    const QString bundleFolder = bundle->infoString(QLatin1String(workingFolderInfoKey)).value_or(QString());

    if (config.strategy == IsolationStrategy::systemLaunch) {
        plan.arguments = config.customArguments;
        plan.workingDirectory = workingFolder(bundleFolder, overrides, baseEnvironment);
        plan.environment = merged(baseEnvironment, overrides);
        plan.environmentOverrides = overrides;
        plan.usesSystemOpen = true;
        return plan;
    }

    const QString home = profile + u"/Home"_s;
    const QString userData = profile + u"/user-data"_s;
    QStringList &arguments = plan.arguments;
    const bool virtualHome = usesVirtualHome(config);
    bool chromiumProxyFlags = false;
    switch (config.strategy) {
    case IsolationStrategy::chromiumProfile:
        arguments << u"--user-data-dir="_s + userData << u"--no-first-run"_s;
        // Linux has no mock keychain: the counterpart keeps passwords in the profile instead of
        // the user's keyring.
        if (config.isolateHomeAndKeyring)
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
        if (config.isolateHomeAndKeyring)
            arguments << u"--password-store=basic"_s;
        overrides.insert(u"ELECTRON_USER_DATA_DIR"_s, userData);
        chromiumProxyFlags = true;
        break;
    case IsolationStrategy::geckoProfile:
        arguments << u"-no-remote"_s << u"-profile"_s << profile + u"/gecko-profile"_s;
        break;
    case IsolationStrategy::homeOverride:
    case IsolationStrategy::apfsBundleClone:
    case IsolationStrategy::autoDetect:
    case IsolationStrategy::systemLaunch:
        break;
    }
    if (virtualHome)
        applyFullVirtualHomeEnv(overrides, home);
    if (isNativeVirtualHome(config.strategy))
        applySessionBus(config, plan, overrides);
    applyProxySettings(config.proxy, chromiumProxyFlags, overrides, arguments);
    arguments << config.customArguments;

    plan.workingDirectory = workingFolder(bundleFolder, overrides, baseEnvironment);
    plan.environment = merged(baseEnvironment, overrides);
    plan.environmentOverrides = std::move(overrides);
    return plan;
}

QString shellPreviewCommand(const CloneLaunchConfig &config, VantoLanguage language, const QString &shortcutBundlePath,
                            const QMap<QString, QString> &baseEnvironment)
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
        plan = buildLaunchPlan(config, baseEnvironment);
    } catch (const ParvelError &) {
        return shellQuote(config.targetAppPath);
    }

    const QString comment = plan.refusedVariables.isEmpty()
                                ? QString()
                                : u"# "_s + refusedVariablesText(plan.refusedVariables, language) + u'\n';
    // Every name left is a variable name: an assignment the shell reads as one.
    QStringList words;
    for (auto it = plan.environmentOverrides.begin(); it != plan.environmentOverrides.end(); ++it)
        words.append(it.key() + u'=' + (hidesValue(it.key(), it.value()) ? u"***"_s : previewWord(it.value())));
    // What the launcher starts: the program, its arguments, the overrides.
    words.append(previewWord(inPlaceProgram(config, shortcutBundlePath).value_or(plan.executablePath)));
    for (const QString &argument : std::as_const(plan.arguments))
        words.append(previewWord(argument));
    // Run from the folder the launch starts it in (a virtual home, the entry's Path=).
    const QString folder =
        plan.workingDirectory.isEmpty() ? QString() : u"cd "_s + previewWord(plan.workingDirectory) + u" && "_s;
    return comment + folder + words.join(u' ');
}

} // namespace CloneProcessCoordinator
