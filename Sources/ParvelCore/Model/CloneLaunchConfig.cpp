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
    c.strategy = r.enumeration(u"strategy", d.strategy, isolationStrategyNames);
    c.profileDirectoryPath = r.string(u"profileDirectoryPath");
    c.runtimeDirectoryPath = r.string(u"runtimeDirectoryPath");
    c.inPlaceExecutableName = r.optionalString(u"inPlaceExecutableName");
    c.badgeColorHex = r.string(u"badgeColorHex", d.badgeColorHex);
    c.readJson(r);
    return c;
}

QJsonObject CloneLaunchConfig::toJson() const
{
    Json::Writer w;
    w.set(u"schemaVersion"_s, schemaVersion)
        .set(u"cloneID"_s, cloneID)
        .set(u"displayName"_s, displayName)
        .setEnum(u"kind"_s, kind, cloneKindNames)
        .set(u"targetAppPath"_s, targetAppPath)
        .set(u"targetBundleIdentifier"_s, targetBundleIdentifier)
        .setOptional(u"webURL"_s, webURL)
        .setEnum(u"strategy"_s, strategy, isolationStrategyNames)
        .set(u"profileDirectoryPath"_s, profileDirectoryPath)
        .set(u"runtimeDirectoryPath"_s, runtimeDirectoryPath)
        .setOptional(u"inPlaceExecutableName"_s, inPlaceExecutableName)
        .set(u"badgeColorHex"_s, badgeColorHex);
    writeJson(w);
    return w.object();
}
