#include "ParvelCore/Model/CloneInstance.h"

#include "ParvelCore/Model/ParvelPaths.h"

using namespace Qt::StringLiterals;

CloneLaunchConfig CloneInstance::makeLaunchConfig(const QString &runtimeDirectoryPath) const
{
    CloneLaunchConfig c;
    c.schemaVersion = CloneLaunchConfig::currentSchemaVersion;
    c.cloneID = id;
    c.displayName = name;
    c.kind = kind;
    c.targetAppPath = ParvelPaths::sourceApplicationBundle(sourceAppPath);
    c.targetBundleIdentifier = sourceBundleIdentifier;
    c.webURL = webURL;
    c.webUserAgent = webUserAgent;
    c.strategy = strategy;
    c.profileDirectoryPath = profileDirectoryPath;
    c.runtimeDirectoryPath = runtimeDirectoryPath;
    c.appearance = appearance;
    c.keepDockProxy = keepDockProxy;
    c.autoRestartOnExit = autoRestartOnExit;
    c.eraseDataOnExit = eraseDataOnExit;
    c.shareVSCodeExtensions = shareVSCodeExtensions;
    c.isolateHomeAndKeychain = isolateHomeAndKeychain;
    c.customArguments = customArguments;
    c.environmentVariables = environmentVariables;
    c.infoPlistOverrides = infoPlistOverrides;
    c.enableOpenWithAndURLForwarding = enableOpenWithAndURLForwarding;
    c.iconStyle = iconStyle;
    c.dockEffects = dockEffects;
    c.symlinkShare = symlinkShare;
    c.proxy = proxy;
    c.inPlaceExecutableName = std::nullopt;
    c.badgeColorHex = iconStyle.badgeColorHex;
    return c;
}

CloneInstance CloneInstance::fromJson(const Json::Reader &r)
{
    // Each field falls back to its own default, read before it is set (a store holds
    // thousands of records, so no second default record is made for them).
    CloneInstance c;
    c.id = r.uuid(u"id", c.id);
    c.name = r.string(u"name", c.name);
    c.kind = r.enumeration(u"kind", c.kind, cloneKindNames);
    c.sourceAppName = r.string(u"sourceAppName", c.name);
    c.sourceAppPath = r.string(u"sourceAppPath");
    c.sourceBundleIdentifier = r.string(u"sourceBundleIdentifier");
    c.detectedEngine = r.enumeration(u"detectedEngine", c.detectedEngine, detectedAppEngineNames);
    c.strategy = r.enumeration(u"strategy", c.strategy, isolationStrategyNames);
    c.webURL = r.optionalString(u"webURL");
    c.webUserAgent = r.optionalString(u"webUserAgent");
    c.shortcutBundlePath = r.string(u"shortcutBundlePath");
    c.shortcutBundleIdentifier = r.string(u"shortcutBundleIdentifier");
    c.profileDirectoryPath = r.string(u"profileDirectoryPath");
    c.previewIconPath = r.string(u"previewIconPath");
    c.iconStyle = r.record(u"iconStyle", c.iconStyle, IconStyleConfig::fromJson);
    c.dockEffects = r.record(u"dockEffects", c.dockEffects, DockIconEffectsConfig::fromJson);
    c.appearance = r.enumeration(u"appearance", c.appearance, appearanceOverrideNames);
    c.keepDockProxy = r.boolean(u"keepDockProxy", c.keepDockProxy);
    c.autoRestartOnExit = r.boolean(u"autoRestartOnExit", c.autoRestartOnExit);
    c.eraseDataOnExit = r.boolean(u"eraseDataOnExit", c.eraseDataOnExit);
    c.shareVSCodeExtensions = r.boolean(u"shareVSCodeExtensions", c.shareVSCodeExtensions);
    c.isolateHomeAndKeychain = r.boolean(u"isolateHomeAndKeychain", c.isolateHomeAndKeychain);
    c.customArguments = r.stringList(u"customArguments");
    c.environmentVariables = r.records<EnvVarEntry>(u"environmentVariables", EnvVarEntry::fromJson);
    c.infoPlistOverrides = r.records<EnvVarEntry>(u"infoPlistOverrides", EnvVarEntry::fromJson);
    c.enableOpenWithAndURLForwarding = r.boolean(u"enableOpenWithAndURLForwarding", c.enableOpenWithAndURLForwarding);
    c.symlinkShare = r.record(u"symlinkShare", c.symlinkShare, SymlinkShareOptions::fromJson);
    c.proxy = r.record(u"proxy", c.proxy, CloneProxyConfig::fromJson);
    c.globalHotkey = r.optionalRecord<CloneHotkeyConfig>(u"globalHotkey", CloneHotkeyConfig::fromJson);
    c.isFavorite = r.boolean(u"isFavorite", c.isFavorite);
    c.launchAtStartup = r.boolean(u"launchAtStartup", c.launchAtStartup);
    c.notes = r.string(u"notes");
    c.createdAt = r.date(u"createdAt", c.createdAt);
    c.lastLaunchedAt = r.optionalDate(u"lastLaunchedAt");
    c.launchCount = r.integer(u"launchCount", c.launchCount);
    return c;
}

