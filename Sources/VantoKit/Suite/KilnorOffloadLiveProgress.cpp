/*
 * Builds, writes and reads the offload progress that is nested in the memory tool's status. Only
 * make corrects values; toJson and fromJson carry them through offloadKeys as they are, so ranges
 * hold for records built by make and not necessarily for decoded ones.
 */
#include "VantoKit/Suite/KilnorOffloadLiveProgress.h"

#include "VantoKit/Suite/VantoSuiteRecordCoding.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;

namespace {

const auto offloadKeys = [](auto &o, auto &&field) {
    field(u"timestamp"_s, o.timestamp);
    field(u"isRunning"_s, o.isRunning);
    field(u"isCompletedSummary"_s, o.isCompletedSummary);
    field(u"stepIndex"_s, o.stepIndex);
    field(u"totalSteps"_s, o.totalSteps);
    field(u"fractionCompleted"_s, o.fractionCompleted);
    field(u"phaseTitleEN"_s, o.phaseTitleEN);
    field(u"phaseTitleTR"_s, o.phaseTitleTR);
    field(u"detailEN"_s, o.detailEN);
    field(u"detailTR"_s, o.detailTR);
    field(u"allocatedBytes"_s, o.allocatedBytes);
    field(u"targetBytes"_s, o.targetBytes);
    field(u"frozenAppNames"_s, o.frozenAppNames);
    field(u"livePressure"_s, o.livePressure);
};

} // namespace

KilnorOffloadLiveProgress KilnorOffloadLiveProgress::make(
    const QDateTime &timestamp, bool isRunning, bool isCompletedSummary, qint64 stepIndex, qint64 totalSteps,
    double fractionCompleted, const QString &phaseTitleEN, const QString &phaseTitleTR, const QString &detailEN,
    const QString &detailTR, qint64 allocatedBytes, qint64 targetBytes, const QStringList &frozenAppNames,
    const QString &livePressure)
{
    // The values follow the declaration order of the members. A totalSteps of 0 becomes 1 and a
    // fraction of 1.2 becomes 1, but stepIndex is not checked against totalSteps: step 7 of 5
    // stays so.
    return {timestamp, isRunning, isCompletedSummary, stepIndex, std::max<qint64>(totalSteps, 1),
            VantoSuiteRecordCoding::clamp(fractionCompleted, 0, 1), phaseTitleEN, phaseTitleTR, detailEN, detailTR,
            allocatedBytes, targetBytes, frozenAppNames, livePressure};
}

QJsonObject KilnorOffloadLiveProgress::toJson() const { return Json::writeFields(*this, offloadKeys); }

KilnorOffloadLiveProgress KilnorOffloadLiveProgress::fromJson(const QJsonValue &value, const QString &context)
{
    // The context is empty when the record is decoded by itself; the live status passes the key it
    // found the record under.
    const Json::Reader r = Json::Reader::of(value, context);
    r.require({u"timestamp", u"isRunning", u"isCompletedSummary", u"stepIndex", u"totalSteps", u"fractionCompleted",
               u"phaseTitleEN", u"phaseTitleTR", u"detailEN", u"detailTR", u"allocatedBytes", u"targetBytes",
               u"frozenAppNames", u"livePressure"});
    // A totalSteps of 0 in the JSON is still 0 here, so callers must not divide by it unchecked.
    return Json::readFields<KilnorOffloadLiveProgress>(r, offloadKeys);
}
