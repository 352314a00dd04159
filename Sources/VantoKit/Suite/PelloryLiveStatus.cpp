/*
 * Builds, reads and writes the music player's status and derives the playback position from it.
 * make limits the times and the volume, whereas fromJson returns what the JSON holds, so progress
 * has to cope with values outside those limits.
 */
#include "VantoKit/Suite/PelloryLiveStatus.h"

#include "VantoKit/Suite/VantoSuiteLiveness.h"
#include "VantoKit/Suite/VantoSuiteRecordCoding.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;

namespace {

const auto playerKeys = [](auto &p, auto &&field) {
    field(u"timestamp"_s, p.timestamp);
    field(u"senderPID"_s, p.senderPID);
    field(u"title"_s, p.title);
    field(u"artist"_s, p.artist);
    field(u"album"_s, p.album);
    field(u"qualityBadge"_s, p.qualityBadge);
    field(u"isPlaying"_s, p.isPlaying);
    field(u"elapsedSeconds"_s, p.elapsedSeconds);
    field(u"durationSeconds"_s, p.durationSeconds);
    field(u"volume"_s, p.volume);
};

} // namespace
using VantoSuiteRecordCoding::atLeast;
using VantoSuiteRecordCoding::clamp;

PelloryLiveStatus PelloryLiveStatus::make(const QDateTime &timestamp, qint32 senderPID, const QString &title,
                                          const QString &artist, const QString &album, const QString &qualityBadge,
                                          bool isPlaying, double elapsedSeconds, double durationSeconds, double volume)
{
    // Elapsed time is not held to the duration, so 250 seconds of a 240-second track is kept.
    return {timestamp, senderPID, title, artist, album, qualityBadge, isPlaying, atLeast(elapsedSeconds, 0),
            atLeast(durationSeconds, 0), clamp(volume, 0, 1)};
}

double PelloryLiveStatus::progress() const
{
    // 90 of 240 seconds gives 0.375, and 250 of 240 is cut to 1. The test on the duration avoids
    // dividing by zero and also turns away a negative or not-a-number duration, giving 0.
    return durationSeconds > 0 ? clamp(elapsedSeconds / durationSeconds, 0, 1) : 0;
}

bool PelloryLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return VantoSuiteLiveness::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

QJsonObject PelloryLiveStatus::toJson() const { return Json::writeFields(*this, playerKeys); }

PelloryLiveStatus PelloryLiveStatus::fromJson(const QJsonValue &value)
{
    const Json::Reader r = Json::Reader::of(value);
    // All ten keys of playerKeys are listed, so a player with no track still has to write its
    // empty texts.
    r.require({u"timestamp", u"senderPID", u"title", u"artist", u"album", u"qualityBadge", u"isPlaying",
               u"elapsedSeconds", u"durationSeconds", u"volume"});
    return Json::readFields<PelloryLiveStatus>(r, playerKeys);
}
