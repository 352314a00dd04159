/*
 * Converts the memory tool's status to JSON and back and adds up its virtual disk figures. The
 * plain fields go through memoryKeys in both directions, while the nested offload progress is
 * written and read in a separate step after them. That nested record does its own key check, so a
 * progress object that lacks a key fails the whole status.
 */
#include "VantoKit/Suite/KilnorLiveStatus.h"

#include "VantoKit/Suite/VantoSuiteLiveness.h"
#include "VantoKit/Suite/VantoSuiteRecordCoding.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;

namespace {

// The offload's progress, a record read with its own context, follows the list by hand.
const auto memoryKeys = [](auto &k, auto &&field) {
    field(u"timestamp"_s, k.timestamp);
    field(u"senderPID"_s, k.senderPID);
    field(u"physicalTotalBytes"_s, k.physicalTotalBytes);
    field(u"physicalUsedBytes"_s, k.physicalUsedBytes);
    field(u"compressedBytes"_s, k.compressedBytes);
    field(u"usedPercent"_s, k.usedPercent);
    field(u"swapTotalBytes"_s, k.swapTotalBytes);
    field(u"swapUsedBytes"_s, k.swapUsedBytes);
    field(u"swapFileCount"_s, k.swapFileCount);
    field(u"swapEncrypted"_s, k.swapEncrypted);
    field(u"pressureLevel"_s, k.pressureLevel);
    field(u"healthScore"_s, k.healthScore);
    // From here to the end of the list the members are inherited from KilnorVirtualExpansion; in
    // JSON they sit flat beside the others, not in an object of their own.
    field(u"activeDiskPoolCount"_s, k.activeDiskPoolCount);
    field(u"diskPoolVirtualBytes"_s, k.diskPoolVirtualBytes);
    field(u"diskPoolActualDiskBytes"_s, k.diskPoolActualDiskBytes);
    field(u"diskPoolNames"_s, k.diskPoolNames);
    field(u"mountedSparseDiskCount"_s, k.mountedSparseDiskCount);
    field(u"sparseDiskVirtualBytes"_s, k.sparseDiskVirtualBytes);
    field(u"sparseDiskActualBytes"_s, k.sparseDiskActualBytes);
    field(u"sparseDiskNames"_s, k.sparseDiskNames);
    field(u"mountedRAMDiskCount"_s, k.mountedRAMDiskCount);
    field(u"ramDiskTotalBytes"_s, k.ramDiskTotalBytes);
    field(u"ramDiskNames"_s, k.ramDiskNames);
    field(u"frozenAppCount"_s, k.frozenAppCount);
    field(u"frozenPIDs"_s, k.frozenPIDs);
    field(u"reclaimedFromFrozenBytes"_s, k.reclaimedFromFrozenBytes);
};

} // namespace

qint64 KilnorLiveStatus::totalVirtualPoolCapacityBytes() const
{
    // Plain qint64 addition is undefined on overflow, and fromJson does not limit these values, so
    // the sum saturates instead.
    return VantoSuiteRecordCoding::saturatingSum({diskPoolVirtualBytes, sparseDiskVirtualBytes});
}

qint64 KilnorLiveStatus::totalVirtualDiskActualBytes() const
{
    // Takes the same two sources as the capacity above, so that the two totals can be compared.
    return VantoSuiteRecordCoding::saturatingSum({diskPoolActualDiskBytes, sparseDiskActualBytes});
}

bool KilnorLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return VantoSuiteLiveness::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

QJsonObject KilnorLiveStatus::toJson() const
{
    Json::Writer writer;
    // The writer is held here, not hidden inside Json::writeFields, because one more key has to go
    // into the same object before it is taken out.
    memoryKeys(*this, Json::FieldWriter{writer});
    // Without progress the key is left out altogether; no null is written.
    if (offloadProgress)
        writer.set(u"offloadProgress"_s, QJsonValue(offloadProgress->toJson()));
    return writer.object();
}

KilnorLiveStatus KilnorLiveStatus::fromJson(const QJsonValue &value)
{
    const Json::Reader r = Json::Reader::of(value);
    // offloadProgress is absent from this list because a status without it is valid. Each key of
    // memoryKeys is here, and a new one belongs in both.
    r.require({u"timestamp", u"senderPID", u"physicalTotalBytes", u"physicalUsedBytes", u"compressedBytes",
               u"usedPercent", u"swapTotalBytes", u"swapUsedBytes", u"swapFileCount", u"swapEncrypted",
               u"pressureLevel", u"healthScore", u"activeDiskPoolCount", u"diskPoolVirtualBytes",
               u"diskPoolActualDiskBytes", u"diskPoolNames", u"mountedSparseDiskCount", u"sparseDiskVirtualBytes",
               u"sparseDiskActualBytes", u"sparseDiskNames", u"mountedRAMDiskCount", u"ramDiskTotalBytes",
               u"ramDiskNames", u"frozenAppCount", u"frozenPIDs", u"reclaimedFromFrozenBytes"});
    KilnorLiveStatus status = Json::readFields<KilnorLiveStatus>(r, memoryKeys);
    status.offloadProgress =
        r.optionalRecord<KilnorOffloadLiveProgress>(u"offloadProgress", [](const Json::Reader &progress) {
            // The key is passed on as the context for the nested reader, which is created anew
            // from the object.
            return KilnorOffloadLiveProgress::fromJson(progress.object(), u"offloadProgress"_s);
        });
    return status;
}
