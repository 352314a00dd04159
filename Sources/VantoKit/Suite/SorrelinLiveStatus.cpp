/*
 * Converts the sensor status to JSON and back through sensorKeys and picks one temperature to show
 * for the machine. Nothing is clamped on the way in or out.
 */
#include "VantoKit/Suite/SorrelinLiveStatus.h"

#include "VantoKit/Suite/VantoSuiteLiveness.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;

namespace {

const auto sensorKeys = [](auto &t, auto &&field) {
    field(u"timestamp"_s, t.timestamp);
    field(u"senderPID"_s, t.senderPID);
    field(u"cpuTotalPercent"_s, t.cpuTotalPercent);
    field(u"gpuTotalPercent"_s, t.gpuTotalPercent);
    field(u"memoryUsedPercent"_s, t.memoryUsedPercent);
    field(u"swapUsedBytes"_s, t.swapUsedBytes);
    field(u"cpuTempCelsius"_s, t.cpuTempCelsius);
    field(u"gpuTempCelsius"_s, t.gpuTempCelsius);
    field(u"socTempCelsius"_s, t.socTempCelsius);
    field(u"fanMaxRPM"_s, t.fanMaxRPM);
    field(u"systemWatts"_s, t.systemWatts);
    field(u"healthScore"_s, t.healthScore);
    field(u"thermalState"_s, t.thermalState);
    field(u"nvmeHealthPercent"_s, t.nvmeHealthPercent);
};

} // namespace

std::optional<double> SorrelinLiveStatus::headlineTempCelsius() const
{
    // The order is CPU, then SoC, then GPU, and not the hottest: without a CPU value, SoC 52 and
    // GPU 60 give 52. If the first two are missing, the GPU value is returned as it stands, even
    // if it is empty.
    if (cpuTempCelsius)
        return cpuTempCelsius;
    return socTempCelsius ? socTempCelsius : gpuTempCelsius;
}

bool SorrelinLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return VantoSuiteLiveness::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

QJsonObject SorrelinLiveStatus::toJson() const { return Json::writeFields(*this, sensorKeys); }

SorrelinLiveStatus SorrelinLiveStatus::fromJson(const QJsonValue &value)
{
    const Json::Reader r = Json::Reader::of(value);
    // The three temperatures, fanMaxRPM, systemWatts and nvmeHealthPercent are not listed, so a
    // machine that lacks those readings can still report.
    r.require({u"timestamp", u"senderPID", u"cpuTotalPercent", u"gpuTotalPercent", u"memoryUsedPercent",
               u"swapUsedBytes", u"healthScore", u"thermalState"});
    return Json::readFields<SorrelinLiveStatus>(r, sensorKeys);
}
