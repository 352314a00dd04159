#include "VantoKit/Suite/VantoLiveActivityTile.h"

#include "VantoKit/Suite/VantoSuiteLiveness.h"
#include "VantoKit/Suite/VantoSuiteRecordCoding.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;

namespace {

using Tone = VantoLiveActivityTile::Tone;

constexpr Json::EnumNames<Tone, 5> kToneNames{{{
    {Tone::neutral, "neutral"},
    {Tone::active, "active"},
    {Tone::success, "success"},
    {Tone::warning, "warning"},
    {Tone::danger, "danger"},
}}};

} // namespace

VantoLiveActivityTile VantoLiveActivityTile::make(VantoSuiteApp app, const QDateTime &timestamp, qint32 senderPID,
                                                  const QString &titleEN, const QString &titleTR,
                                                  const QString &primaryMetric,
                                                  const std::optional<QString> &secondaryMetric,
                                                  const std::optional<double> &progress,
                                                  const std::optional<QString> &symbolName, Tone tone, qint64 priority)
{
    const std::optional<double> clampedProgress =
        progress ? std::optional(VantoSuiteRecordCoding::clamp(*progress, 0, 1)) : std::nullopt;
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
    return Json::Writer()
        .set(u"app"_s, app.toJson())
        .setDate(u"timestamp"_s, timestamp)
        .set(u"senderPID"_s, senderPID)
        .set(u"titleEN"_s, titleEN)
        .set(u"titleTR"_s, titleTR)
        .set(u"primaryMetric"_s, primaryMetric)
        .setOptional(u"secondaryMetric"_s, secondaryMetric)
        .setOptional(u"progress"_s, progress)
        .set(u"symbolName"_s, symbolName)
        .setEnum(u"tone"_s, tone, kToneNames)
        .set(u"priority"_s, priority)
        .object();
}

VantoLiveActivityTile VantoLiveActivityTile::fromJson(const QJsonValue &value)
{
    const Json::Reader r = Json::Reader::of(value);
    r.require({u"app", u"timestamp", u"senderPID", u"titleEN", u"titleTR", u"primaryMetric", u"symbolName", u"tone",
               u"priority"});
    return {VantoSuiteApp::fromJson(r.value(u"app"), u"app"_s),
            r.date(u"timestamp", {}),
            r.int32(u"senderPID"),
            r.string(u"titleEN"),
            r.string(u"titleTR"),
            r.string(u"primaryMetric"),
            r.optionalString(u"secondaryMetric"),
            r.optionalNumber(u"progress"),
            r.string(u"symbolName"),
            r.enumeration(u"tone", Tone::neutral, kToneNames),
            r.integer(u"priority")};
}
