#include "ParvelCore/Model/CloneLaunchOptions.h"

using namespace Qt::StringLiterals;

namespace {

const QString ownSessionBusKey = QStringLiteral("ownSessionBus");

// The launch options' keys, shared by a clone's record and its shortcut's configuration.
const auto launchOptionKeys = [](auto &o, auto &&field) {
    field(u"webUserAgent"_s, o.webUserAgent);
    field(u"iconStyle"_s, o.iconStyle);
    field(u"dockEffects"_s, o.dockEffects);
    field(u"appearance"_s, o.appearance, appearanceOverrideNames);
    field(u"keepDockProxy"_s, o.keepDockProxy);
    field(u"autoRestartOnExit"_s, o.autoRestartOnExit);
    field(u"eraseDataOnExit"_s, o.eraseDataOnExit);
    field(u"shareVSCodeExtensions"_s, o.shareVSCodeExtensions);
    field(u"isolateHomeAndKeychain"_s, o.isolateHomeAndKeyring);
    field(u"customArguments"_s, o.customArguments);
    field(u"environmentVariables"_s, o.environmentVariables);
    field(u"infoPlistOverrides"_s, o.infoPlistOverrides);
    field(u"enableOpenWithAndURLForwarding"_s, o.enableOpenWithAndURLForwarding);
    field(u"symlinkShare"_s, o.symlinkShare);
    field(u"proxy"_s, o.proxy);
};

} // namespace

void CloneLaunchOptions::readJson(const Json::Reader &r, QStringList *defaulted)
{
    // Each option falls back to the value it holds, the default of a fresh record.
    launchOptionKeys(*this, Json::FieldReader{r, defaulted});
    Json::FieldReader{r, defaulted}(ownSessionBusKey, ownSessionBus);
}

void CloneLaunchOptions::writeJson(Json::Writer &w) const
{
    launchOptionKeys(*this, Json::FieldWriter{w});
    // Written only when turned off: records and configurations of earlier builds, which lack
    // it and read as on, keep their bytes.
    if (!ownSessionBus)
        w.set(ownSessionBusKey, false);
}
