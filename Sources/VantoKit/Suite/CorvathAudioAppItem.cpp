#include "VantoKit/Suite/CorvathAudioAppItem.h"

#include "VantoKit/Suite/VantoSuiteRecordCoding.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;

CorvathAudioAppItem CorvathAudioAppItem::make(const QString &id, const QString &bundleID, const QString &appName,
                                              bool isPlayingAudio, bool isMuted, double volume, float rmsLevel)
{
    return {id, bundleID, appName, isPlayingAudio, isMuted, VantoSuiteRecordCoding::clamp(volume, 0, 2),
            float(VantoSuiteRecordCoding::atLeast(rmsLevel, 0))};
}

QJsonObject CorvathAudioAppItem::toJson() const
{
    return Json::Writer()
        .set(u"id"_s, id)
        .set(u"bundleID"_s, bundleID)
        .set(u"appName"_s, appName)
        .set(u"isPlayingAudio"_s, isPlayingAudio)
        .set(u"isMuted"_s, isMuted)
        .set(u"volume"_s, volume)
        .set(u"rmsLevel"_s, double(rmsLevel))
        .object();
}

CorvathAudioAppItem CorvathAudioAppItem::fromJson(const QJsonValue &value, const QString &context)
{
    const Json::Reader r = Json::Reader::of(value, context);
    r.require({u"id", u"bundleID", u"appName", u"isPlayingAudio", u"isMuted", u"volume", u"rmsLevel"});
    return {r.string(u"id"),       r.string(u"bundleID"),      r.string(u"appName"), r.boolean(u"isPlayingAudio"),
            r.boolean(u"isMuted"), r.number(u"volume"),        float(r.number(u"rmsLevel"))};
}
