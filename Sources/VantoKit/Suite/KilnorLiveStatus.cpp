#include "VantoKit/Suite/KilnorLiveStatus.h"

#include "VantoKit/Suite/VantoSuiteLiveness.h"
#include "VantoKit/Suite/VantoSuiteRecordCoding.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;

qint64 KilnorLiveStatus::totalVirtualPoolCapacityBytes() const
{
    return VantoSuiteRecordCoding::saturatingSum({diskPoolVirtualBytes, sparseDiskVirtualBytes});
}

qint64 KilnorLiveStatus::totalVirtualDiskActualBytes() const
{
    return VantoSuiteRecordCoding::saturatingSum({diskPoolActualDiskBytes, sparseDiskActualBytes});
}

bool KilnorLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return VantoSuiteLiveness::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

QJsonObject KilnorLiveStatus::toJson() const
{
    Json::Writer writer;
    writer.setDate(u"timestamp"_s, timestamp)
        .set(u"senderPID"_s, senderPID)
        .set(u"physicalTotalBytes"_s, physicalTotalBytes)
        .set(u"physicalUsedBytes"_s, physicalUsedBytes)
        .set(u"compressedBytes"_s, compressedBytes)
        .set(u"usedPercent"_s, usedPercent)
        .set(u"swapTotalBytes"_s, swapTotalBytes)
        .set(u"swapUsedBytes"_s, swapUsedBytes)
        .set(u"swapFileCount"_s, swapFileCount)
        .set(u"swapEncrypted"_s, swapEncrypted)
        .set(u"pressureLevel"_s, pressureLevel)
        .set(u"healthScore"_s, healthScore)
        .set(u"activeDiskPoolCount"_s, activeDiskPoolCount)
        .set(u"diskPoolVirtualBytes"_s, diskPoolVirtualBytes)
        .set(u"diskPoolActualDiskBytes"_s, diskPoolActualDiskBytes)
        .set(u"diskPoolNames"_s, diskPoolNames)
        .set(u"mountedSparseDiskCount"_s, mountedSparseDiskCount)
        .set(u"sparseDiskVirtualBytes"_s, sparseDiskVirtualBytes)
        .set(u"sparseDiskActualBytes"_s, sparseDiskActualBytes)
        .set(u"sparseDiskNames"_s, sparseDiskNames)
        .set(u"mountedRAMDiskCount"_s, mountedRAMDiskCount)
        .set(u"ramDiskTotalBytes"_s, ramDiskTotalBytes)
        .set(u"ramDiskNames"_s, ramDiskNames)
        .set(u"frozenAppCount"_s, frozenAppCount)
        .set(u"frozenPIDs"_s, frozenPIDs)
        .set(u"reclaimedFromFrozenBytes"_s, reclaimedFromFrozenBytes);
    if (offloadProgress)
        writer.set(u"offloadProgress"_s, QJsonValue(offloadProgress->toJson()));
    return writer.object();
}

KilnorLiveStatus KilnorLiveStatus::fromJson(const QJsonValue &value)
{
    const Json::Reader r = Json::Reader::of(value);
    r.require({u"timestamp", u"senderPID", u"physicalTotalBytes", u"physicalUsedBytes", u"compressedBytes",
               u"usedPercent", u"swapTotalBytes", u"swapUsedBytes", u"swapFileCount", u"swapEncrypted",
               u"pressureLevel", u"healthScore", u"activeDiskPoolCount", u"diskPoolVirtualBytes",
               u"diskPoolActualDiskBytes", u"diskPoolNames", u"mountedSparseDiskCount", u"sparseDiskVirtualBytes",
               u"sparseDiskActualBytes", u"sparseDiskNames", u"mountedRAMDiskCount", u"ramDiskTotalBytes",
               u"ramDiskNames", u"frozenAppCount", u"frozenPIDs", u"reclaimedFromFrozenBytes"});
    return {{r.integer(u"activeDiskPoolCount"),
             r.integer(u"diskPoolVirtualBytes"),
             r.integer(u"diskPoolActualDiskBytes"),
             r.stringList(u"diskPoolNames"),
             r.integer(u"mountedSparseDiskCount"),
             r.integer(u"sparseDiskVirtualBytes"),
             r.integer(u"sparseDiskActualBytes"),
             r.stringList(u"sparseDiskNames"),
             r.integer(u"mountedRAMDiskCount"),
             r.integer(u"ramDiskTotalBytes"),
             r.stringList(u"ramDiskNames"),
             r.integer(u"frozenAppCount"),
             r.int32List(u"frozenPIDs"),
             r.integer(u"reclaimedFromFrozenBytes")},
            r.date(u"timestamp", {}),
            r.int32(u"senderPID"),
            r.integer(u"physicalTotalBytes"),
            r.integer(u"physicalUsedBytes"),
            r.integer(u"compressedBytes"),
            r.number(u"usedPercent"),
            r.integer(u"swapTotalBytes"),
            r.integer(u"swapUsedBytes"),
            r.integer(u"swapFileCount"),
            r.boolean(u"swapEncrypted"),
            r.string(u"pressureLevel"),
            r.integer(u"healthScore"),
            r.optionalRecord<KilnorOffloadLiveProgress>(u"offloadProgress", [](const Json::Reader &progress) {
                return KilnorOffloadLiveProgress::fromJson(progress.object(), u"offloadProgress"_s);
            })};
}
