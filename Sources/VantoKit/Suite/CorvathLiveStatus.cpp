#include "VantoKit/Suite/CorvathLiveStatus.h"

#include "VantoKit/Suite/VantoSuiteLiveness.h"
#include "VantoKit/Suite/VantoSuiteRecordCoding.h"

#include "Platform/Formats/Json.h"

#include <algorithm>

using namespace Qt::StringLiterals;

CorvathLiveStatus CorvathLiveStatus::make(const QDateTime &timestamp, qint32 senderPID, double masterVolume,
                                          const QString &outputDeviceName, const QList<CorvathAudioAppItem> &channels)
{
    return {timestamp, senderPID, VantoSuiteRecordCoding::clamp(masterVolume, 0, 1), outputDeviceName, channels};
}

qint64 CorvathLiveStatus::activePlayingCount() const
{
    return std::count_if(channels.begin(), channels.end(),
                         [](const CorvathAudioAppItem &row) { return row.isPlayingAudio && !row.isMuted; });
}

qint64 CorvathLiveStatus::mutedCount() const
{
    return std::count_if(channels.begin(), channels.end(), [](const CorvathAudioAppItem &row) { return row.isMuted; });
}

bool CorvathLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return VantoSuiteLiveness::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

QJsonObject CorvathLiveStatus::toJson() const
{
    return Json::Writer()
        .setDate(u"timestamp"_s, timestamp)
        .set(u"senderPID"_s, senderPID)
        .set(u"masterVolume"_s, masterVolume)
        .set(u"outputDeviceName"_s, outputDeviceName)
        .setList(u"channels"_s, channels, [](const CorvathAudioAppItem &row) { return row.toJson(); })
        .object();
}

CorvathLiveStatus CorvathLiveStatus::fromJson(const QJsonValue &value)
{
    const Json::Reader r = Json::Reader::of(value);
    r.require({u"timestamp", u"senderPID", u"masterVolume", u"outputDeviceName", u"channels"});
    return {r.date(u"timestamp", {}), r.int32(u"senderPID"), r.number(u"masterVolume"), r.string(u"outputDeviceName"),
            r.records<CorvathAudioAppItem>(u"channels", [](const Json::Reader &row) {
                return CorvathAudioAppItem::fromJson(row.object(), u"channels"_s);
            })};
}
