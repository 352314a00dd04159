/*
 * Converts a clone's record to and from JSON and makes its launch configuration. The record's own
 * keys are listed once in cloneOwnKeys for both directions, while the launch options go through
 * the base's readJson and writeJson and the hot key is handled separately. Both full reads start
 * with fromJsonOwnFields and differ in what a bad option or hot key does. changedFields and
 * withFields work on the JSON form, so an edit can be held as a small object and applied to a
 * record later.
 */
#include "ParvelCore/Model/CloneInstance.h"

#include "ParvelCore/Model/ParvelPaths.h"

using namespace Qt::StringLiterals;

namespace {

// A clone's own keys; its launch options and hot key are read apart, so that one that does
// not decode can be defaulted.
const auto cloneOwnKeys = [](auto &c, auto &&field) {
    field(u"id"_s, c.id);
    field(u"name"_s, c.name);
    field(u"kind"_s, c.kind, cloneKindNames);
    field(u"sourceAppName"_s, c.sourceAppName);
    field(u"sourceAppPath"_s, c.sourceAppPath);
    field(u"sourceBundleIdentifier"_s, c.sourceBundleIdentifier);
    field(u"detectedEngine"_s, c.detectedEngine, detectedAppEngineNames);
    field(u"strategy"_s, c.strategy, isolationStrategyNames);
    field(u"webURL"_s, c.webURL);
    field(u"shortcutBundlePath"_s, c.shortcutBundlePath);
    field(u"shortcutBundleIdentifier"_s, c.shortcutBundleIdentifier);
    field(u"profileDirectoryPath"_s, c.profileDirectoryPath);
    field(u"previewIconPath"_s, c.previewIconPath);
    field(u"isFavorite"_s, c.isFavorite);
    field(u"launchAtStartup"_s, c.launchAtStartup);
    field(u"notes"_s, c.notes);
    field(u"createdAt"_s, c.createdAt);
    field(u"lastLaunchedAt"_s, c.lastLaunchedAt);
    field(u"launchCount"_s, c.launchCount);
};

} // namespace

CloneLaunchConfig CloneInstance::makeLaunchConfig(const QString &runtimeDirectoryPath) const
{
    CloneLaunchConfig c;
    // launchOptions() returns a reference to the base part, so one assignment copies the options
    // and leaves the configuration's own fields alone.
    c.launchOptions() = launchOptions();
    // A fresh configuration starts at version 1, so the current version has to be set here.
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
    // The colour is also inside the icon style copied above; the configuration holds it a second
    // time as a field of its own.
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
    // Only the hot key is guarded: a DecodeError from the record's own fields still reaches the
    // caller. When this read throws, the assignment does not happen and globalHotkey stays unset.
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
    // thousands of records, so no second default record is made for them); a missing id is
    // the store's to give, and a missing source name is the clone's name.
    CloneInstance c;
    // The member's initialiser makes a random id; without this reset a record lacking one would
    // get a different id on each read.
    c.id = QUuid();
    cloneOwnKeys(c, Json::FieldReader{r});
    // Has to follow the field reading, because the name is decoded there: a record named "Work"
    // without a source name gets "Work", not "Cloned App".
    if (!r.has(u"sourceAppName"))
        c.sourceAppName = c.name;
    return c;
}

CloneInstance CloneInstance::fromJsonIdentity(const Json::Reader &r)
{
    CloneInstance c;
    c.id = QUuid();
    const Json::FieldReader read{r};
    // The list calls this for each field and only two are passed on to the reader. The trailing
    // pack accepts the name tables that enum fields bring along.
    cloneOwnKeys(c, [&read](const QString &key, auto &member, const auto &...extra) {
        if (key == u"id"_s || key == u"shortcutBundleIdentifier"_s)
            read(key, member, extra...);
    });
    return c;
}

QJsonObject CloneInstance::toJson() const
{
    Json::Writer w;
    cloneOwnKeys(*this, Json::FieldWriter{w});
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
    // A key that toJson leaves out needs an explicit null, or withFields would keep the old value.
    // Removing the hot key gives a null globalHotkey; turning ownSessionBus back on gives a null
    // too, since it is written only when off.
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
    // The merged object goes through the strict read, so a value that does not decode throws
    // instead of being defaulted.
    return fromJson(Json::Reader(object, u"clone"_s));
}
