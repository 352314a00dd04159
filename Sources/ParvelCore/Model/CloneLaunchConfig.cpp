/*
 * Reads and writes the configuration carried by a shortcut as one flat JSON object.
 * launchConfigKeys serves both directions for the configuration's own keys, and the base type adds
 * the launch options.
 */
#include "ParvelCore/Model/CloneLaunchConfig.h"

using namespace Qt::StringLiterals;

namespace {

// The keys of clone-config.json besides the launch options.
const auto launchConfigKeys = [](auto &c, auto &&field) {
    field(u"schemaVersion"_s, c.schemaVersion);
    field(u"cloneID"_s, c.cloneID);
    field(u"displayName"_s, c.displayName);
    field(u"kind"_s, c.kind, cloneKindNames);
    field(u"targetAppPath"_s, c.targetAppPath);
    field(u"targetBundleIdentifier"_s, c.targetBundleIdentifier);
    field(u"webURL"_s, c.webURL);
    field(u"strategy"_s, c.strategy, isolationStrategyNames);
    field(u"profileDirectoryPath"_s, c.profileDirectoryPath);
    field(u"runtimeDirectoryPath"_s, c.runtimeDirectoryPath);
    field(u"inPlaceExecutableName"_s, c.inPlaceExecutableName);
    field(u"badgeColorHex"_s, c.badgeColorHex);
};

} // namespace

CloneLaunchConfig CloneLaunchConfig::fromJson(const Json::Reader &r)
{
    CloneLaunchConfig c = Json::readFields<CloneLaunchConfig>(r, launchConfigKeys);
    // No list of defaulted options is passed, so one that does not decode fails the whole read.
    c.readJson(r);
    return c;
}

QJsonObject CloneLaunchConfig::toJson() const
{
    Json::Writer w;
    launchConfigKeys(*this, Json::FieldWriter{w});
    // The options land in the same object, so their keys must differ from those in
    // launchConfigKeys.
    writeJson(w);
    return w.object();
}