QJsonObject CloneInstance::toJson() const
{
    const auto entry = [](const EnvVarEntry &e) { return e.toJson(); };
    Json::Writer w;
    w.set(u"id"_s, id)
        .set(u"name"_s, name)
        .setEnum(u"kind"_s, kind, cloneKindNames)
        .set(u"sourceAppName"_s, sourceAppName)
        .set(u"sourceAppPath"_s, sourceAppPath)
        .set(u"sourceBundleIdentifier"_s, sourceBundleIdentifier)
        .setEnum(u"detectedEngine"_s, detectedEngine, detectedAppEngineNames)
        .setEnum(u"strategy"_s, strategy, isolationStrategyNames)
        .setOptional(u"webURL"_s, webURL)
        .setOptional(u"webUserAgent"_s, webUserAgent)
        .set(u"shortcutBundlePath"_s, shortcutBundlePath)
        .set(u"shortcutBundleIdentifier"_s, shortcutBundleIdentifier)
        .set(u"profileDirectoryPath"_s, profileDirectoryPath)
        .set(u"previewIconPath"_s, previewIconPath)
        .set(u"iconStyle"_s, iconStyle.toJson())
        .set(u"dockEffects"_s, dockEffects.toJson())
        .setEnum(u"appearance"_s, appearance, appearanceOverrideNames)
        .set(u"keepDockProxy"_s, keepDockProxy)
        .set(u"autoRestartOnExit"_s, autoRestartOnExit)
        .set(u"eraseDataOnExit"_s, eraseDataOnExit)
        .set(u"shareVSCodeExtensions"_s, shareVSCodeExtensions)
        .set(u"isolateHomeAndKeychain"_s, isolateHomeAndKeychain)
        .set(u"customArguments"_s, customArguments)
        .setList(u"environmentVariables"_s, environmentVariables, entry)
        .setList(u"infoPlistOverrides"_s, infoPlistOverrides, entry)
        .set(u"enableOpenWithAndURLForwarding"_s, enableOpenWithAndURLForwarding)
        .set(u"symlinkShare"_s, symlinkShare.toJson())
        .set(u"proxy"_s, proxy.toJson())
        .set(u"isFavorite"_s, isFavorite)
        .set(u"launchAtStartup"_s, launchAtStartup)
        .set(u"notes"_s, notes)
        .setDate(u"createdAt"_s, createdAt)
        .setOptionalDate(u"lastLaunchedAt"_s, lastLaunchedAt)
        .set(u"launchCount"_s, launchCount);
    if (globalHotkey)
        w.set(u"globalHotkey"_s, globalHotkey->toJson());
    return w.object();
}

QJsonObject CloneInstance::changedFields(const CloneInstance &base, const CloneInstance &edited)
{
    const QJsonObject before = base.toJson();
    const QJsonObject after = edited.toJson();
    QJsonObject changed;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key()))
            changed.insert(it.key(), QJsonValue::Null);
    return changed;
}

CloneInstance CloneInstance::withFields(const QJsonObject &fields) const
{
    QJsonObject object = toJson();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        object.insert(it.key(), it.value());
    return fromJson(Json::Reader(object, u"clone"_s));
}
