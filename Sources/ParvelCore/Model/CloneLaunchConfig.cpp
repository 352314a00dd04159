#include "ParvelCore/Model/CloneLaunchConfig.h"

using namespace Qt::StringLiterals;

CloneLaunchConfig CloneLaunchConfig::fromJson(const Json::Reader &r)
{
    const CloneLaunchConfig d;
    CloneLaunchConfig c;
    c.schemaVersion = r.integer(u"schemaVersion", d.schemaVersion);
    c.cloneID = r.uuid(u"cloneID", d.cloneID);
    c.displayName = r.string(u"displayName", d.displayName);
    c.kind = r.enumeration(u"kind", d.kind, cloneKindNames);
    c.targetAppPath = r.string(u"targetAppPath");
    c.targetBundleIdentifier = r.string(u"targetBundleIdentifier");
    c.webURL = r.optionalString(u"webURL");
    c.webUserAgent = r.optionalString(u"webUserAgent");
    c.strategy = r.enumeration(u"strategy", d.strategy, isolationStrategyNames);
    c.profileDirectoryPath = r.string(u"profileDirectoryPath");
    c.runtimeDirectoryPath = r.string(u"runtimeDirectoryPath");
    c.appearance = r.enumeration(u"appearance", d.appearance, appearanceOverrideNames);
    c.keepDockProxy = r.boolean(u"keepDockProxy", d.keepDockProxy);
    c.autoRestartOnExit = r.boolean(u"autoRestartOnExit", d.autoRestartOnExit);
    c.eraseDataOnExit = r.boolean(u"eraseDataOnExit", d.eraseDataOnExit);
    c.shareVSCodeExtensions = r.boolean(u"shareVSCodeExtensions", d.shareVSCodeExtensions);
    c.isolateHomeAndKeychain = r.boolean(u"isolateHomeAndKeychain", d.isolateHomeAndKeychain);
    c.customArguments = r.stringList(u"customArguments");
    c.environmentVariables = r.records<EnvVarEntry>(u"environmentVariables", EnvVarEntry::fromJson);
    c.infoPlistOverrides = r.records<EnvVarEntry>(u"infoPlistOverrides", EnvVarEntry::fromJson);
    c.enableOpenWithAndURLForwarding = r.boolean(u"enableOpenWithAndURLForwarding", d.enableOpenWithAndURLForwarding);
    c.iconStyle = r.record(u"iconStyle", d.iconStyle, IconStyleConfig::fromJson);
    c.dockEffects = r.record(u"dockEffects", d.dockEffects, DockIconEffectsConfig::fromJson);
    c.symlinkShare = r.record(u"symlinkShare", d.symlinkShare, SymlinkShareOptions::fromJson);
    c.proxy = r.record(u"proxy", d.proxy, CloneProxyConfig::fromJson);
    c.inPlaceExecutableName = r.optionalString(u"inPlaceExecutableName");
    c.badgeColorHex = r.string(u"badgeColorHex", d.badgeColorHex);
    return c;
}

QJsonObject CloneLaunchConfig::toJson() const
{
    const auto entry = [](const EnvVarEntry &e) { return e.toJson(); };
    return Json::Writer()
        .set(u"schemaVersion"_s, schemaVersion)
        .set(u"cloneID"_s, cloneID)
        .set(u"displayName"_s, displayName)
        .setEnum(u"kind"_s, kind, cloneKindNames)
        .set(u"targetAppPath"_s, targetAppPath)
        .set(u"targetBundleIdentifier"_s, targetBundleIdentifier)
        .setOptional(u"webURL"_s, webURL)
        .setOptional(u"webUserAgent"_s, webUserAgent)
        .setEnum(u"strategy"_s, strategy, isolationStrategyNames)
        .set(u"profileDirectoryPath"_s, profileDirectoryPath)
        .set(u"runtimeDirectoryPath"_s, runtimeDirectoryPath)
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
        .set(u"iconStyle"_s, iconStyle.toJson())
        .set(u"dockEffects"_s, dockEffects.toJson())
        .set(u"symlinkShare"_s, symlinkShare.toJson())
        .set(u"proxy"_s, proxy.toJson())
        .setOptional(u"inPlaceExecutableName"_s, inPlaceExecutableName)
        .set(u"badgeColorHex"_s, badgeColorHex)
        .object();
}
