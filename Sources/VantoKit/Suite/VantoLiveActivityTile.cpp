/*
 * Builds live tiles for publishing and converts them to and from JSON. One key list, tileKeys,
 * drives both directions, so a key added there is written and read alike. The app stands outside
 * that list, because a tile cannot be constructed without one. Clamping and the default symbol
 * happen in make alone, so a decoded tile keeps the values of its record.
 */
#include "VantoKit/Suite/VantoLiveActivityTile.h"

#include "VantoKit/Suite/VantoSuiteLiveness.h"
#include "VantoKit/Suite/VantoSuiteRecordCoding.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;

namespace {

using Tone = VantoLiveActivityTile::Tone;

// These texts are the stored form of a tone as well as its raw value: changing one makes records
// already written with it unreadable.
constexpr Json::EnumNames<Tone, 5> kToneNames{{{
    {Tone::neutral, "neutral"},
    {Tone::active, "active"},
    {Tone::success, "success"},
    {Tone::warning, "warning"},
    {Tone::danger, "danger"},
}}};

// The app, a record read with its own context, follows the list by hand.
const auto tileKeys = [](auto &t, auto &&field) {
    field(u"timestamp"_s, t.timestamp);
    field(u"senderPID"_s, t.senderPID);
    field(u"titleEN"_s, t.titleEN);
    field(u"titleTR"_s, t.titleTR);
    field(u"primaryMetric"_s, t.primaryMetric);
    field(u"secondaryMetric"_s, t.secondaryMetric);
    field(u"progress"_s, t.progress);
    field(u"symbolName"_s, t.symbolName);
    field(u"tone"_s, t.tone, kToneNames);
    field(u"priority"_s, t.priority);
};

} // namespace

VantoLiveActivityTile VantoLiveActivityTile::make(VantoSuiteApp app, const QDateTime &timestamp, qint32 senderPID,
                                                  const QString &titleEN, const QString &titleTR,
                                                  const QString &primaryMetric,
                                                  const std::optional<QString> &secondaryMetric,
                                                  const std::optional<double> &progress,
                                                  const std::optional<QString> &symbolName, Tone tone, qint64 priority)
{
    // An absent progress stays absent instead of becoming 0, which would show an empty bar. A
    // given 1.4 becomes 1 and -0.2 becomes 0.
    const std::optional<double> clampedProgress =
        progress ? std::optional(VantoSuiteRecordCoding::clamp(*progress, 0, 1)) : std::nullopt;
    // Filled by position, so the order must follow the member declarations; swapping the two
    // titles would still compile.
    return {app,     timestamp,       senderPID,
            titleEN, titleTR,         primaryMetric,
            secondaryMetric, clampedProgress, symbolName.value_or(app.symbolName()),
            tone,    priority};
}

QString VantoLiveActivityTile::toRawValue(Tone tone) { return kToneNames.name(tone); }

std::optional<Tone> VantoLiveActivityTile::toneFromRawValue(const QString &text) { return kToneNames.parse(text); }

bool VantoLiveActivityTile::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return VantoSuiteLiveness::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

QJsonObject VantoLiveActivityTile::toJson() const
{
    Json::Writer writer;
    tileKeys(*this, Json::FieldWriter{writer});
    return writer.set(u"app"_s, app.toJson()).object();
}

VantoLiveActivityTile VantoLiveActivityTile::fromJson(const QJsonValue &value)
{
    const Json::Reader r = Json::Reader::of(value);
    r.require({u"app", u"timestamp", u"senderPID", u"titleEN", u"titleTR", u"primaryMetric", u"symbolName", u"tone",
               u"priority"});
    // The app is decoded first to have a tile to start from; the listed fields are then read into
    // it.
    return Json::readFields(r, tileKeys, VantoLiveActivityTile{VantoSuiteApp::fromJson(r.value(u"app"), u"app"_s)});
}
