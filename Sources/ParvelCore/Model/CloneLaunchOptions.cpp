#include "ParvelCore/Model/CloneLaunchOptions.h"

using namespace Qt::StringLiterals;

namespace {

// One option read; with `defaulted`, one that does not decode keeps the value it holds and
// its error is added there instead of failing the whole record.
template <class Read>
void readOption(QStringList *defaulted, Read read)
{
    if (!defaulted) {
        read();
        return;
    }
    try {
        read();
    } catch (const Json::DecodeError &error) {
        defaulted->append(error.message());
    }
}

} // namespace

void CloneLaunchOptions::readJson(const Json::Reader &r, QStringList *defaulted)
{
    // Each option falls back to the value it holds, the default of a fresh record.
    readOption(defaulted, [&] { webUserAgent = r.optionalString(u"webUserAgent"); });
    readOption(defaulted, [&] { iconStyle = r.record(u"iconStyle", iconStyle, IconStyleConfig::fromJson); });
    readOption(defaulted, [&] { dockEffects = r.record(u"dockEffects", dockEffects, DockIconEffectsConfig::fromJson); });
    readOption(defaulted, [&] { appearance = r.enumeration(u"appearance", appearance, appearanceOverrideNames); });
    readOption(defaulted, [&] { keepDockProxy = r.boolean(u"keepDockProxy", keepDockProxy); });
    readOption(defaulted, [&] { autoRestartOnExit = r.boolean(u"autoRestartOnExit", autoRestartOnExit); });
    readOption(defaulted, [&] { eraseDataOnExit = r.boolean(u"eraseDataOnExit", eraseDataOnExit); });
    readOption(defaulted, [&] { shareVSCodeExtensions = r.boolean(u"shareVSCodeExtensions", shareVSCodeExtensions); });
    readOption(defaulted, [&] { isolateHomeAndKeychain = r.boolean(u"isolateHomeAndKeychain", isolateHomeAndKeychain); });
    readOption(defaulted, [&] { customArguments = r.stringList(u"customArguments"); });
    readOption(defaulted, [&] { environmentVariables = r.records<EnvVarEntry>(u"environmentVariables", EnvVarEntry::fromJson); });
    readOption(defaulted, [&] { infoPlistOverrides = r.records<EnvVarEntry>(u"infoPlistOverrides", EnvVarEntry::fromJson); });
    readOption(defaulted, [&] {
        enableOpenWithAndURLForwarding = r.boolean(u"enableOpenWithAndURLForwarding", enableOpenWithAndURLForwarding);
    });
    readOption(defaulted, [&] { symlinkShare = r.record(u"symlinkShare", symlinkShare, SymlinkShareOptions::fromJson); });
    readOption(defaulted, [&] { proxy = r.record(u"proxy", proxy, CloneProxyConfig::fromJson); });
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
