#include "VantoKit/Suite/SorrelinLiveStatus.h"

#include "VantoKit/Suite/VantoSuiteLiveness.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;

std::optional<double> SorrelinLiveStatus::headlineTempCelsius() const
{
    if (cpuTempCelsius)
        return cpuTempCelsius;
    return socTempCelsius ? socTempCelsius : gpuTempCelsius;
}

bool SorrelinLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return VantoSuiteLiveness::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

QJsonObject SorrelinLiveStatus::toJson() const
{
    return Json::Writer()
        .setDate(u"timestamp"_s, timestamp)
        .set(u"senderPID"_s, senderPID)
        .set(u"cpuTotalPercent"_s, cpuTotalPercent)
        .set(u"gpuTotalPercent"_s, gpuTotalPercent)
        .set(u"memoryUsedPercent"_s, memoryUsedPercent)
        .set(u"swapUsedBytes"_s, swapUsedBytes)
        .setOptional(u"cpuTempCelsius"_s, cpuTempCelsius)
        .setOptional(u"gpuTempCelsius"_s, gpuTempCelsius)
        .setOptional(u"socTempCelsius"_s, socTempCelsius)
        .setOptional(u"fanMaxRPM"_s, fanMaxRPM)
        .setOptional(u"systemWatts"_s, systemWatts)
        .set(u"healthScore"_s, healthScore)
        .set(u"thermalState"_s, thermalState)
        .setOptional(u"nvmeHealthPercent"_s, nvmeHealthPercent)
        .object();
}

SorrelinLiveStatus SorrelinLiveStatus::fromJson(const QJsonValue &value)
{
    const Json::Reader r = Json::Reader::of(value);
    r.require({u"timestamp", u"senderPID", u"cpuTotalPercent", u"gpuTotalPercent", u"memoryUsedPercent",
               u"swapUsedBytes", u"healthScore", u"thermalState"});
    return {r.date(u"timestamp", {}),         r.int32(u"senderPID"),
            r.number(u"cpuTotalPercent"),     r.number(u"gpuTotalPercent"),
            r.number(u"memoryUsedPercent"),   r.integer(u"swapUsedBytes"),
            r.optionalNumber(u"cpuTempCelsius"), r.optionalNumber(u"gpuTempCelsius"),
            r.optionalNumber(u"socTempCelsius"), r.optionalInteger(u"fanMaxRPM"),
            r.optionalNumber(u"systemWatts"),  r.integer(u"healthScore"),
            r.string(u"thermalState"),         r.optionalInteger(u"nvmeHealthPercent")};
}
