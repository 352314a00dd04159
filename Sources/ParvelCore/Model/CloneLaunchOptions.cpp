#include "ParvelCore/Model/CloneLaunchOptions.h"

using namespace Qt::StringLiterals;

void CloneLaunchOptions::readJson(const Json::Reader &r)
{
    // Each option falls back to the value it holds, the default of a fresh record.
    webUserAgent = r.optionalString(u"webUserAgent");
    iconStyle = r.record(u"iconStyle", iconStyle, IconStyleConfig::fromJson);
    dockEffects = r.record(u"dockEffects", dockEffects, DockIconEffectsConfig::fromJson);
    appearance = r.enumeration(u"appearance", appearance, appearanceOverrideNames);
    keepDockProxy = r.boolean(u"keepDockProxy", keepDockProxy);
    autoRestartOnExit = r.boolean(u"autoRestartOnExit", autoRestartOnExit);
    eraseDataOnExit = r.boolean(u"eraseDataOnExit", eraseDataOnExit);
    shareVSCodeExtensions = r.boolean(u"shareVSCodeExtensions", shareVSCodeExtensions);
    isolateHomeAndKeychain = r.boolean(u"isolateHomeAndKeychain", isolateHomeAndKeychain);
    customArguments = r.stringList(u"customArguments");
    environmentVariables = r.records<EnvVarEntry>(u"environmentVariables", EnvVarEntry::fromJson);
    infoPlistOverrides = r.records<EnvVarEntry>(u"infoPlistOverrides", EnvVarEntry::fromJson);
    enableOpenWithAndURLForwarding = r.boolean(u"enableOpenWithAndURLForwarding", enableOpenWithAndURLForwarding);
    symlinkShare = r.record(u"symlinkShare", symlinkShare, SymlinkShareOptions::fromJson);
    proxy = r.record(u"proxy", proxy, CloneProxyConfig::fromJson);
}

void CloneLaunchOptions::writeJson(Json::Writer &w) const
{
    const auto entry = [](const EnvVarEntry &e) { return e.toJson(); };
    w.setOptional(u"webUserAgent"_s, webUserAgent)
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
        .set(u"proxy"_s, proxy.toJson());
}
