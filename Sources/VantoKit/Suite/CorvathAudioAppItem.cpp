/*
 * Makes one mixer row and converts it to and from JSON, with one key list walked by both
 * directions so that they use the same names.
 */
#include "VantoKit/Suite/CorvathAudioAppItem.h"

#include "VantoKit/Suite/VantoSuiteRecordCoding.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;

namespace {

const auto audioAppKeys = [](auto &a, auto &&field) {
    field(u"id"_s, a.id);
    field(u"bundleID"_s, a.bundleID);
    field(u"appName"_s, a.appName);
    field(u"isPlayingAudio"_s, a.isPlayingAudio);
    field(u"isMuted"_s, a.isMuted);
    field(u"volume"_s, a.volume);
    field(u"rmsLevel"_s, a.rmsLevel);
};

} // namespace

CorvathAudioAppItem CorvathAudioAppItem::make(const QString &id, const QString &bundleID, const QString &appName,
                                              bool isPlayingAudio, bool isMuted, double volume, float rmsLevel)
{
    // The braces fill the members in declaration order, and the first three are all strings, so
    // reordering them in the struct would swap values without an error. A volume of 2.5 becomes 2.
    return {id, bundleID, appName, isPlayingAudio, isMuted, VantoSuiteRecordCoding::clamp(volume, 0, 2),
            float(VantoSuiteRecordCoding::atLeast(rmsLevel, 0))};
}

QJsonObject CorvathAudioAppItem::toJson() const { return Json::writeFields(*this, audioAppKeys); }

CorvathAudioAppItem CorvathAudioAppItem::fromJson(const QJsonValue &value, const QString &context)
{
    const Json::Reader r = Json::Reader::of(value, context);
    // A separate list from audioAppKeys: a new required field has to be added to both.
    r.require({u"id", u"bundleID", u"appName", u"isPlayingAudio", u"isMuted", u"volume", u"rmsLevel"});
    return Json::readFields<CorvathAudioAppItem>(r, audioAppKeys);
}
