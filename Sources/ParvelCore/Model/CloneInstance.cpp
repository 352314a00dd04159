#include "ParvelCore/Model/CloneInstance.h"

#include "ParvelCore/Model/ParvelPaths.h"

using namespace Qt::StringLiterals;

CloneLaunchConfig CloneInstance::makeLaunchConfig(const QString &runtimeDirectoryPath) const
{
    CloneLaunchConfig c;
    c.launchOptions() = launchOptions();
    c.schemaVersion = CloneLaunchConfig::currentSchemaVersion;
    c.cloneID = id;
    c.displayName = name;
    c.kind = kind;
    c.targetAppPath = ParvelPaths::sourceApplicationBundle(sourceAppPath);
    c.targetBundleIdentifier = sourceBundleIdentifier;
    c.webURL = webURL;
    c.strategy = strategy;
    c.profileDirectoryPath = profileDirectoryPath;
    c.runtimeDirectoryPath = runtimeDirectoryPath;
    c.inPlaceExecutableName = std::nullopt;
    c.badgeColorHex = iconStyle.badgeColorHex;
    return c;
}

CloneInstance CloneInstance::fromJson(const Json::Reader &r)
{
    CloneInstance c = fromJsonOwnFields(r);
    c.readJson(r);
    c.globalHotkey = r.optionalRecord<CloneHotkeyConfig>(u"globalHotkey", CloneHotkeyConfig::fromJson);
    return c;
}

CloneInstance CloneInstance::fromJsonDefaultingOptions(const Json::Reader &r, QStringList &defaulted)
{
    CloneInstance c = fromJsonOwnFields(r);
    c.readJson(r, &defaulted);
    try {
        c.globalHotkey = r.optionalRecord<CloneHotkeyConfig>(u"globalHotkey", CloneHotkeyConfig::fromJson);
    } catch (const Json::DecodeError &error) {
        defaulted.append(error.message());
    }
    return c;
}

CloneInstance CloneInstance::fromJsonOwnFields(const Json::Reader &r)
{
    // Each field falls back to its own default, read before it is set (a store holds
    // thousands of records, so no second default record is made for them).
    CloneInstance c;
    c.id = r.uuid(u"id", QUuid());
    c.name = r.string(u"name", c.name);
    c.kind = r.enumeration(u"kind", c.kind, cloneKindNames);
    c.sourceAppName = r.string(u"sourceAppName", c.name);
    c.sourceAppPath = r.string(u"sourceAppPath");
    c.sourceBundleIdentifier = r.string(u"sourceBundleIdentifier");
    c.detectedEngine = r.enumeration(u"detectedEngine", c.detectedEngine, detectedAppEngineNames);
    c.strategy = r.enumeration(u"strategy", c.strategy, isolationStrategyNames);
    c.webURL = r.optionalString(u"webURL");
    c.shortcutBundlePath = r.string(u"shortcutBundlePath");
    c.shortcutBundleIdentifier = r.string(u"shortcutBundleIdentifier");
    c.profileDirectoryPath = r.string(u"profileDirectoryPath");
    c.previewIconPath = r.string(u"previewIconPath");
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
        .set(u"shortcutBundlePath"_s, shortcutBundlePath)
        .set(u"shortcutBundleIdentifier"_s, shortcutBundleIdentifier)
        .set(u"profileDirectoryPath"_s, profileDirectoryPath)
        .set(u"previewIconPath"_s, previewIconPath)
        .set(u"isFavorite"_s, isFavorite)
        .set(u"launchAtStartup"_s, launchAtStartup)
        .set(u"notes"_s, notes)
        .setDate(u"createdAt"_s, createdAt)
        .setOptionalDate(u"lastLaunchedAt"_s, lastLaunchedAt)
        .set(u"launchCount"_s, launchCount);
    writeJson(w);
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
