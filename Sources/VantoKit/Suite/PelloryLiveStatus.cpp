#include "VantoKit/Suite/PelloryLiveStatus.h"

#include "VantoKit/Suite/VantoSuiteLiveness.h"
#include "VantoKit/Suite/VantoSuiteRecordCoding.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;
using VantoSuiteRecordCoding::atLeast;
using VantoSuiteRecordCoding::clamp;

PelloryLiveStatus PelloryLiveStatus::make(const QDateTime &timestamp, qint32 senderPID, const QString &title,
                                          const QString &artist, const QString &album, const QString &qualityBadge,
                                          bool isPlaying, double elapsedSeconds, double durationSeconds, double volume)
{
    return {timestamp, senderPID, title, artist, album, qualityBadge, isPlaying, atLeast(elapsedSeconds, 0),
            atLeast(durationSeconds, 0), clamp(volume, 0, 1)};
}

double PelloryLiveStatus::progress() const
{
    return durationSeconds > 0 ? clamp(elapsedSeconds / durationSeconds, 0, 1) : 0;
}

bool PelloryLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return VantoSuiteLiveness::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

QJsonObject PelloryLiveStatus::toJson() const
{
    return Json::Writer()
        .setDate(u"timestamp"_s, timestamp)
        .set(u"senderPID"_s, senderPID)
        .set(u"title"_s, title)
        .set(u"artist"_s, artist)
        .set(u"album"_s, album)
        .set(u"qualityBadge"_s, qualityBadge)
        .set(u"isPlaying"_s, isPlaying)
        .set(u"elapsedSeconds"_s, elapsedSeconds)
        .set(u"durationSeconds"_s, durationSeconds)
        .set(u"volume"_s, volume)
        .object();
}

PelloryLiveStatus PelloryLiveStatus::fromJson(const QJsonValue &value)
{
    const Json::Reader r = Json::Reader::of(value);
    r.require({u"timestamp", u"senderPID", u"title", u"artist", u"album", u"qualityBadge", u"isPlaying",
               u"elapsedSeconds", u"durationSeconds", u"volume"});
    return {r.date(u"timestamp", {}),   r.int32(u"senderPID"),       r.string(u"title"),
            r.string(u"artist"),        r.string(u"album"),          r.string(u"qualityBadge"),
            r.boolean(u"isPlaying"),    r.number(u"elapsedSeconds"), r.number(u"durationSeconds"),
            r.number(u"volume")};
}
