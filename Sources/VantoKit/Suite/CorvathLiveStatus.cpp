/*
 * Converts the mixer's status to and from JSON and answers questions about it. The single values
 * share one key list for both directions, while each channel is converted by its own row type. The
 * counts are taken from the channels at every call, so there is no stored total to keep up to
 * date.
 */
#include "VantoKit/Suite/CorvathLiveStatus.h"

#include "VantoKit/Suite/VantoSuiteLiveness.h"
#include "VantoKit/Suite/VantoSuiteRecordCoding.h"

#include "Platform/Formats/Json.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The channels, rows read with their own context, follow the list by hand.
const auto mixerKeys = [](auto &m, auto &&field) {
    field(u"timestamp"_s, m.timestamp);
    field(u"senderPID"_s, m.senderPID);
    field(u"masterVolume"_s, m.masterVolume);
    field(u"outputDeviceName"_s, m.outputDeviceName);
};

} // namespace

CorvathLiveStatus CorvathLiveStatus::make(const QDateTime &timestamp, qint32 senderPID, double masterVolume,
                                          const QString &outputDeviceName, const QList<CorvathAudioAppItem> &channels)
{
    // Only the master volume is limited, to at most 1 where a channel may reach 2; the rows are
    // taken as given.
    return {timestamp, senderPID, VantoSuiteRecordCoding::clamp(masterVolume, 0, 1), outputDeviceName, channels};
}

qint64 CorvathLiveStatus::activePlayingCount() const
{
    // A muted row is not active even while it plays. With one row playing, one playing but muted
    // and one silent and muted, this gives 1 and mutedCount() gives 2.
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
    Json::Writer writer;
    mixerKeys(*this, Json::FieldWriter{writer});
    // Written apart from mixerKeys, so the key name here has to match the one fromJson() requires
    // and reads.
    writer.setList(u"channels"_s, channels, [](const CorvathAudioAppItem &row) { return row.toJson(); });
    return writer.object();
}

CorvathLiveStatus CorvathLiveStatus::fromJson(const QJsonValue &value)
{
    const Json::Reader r = Json::Reader::of(value);
    r.require({u"timestamp", u"senderPID", u"masterVolume", u"outputDeviceName", u"channels"});
    // Fills everything but the channels, which stay empty until the next statement.
    CorvathLiveStatus status = Json::readFields<CorvathLiveStatus>(r, mixerKeys);
    status.channels = r.records<CorvathAudioAppItem>(u"channels", [](const Json::Reader &row) {
        return CorvathAudioAppItem::fromJson(row.object(), u"channels"_s);
    });
    return status;
}
