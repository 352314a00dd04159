#include "VantoKit/Suite/KilnorOffloadLiveProgress.h"

#include "VantoKit/Suite/VantoSuiteRecordCoding.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;

KilnorOffloadLiveProgress KilnorOffloadLiveProgress::make(
    const QDateTime &timestamp, bool isRunning, bool isCompletedSummary, qint64 stepIndex, qint64 totalSteps,
    double fractionCompleted, const QString &phaseTitleEN, const QString &phaseTitleTR, const QString &detailEN,
    const QString &detailTR, qint64 allocatedBytes, qint64 targetBytes, const QStringList &frozenAppNames,
    const QString &livePressure)
{
    return {timestamp, isRunning, isCompletedSummary, stepIndex, std::max<qint64>(totalSteps, 1),
            VantoSuiteRecordCoding::clamp(fractionCompleted, 0, 1), phaseTitleEN, phaseTitleTR, detailEN, detailTR,
            allocatedBytes, targetBytes, frozenAppNames, livePressure};
}

QJsonObject KilnorOffloadLiveProgress::toJson() const
{
    return Json::Writer()
        .setDate(u"timestamp"_s, timestamp)
        .set(u"isRunning"_s, isRunning)
        .set(u"isCompletedSummary"_s, isCompletedSummary)
        .set(u"stepIndex"_s, stepIndex)
        .set(u"totalSteps"_s, totalSteps)
        .set(u"fractionCompleted"_s, fractionCompleted)
        .set(u"phaseTitleEN"_s, phaseTitleEN)
        .set(u"phaseTitleTR"_s, phaseTitleTR)
        .set(u"detailEN"_s, detailEN)
        .set(u"detailTR"_s, detailTR)
        .set(u"allocatedBytes"_s, allocatedBytes)
        .set(u"targetBytes"_s, targetBytes)
        .set(u"frozenAppNames"_s, frozenAppNames)
        .set(u"livePressure"_s, livePressure)
        .object();
}

KilnorOffloadLiveProgress KilnorOffloadLiveProgress::fromJson(const QJsonValue &value, const QString &context)
{
    const Json::Reader r = Json::Reader::of(value, context);
    r.require({u"timestamp", u"isRunning", u"isCompletedSummary", u"stepIndex", u"totalSteps", u"fractionCompleted",
               u"phaseTitleEN", u"phaseTitleTR", u"detailEN", u"detailTR", u"allocatedBytes", u"targetBytes",
               u"frozenAppNames", u"livePressure"});
    return {r.date(u"timestamp", {}),   r.boolean(u"isRunning"),       r.boolean(u"isCompletedSummary"),
            r.integer(u"stepIndex"),    r.integer(u"totalSteps"),      r.number(u"fractionCompleted"),
            r.string(u"phaseTitleEN"),  r.string(u"phaseTitleTR"),     r.string(u"detailEN"),
            r.string(u"detailTR"),      r.integer(u"allocatedBytes"),  r.integer(u"targetBytes"),
            r.stringList(u"frozenAppNames"), r.string(u"livePressure")};
}
