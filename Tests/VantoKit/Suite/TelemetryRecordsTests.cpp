/*
 * Fixes the JSON form of the telemetry records and the rules for reading them. The sample builders
 * supply one filled record per type, which the tests send through the bus and back, or alter key
 * by key before decoding. Some records insist on nearly every key, while the focus timer and the
 * task host fill gaps with defaults and clamp what they read. The make functions clamp what a
 * program passes in, which is kept apart from decoding. The last test covers the values computed
 * from the stored fields.
 */
#include "Support/SuiteTesting.h"
#include "VantoKit/Suite/VantoSuiteTelemetryBus.h"

#include "Platform/Formats/Json.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <unistd.h>

using namespace Qt::StringLiterals;
using Tone = VantoLiveActivityTile::Tone;

namespace {

// The fraction of 750 ms is there to be lost: the files keep whole seconds, so a record that is
// read back differs from the one written until it has been cut.
const QDateTime kWritten = QDateTime::fromString(u"2025-03-14T09:26:53.750Z"_s, Qt::ISODateWithMs);
// 09:26:53.750 less 750 ms gives 09:26:53.000, the time that is found in the files.
const QDateTime kWholeSecond = kWritten.addMSecs(-750);
using SuiteTesting::kSelf;

// This record has a timestamp of its own inside the Kilnor status, so cutting the outer one is not
// enough for a comparison.
KilnorOffloadLiveProgress progressSample()
{
    return KilnorOffloadLiveProgress::make(kWritten, true, false, 2, 5, 0.4, u"Freezing"_s, u"Donduruluyor"_s,
                                           u"Safari / Mail"_s, u"Safari / Mail"_s, 2'000'000'000, 4'000'000'000,
                                           {u"Safari"_s, u"Mail"_s}, u"warning"_s);
}

// The values are given by position, beginning with the expansion, whose fields can be reached
// directly on the status. The strictness test searches the encoded text for a compressedBytes of
// 1000, so changing that figure here means changing it there.
KilnorLiveStatus kilnorSample()
{
    const KilnorVirtualExpansion expansion{1, 64'000'000'000, 1'000'000, {u"Pool A"_s}, 1, 8'000'000'000, 2'000'000,
                                           {u"Work"_s}, 1, 4'000'000'000, {u"RAM"_s}, 2, {4242, 4243}, 900'000'000};
    return {expansion, kWritten, kSelf, 17'179'869'184, 10'737'418'240, 1'000, 62.5, 2'147'483'648, 1'073'741'824, 2, true,
            u"warning"_s, 87, progressSample()};
}

// The two empty optionals, the graphics temperature and the power in watts, are the keys that must
// be missing from the encoded object later on.
SorrelinLiveStatus sorrelinSample()
{
    return {kWritten, kSelf, 12.5, 3.25, 61.0, 0, 48.5, std::nullopt, 51.0, 1200, std::nullopt, 93, u"nominal"_s, 98};
}

DravonLiveStatus dravonSample()
{
    return {kWritten, kSelf, 512, 1, 3, {u"Frozen App"_s}, 2, {4242}, std::nullopt, 0, 17};
}

// Each of the two flags is set on two of the three items, and one item has both, so that the
// counts of playing and muted items can be told apart. The levels 0.5 and 0.125 are exact in
// binary, so they survive the way through text unchanged.
CorvathLiveStatus corvathSample()
{
    return CorvathLiveStatus::make(
        kWritten, kSelf, 0.8, u"Speakers"_s,
        {CorvathAudioAppItem::make(u"1"_s, u"com.example.a"_s, u"A"_s, true, false, 1.25, 0.5f),
         CorvathAudioAppItem::make(u"2"_s, u"com.example.b"_s, u"B"_s, true, true, 0.5, 0.125f),
         CorvathAudioAppItem::make(u"3"_s, u"com.example.c"_s, u"C"_s, false, true, 0, 0.0f)});
}

// 30 of 120 seconds have been played, which the progress test expects as 0.25.
PelloryLiveStatus pellorySample()
{
    return PelloryLiveStatus::make(kWritten, kSelf, u"Song"_s, u"Artist"_s, u"Album"_s, u"Hi-Res"_s, true, 30, 120, 0.5);
}

// 375 of 1500 seconds remain, so 1125 have passed and the progress is 0.75. The half second in
// 5400.5 shows that this duration keeps its fraction.
DunmarrowLiveStatus dunmarrowSample()
{
    return DunmarrowLiveStatus::make(kWritten, kSelf, true, false, u"deep50"_s, 375, 1500, u"Write"_s, u"T-1"_s,
                                     std::nullopt, u"Book"_s, true, 3, 12, false, true, 76, 4, 9, 5400.5, false);
}

// One panel frame is given and the other left empty, so both forms go through the file.
PondrelLiveStatus pondrelSample()
{
    return PondrelLiveStatus::make(kWritten, kSelf, 5, 2, 1, 1, 240, 360, u"T-7"_s, u"Draft"_s, 25,
                                   VantoScreenRect::make(10, 20, 300, 200), std::nullopt, true);
}

// No symbol is passed, so the tile takes that of its application. The missing secondary metric
// must leave no key behind.
VantoLiveActivityTile tileSample()
{
    return VantoLiveActivityTile::make(VantoSuiteApp::kilnor, kWritten, kSelf, u"Offloading"_s, u"Boşaltılıyor"_s,
                                       u"2.1 GB"_s, std::nullopt, 0.4, std::nullopt, Tone::active, 10);
}

// Gives the record as the file holds it. Only the outer timestamp is replaced, and since the
// record is passed by value, the caller's stays as it was.
template <class Record>
Record cut(Record record)
{
    record.timestamp = kWholeSecond;
    return record;
}

// Decodes a document, or tells why it did not.
template <class Record>
std::optional<Record> decoded(const QByteArray &json)
{
    // Text that is no JSON and a record that breaks the rules give the same empty result. An
    // exception of another type is not caught and fails the test.
    try {
        return Record::fromJson(Json::parse(json));
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

QByteArray withKey(const QJsonObject &object, const QString &key, const QJsonValue &value)
{
    QJsonObject changed = object;
    // An undefined value stands for a missing key, while a null value is inserted as null. The
    // tests need both, since a record may treat them differently.
    if (value.isUndefined())
        changed.remove(key);
    else
        changed.insert(key, value);
    return Json::encodeCompact(changed);
}

} // namespace

// Every record written by the bus and read back is the written one with whole-second dates;
// the files are compact, dates end in "Z", absent optionals leave no key and no null.
TEST(TelemetryRecords, WrittenAndReadBack)
{
    QTemporaryDir dir;
    const VantoSuiteTelemetryBus bus(dir.path());
    // One second after the time in the files, well within the maximum age of 5 used below. The
    // records would be refused as stale if this were the real clock.
    const QDateTime now = kWholeSecond.addSecs(1);
    bus.publishRAMStatus(kilnorSample(), false);
    bus.publishPulseStatus(sorrelinSample());
    bus.publishKillStatus(dravonSample());
    bus.publishMixerStatus(corvathSample(), false);
    bus.publishMusicStatus(pellorySample(), false);
    bus.publishFocusStatus(dunmarrowSample(), false);
    bus.publishTaskStatus(pondrelSample(), false);
    bus.publishLiveTile(tileSample(), false);

    KilnorLiveStatus kilnor = cut(kilnorSample());
    // The nested record was written with its fraction of a second too, and has to be cut
    // separately.
    kilnor.offloadProgress->timestamp = kWholeSecond;
    EXPECT_EQ(bus.readRAMStatus(now, 5), kilnor);
    EXPECT_EQ(bus.readPulseStatus(now, 5), cut(sorrelinSample()));
    EXPECT_EQ(bus.readKillStatus(now, 5), cut(dravonSample()));
    EXPECT_EQ(bus.readMixerStatus(now, 5), cut(corvathSample()));
    EXPECT_EQ(bus.readMusicStatus(now, 5), cut(pellorySample()));
    EXPECT_EQ(bus.readFocusStatus(now, 5), cut(dunmarrowSample()));
    EXPECT_EQ(bus.readTaskStatus(now, 5), cut(pondrelSample()));
    EXPECT_EQ(bus.readLiveTiles(now, 5), QList<VantoLiveActivityTile>{cut(tileSample())});

    // The second group takes the character straight after the seconds: "Z" as required, a "." if a
    // fraction had been written, or the closing quote if the zone were missing.
    const QRegularExpression date(uR"("timestamp":"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)(.?))"_s);
    for (const QString &file : {u"kilnor-live.json"_s, u"sorrelin-live.json"_s, u"dravon-live.json"_s, u"corvath-live.json"_s,
                                u"pellory-live.json"_s, u"dunmarrow-live.json"_s, u"pondrel-live.json"_s,
                                u"LiveTiles/kilnor.json"_s}) {
        QFile stored(dir.filePath(file));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << file.toStdString();
        const QString text = QString::fromUtf8(stored.readAll());
        // Holds because no sample text contains a colon followed by a space. A new sample has to
        // keep to that, and must not contain the word "null" either, because of the next check.
        EXPECT_FALSE(text.contains(u'\n') || text.contains(u": "_s)) << file.toStdString();
        EXPECT_FALSE(text.contains(u"null"_s)) << file.toStdString();
        const QRegularExpressionMatch match = date.match(text);
        ASSERT_TRUE(match.hasMatch()) << file.toStdString();
        EXPECT_EQ(match.captured(2), u"Z"_s) << file.toStdString();
    }
    const QJsonObject pulse = Json::parse(Json::encodeCompact(sorrelinSample().toJson())).toObject();
    EXPECT_FALSE(pulse.contains(u"gpuTempCelsius"_s));
    EXPECT_FALSE(pulse.contains(u"systemWatts"_s));
    EXPECT_FALSE(dravonSample().toJson().contains(u"activeFocusProfileName"_s));
    EXPECT_FALSE(tileSample().toJson().contains(u"secondaryMetric"_s));

    // Keys no record knows are passed over.
    const QByteArray extra = withKey(cut(pellorySample()).toJson(), u"lyrics"_s, u"la la"_s);
    // The added key makes no difference, so a record with more keys than this type knows can still
    // be read.
    EXPECT_EQ(decoded<PelloryLiveStatus>(extra), cut(pellorySample()));
}

TEST(TelemetryRecords, StrictRecordsNeedEveryKeyOfTheRightKind)
{
    const QJsonObject kilnor = kilnorSample().toJson();
    // The unchanged document has to decode first. Only then does a failure below point to the one
    // key that was altered.
    EXPECT_TRUE(decoded<KilnorLiveStatus>(Json::encodeCompact(kilnor)));
    // This is a copy, so removing the key from it leaves the complete document as it was.
    QJsonObject progress = kilnor.value(u"offloadProgress"_s).toObject();
    progress.remove(u"livePressure"_s);
    // An optional part may be missing or null, but once present it must be complete. The other
    // keys tried here must exist and be of the right kind: a number as text or with a fraction is
    // no count, and a date needs whole seconds and a zone. The process numbers 2^32 and 2^31 both
    // lie beyond the largest signed 32-bit value, 2147483647. One failing field refuses the whole
    // record.
    const struct {
        const char *what;
        QByteArray json;
        bool decodes;
    } cases[] = {
        {"no offload progress", withKey(kilnor, u"offloadProgress"_s, QJsonValue::Undefined), true},
        {"a null offload progress", withKey(kilnor, u"offloadProgress"_s, QJsonValue::Null), true},
        {"no swapEncrypted", withKey(kilnor, u"swapEncrypted"_s, QJsonValue::Undefined), false},
        {"no ramDiskNames", withKey(kilnor, u"ramDiskNames"_s, QJsonValue::Undefined), false},
        {"a null pressure word", withKey(kilnor, u"pressureLevel"_s, QJsonValue::Null), false},
        {"a progress without livePressure", withKey(kilnor, u"offloadProgress"_s, progress), false},
        {"a fraction of a second", withKey(kilnor, u"timestamp"_s, u"2025-03-14T09:26:53.5Z"_s), false},
        {"no zone", withKey(kilnor, u"timestamp"_s, u"2025-03-14T09:26:53"_s), false},
        {"a count as text", withKey(kilnor, u"swapFileCount"_s, u"2"_s), false},
        {"a count with a fraction", withKey(kilnor, u"swapFileCount"_s, 2.5), false},
        {"a PID beyond 32 bits", withKey(kilnor, u"senderPID"_s, qint64(1) << 32), false},
        {"frozen PIDs beyond 32 bits", withKey(kilnor, u"frozenPIDs"_s, QJsonArray{qint64(1) << 31}), false},
        {"not an object", "[1, 2]", false},
        {"not JSON", "kilnor", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decoded<KilnorLiveStatus>(c.json).has_value(), c.decodes) << c.what;
    EXPECT_FALSE(decoded<KilnorLiveStatus>(withKey(kilnor, u"offloadProgress"_s, QJsonValue::Null))->offloadProgress);
    // A byte count beyond 64 bits, written as the integer it claims to be.
    EXPECT_FALSE(decoded<KilnorLiveStatus>(
        Json::encodeCompact(kilnor).replace("\"compressedBytes\":1000", "\"compressedBytes\":9223372036854775808")));
    // The largest allowed number must come back exactly. Read as a double it would be rounded up
    // to 2^63, so this also shows that integers are not taken through floating point.
    EXPECT_EQ(decoded<KilnorLiveStatus>(Json::encodeCompact(kilnor).replace(
                  "\"compressedBytes\":1000", "\"compressedBytes\":9223372036854775807"))->compressedBytes,
              std::numeric_limits<qint64>::max());

    const QJsonObject pulse = sorrelinSample().toJson();
    // A missing temperature leaves its field empty, while the missing thermal state in the next
    // line refuses the record.
    EXPECT_FALSE(decoded<SorrelinLiveStatus>(withKey(pulse, u"cpuTempCelsius"_s, QJsonValue::Undefined))->cpuTempCelsius);
    EXPECT_FALSE(decoded<SorrelinLiveStatus>(withKey(pulse, u"thermalState"_s, QJsonValue::Undefined)));
    const QJsonObject tile = tileSample().toJson();
    // Tones and application names respect case when decoded, so "Active" and "kilnor" are both
    // unknown.
    EXPECT_FALSE(decoded<VantoLiveActivityTile>(withKey(tile, u"tone"_s, u"Active"_s)));
    EXPECT_FALSE(decoded<VantoLiveActivityTile>(withKey(tile, u"app"_s, u"kilnor"_s)));
    EXPECT_FALSE(decoded<VantoLiveActivityTile>(withKey(tile, u"symbolName"_s, QJsonValue::Undefined)));
    // A whole number is accepted where a fraction is usual, and 3 stays 3: decoding does not limit
    // progress to 1, unlike make.
    EXPECT_EQ(decoded<VantoLiveActivityTile>(withKey(tile, u"progress"_s, 3))->progress, 3.0);
    EXPECT_FALSE(decoded<VantoLiveActivityTile>(withKey(tile, u"progress"_s, QJsonValue::Null))->progress);
}

TEST(TelemetryRecords, FocusTimerAndTaskHostReadWithDefaultsAndClamps)
{
    // These two keys have no default. The last focus case below leaves out the sender and is
    // refused.
    const QByteArray header = R"("timestamp":"2025-03-14T09:26:53Z","senderPID":42)";
    const std::optional<DunmarrowLiveStatus> bare = decoded<DunmarrowLiveStatus>("{" + header + "}");
    ASSERT_TRUE(bare);
    // A default-constructed status with the same two values must equal the decoded one, so the
    // defaults of the type and those of the decoder have to be changed together.
    DunmarrowLiveStatus expected;
    expected.timestamp = kWholeSecond;
    expected.senderPID = 42;
    EXPECT_EQ(*bare, expected);
    EXPECT_EQ(bare->sessionModeRaw, u"pomodoro25"_s);
    EXPECT_EQ(bare->remainingSeconds, 1500);
    EXPECT_EQ(bare->totalSeconds, 1500);
    // All of the 1500 seconds remain, so nothing has passed yet.
    EXPECT_EQ(bare->progress(), 0);

    const std::optional<DunmarrowLiveStatus> clamped = decoded<DunmarrowLiveStatus>(
        "{" + header + R"(,"totalSeconds":0,"remainingSeconds":-5,"focusScorePercent":250,"lockedAppsCount":-1,)"
                       R"("todayProductiveSeconds":-2.5,"currentIntention":null,"activeTaskID":null})");
    ASSERT_TRUE(clamped);
    // The total is raised from 0 to 1, which keeps it usable as a divisor. The other values are
    // brought to the nearest end of their range: -5 becomes 0 and 250 becomes 100.
    EXPECT_EQ(clamped->totalSeconds, 1);
    EXPECT_EQ(clamped->remainingSeconds, 0);
    EXPECT_EQ(clamped->focusScorePercent, 100);
    EXPECT_EQ(clamped->lockedAppsCount, 0);
    EXPECT_EQ(clamped->todayProductiveSeconds, 0);
    EXPECT_EQ(decoded<DunmarrowLiveStatus>("{" + header + R"(,"focusScorePercent":-3})")->focusScorePercent, 0);
    // Defaults replace missing keys, not wrong ones: text in place of a truth value refuses the
    // whole record.
    EXPECT_FALSE(decoded<DunmarrowLiveStatus>("{" + header + R"(,"isRunning":"true"})"));
    EXPECT_FALSE(decoded<DunmarrowLiveStatus>(R"({"timestamp":"2025-03-14T09:26:53Z"})"));

    const std::optional<PondrelLiveStatus> host = decoded<PondrelLiveStatus>("{" + header + "}");
    ASSERT_TRUE(host);
    EXPECT_EQ(host->dailyCapacityMinutes, 360);
    EXPECT_EQ(host->nextBestTaskMinutes, 25);
    EXPECT_FALSE(host->miniPanelFrame);
    const std::optional<PondrelLiveStatus> low = decoded<PondrelLiveStatus>(
        "{" + header + R"(,"dailyCapacityMinutes":10,"nextBestTaskMinutes":2,"overdueCount":-4,)"
                       R"("miniPanelFrame":{"x":1,"y":2,"width":-30,"height":40}})");
    ASSERT_TRUE(low);
    // Here the lower limits are not zero: a capacity of 10 minutes becomes 30 and a task of 2
    // minutes becomes 5.
    EXPECT_EQ(low->dailyCapacityMinutes, 30);
    EXPECT_EQ(low->nextBestTaskMinutes, 5);
    EXPECT_EQ(low->overdueCount, 0);
    EXPECT_EQ(low->miniPanelFrame, (VantoScreenRect{1, 2, -30, 40})) << "frames are not clamped on reading";
    // The frame itself may be missing, but one without its height is an error that refuses the
    // status around it.
    EXPECT_FALSE(decoded<PondrelLiveStatus>("{" + header + R"(,"miniPanelFrame":{"x":1,"y":2,"width":3}})"));
}

TEST(TelemetryRecords, InitialisersClampWhatDecodingKeeps)
{
    const double nan = std::nan("");
    const KilnorOffloadLiveProgress made = KilnorOffloadLiveProgress::make(kWritten, true, false, 0, 0, 1.7, {}, {}, {},
                                                                           {}, 0, 0, {}, u"normal"_s);
    // At least one step is kept, and the fraction 1.7 is cut to 1.
    EXPECT_EQ(made.totalSteps, 1);
    EXPECT_EQ(made.fractionCompleted, 1.0);
    // NaN cannot be put in order with the limits, so it needs a result of its own, which is 0.
    EXPECT_EQ(KilnorOffloadLiveProgress::make(kWritten, true, false, 0, 0, nan, {}, {}, {}, {}, 0, 0, {}, {}).fractionCompleted, 0);
    // The values out of range are put into the object afterwards, since make would already have
    // corrected them.
    QJsonObject raw = made.toJson();
    raw.insert(u"totalSteps"_s, 0);
    raw.insert(u"fractionCompleted"_s, 1.7);
    const KilnorOffloadLiveProgress read = KilnorOffloadLiveProgress::fromJson(raw);
    EXPECT_EQ(read.totalSteps, 0);
    EXPECT_EQ(read.fractionCompleted, 1.7);

    const CorvathAudioAppItem loud = CorvathAudioAppItem::make(u"1"_s, {}, {}, true, false, 3.5, -1.0f);
    // A single application may be raised to a volume of 2, while the master volume below ends at
    // 1.
    EXPECT_EQ(loud.volume, 2);
    EXPECT_EQ(loud.rmsLevel, 0.0f);
    QJsonObject row = loud.toJson();
    row.insert(u"volume"_s, 3.5);
    EXPECT_EQ(CorvathAudioAppItem::fromJson(row).volume, 3.5);
    EXPECT_EQ(CorvathLiveStatus::make(kWritten, 1, 1.5, {}, {}).masterVolume, 1);
    const PelloryLiveStatus music = PelloryLiveStatus::make(kWritten, 1, {}, {}, {}, {}, true, -4, nan, 7);
    // The elapsed time of -4 and the NaN duration both become 0, and the volume of 7 becomes 1.
    EXPECT_EQ(music.elapsedSeconds, 0);
    EXPECT_EQ(music.durationSeconds, 0);
    EXPECT_EQ(music.volume, 1);
    // The origin is kept as given. Width and height become 0 if they are NaN or negative.
    EXPECT_EQ(VantoScreenRect::make(1, 2, nan, -3), (VantoScreenRect{1, 2, 0, 0}));
    EXPECT_EQ(VantoScreenRect::make(QRectF(5, 6, 7, 8)).rect(), QRectF(5, 6, 7, 8));

    const auto tile = [](std::optional<double> progress, std::optional<QString> symbol) {
        return VantoLiveActivityTile::make(VantoSuiteApp::kilnor, kWritten, 1, {}, {}, {}, std::nullopt, progress,
                                           symbol, Tone::neutral, 0);
    };
    EXPECT_EQ(tile(1.4, std::nullopt).progress, 1.0);
    EXPECT_EQ(tile(-0.2, std::nullopt).progress, 0.0);
    EXPECT_FALSE(tile(std::nullopt, std::nullopt).progress);
    // An absent progress must not turn into 0 on its way into the file, where a reader would take
    // it for a task just begun.
    EXPECT_FALSE(tile(std::nullopt, std::nullopt).toJson().contains(u"progress"_s));
    // Without a symbol the tile takes the application's own, and one that is passed in has
    // precedence.
    EXPECT_EQ(tile(std::nullopt, std::nullopt).symbolName, u"memorychip.fill"_s);
    EXPECT_EQ(tile(std::nullopt, u"bolt"_s).symbolName, u"bolt"_s);
    EXPECT_EQ(tile(std::nullopt, std::nullopt).id(), u"Kilnor"_s);
    EXPECT_EQ(VantoLiveActivityTile::toneFromRawValue(u"danger"_s), Tone::danger);
    EXPECT_FALSE(VantoLiveActivityTile::toneFromRawValue(u"Danger"_s));
}

TEST(TelemetryRecords, DerivedValues)
{
    KilnorLiveStatus status = kilnorSample();
    // Clears the pools and the sparse disks and leaves the one RAM disk, which alone still counts
    // as an expansion.
    status.activeDiskPoolCount = status.mountedSparseDiskCount = 0;
    status.diskPoolVirtualBytes = status.sparseDiskVirtualBytes = status.diskPoolActualDiskBytes =
        status.sparseDiskActualBytes = 0;
    EXPECT_TRUE(status.hasVirtualDiskExpansion()) << "one RAM disk";
    // The RAM disk's 4000000000 bytes are still set, yet the total is 0: it covers pools and
    // sparse disks.
    EXPECT_EQ(status.totalVirtualPoolCapacityBytes(), 0);
    EXPECT_EQ(status.totalVirtualDiskActualBytes(), 0);
    status.mountedRAMDiskCount = 0;
    EXPECT_FALSE(status.hasVirtualDiskExpansion());
    // Figures from a file anyone may write: the sums saturate.
    status.diskPoolVirtualBytes = status.sparseDiskVirtualBytes = std::numeric_limits<qint64>::max();
    status.diskPoolActualDiskBytes = status.sparseDiskActualBytes = std::numeric_limits<qint64>::min();
    EXPECT_EQ(status.totalVirtualPoolCapacityBytes(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(status.totalVirtualDiskActualBytes(), std::numeric_limits<qint64>::min());

    // The item that has both flags set is not counted as playing, which leaves one.
    EXPECT_EQ(corvathSample().activePlayingCount(), 1);
    EXPECT_EQ(corvathSample().mutedCount(), 2);

    PelloryLiveStatus music = pellorySample();
    EXPECT_EQ(music.progress(), 0.25);
    music.elapsedSeconds = 130;
    // 130 of 120 seconds would be more than the whole, so the result stops at 1.
    EXPECT_EQ(music.progress(), 1);
    music.durationSeconds = 0;
    // A duration of 0 gives 0, not the result of a division by zero.
    EXPECT_EQ(music.progress(), 0);

    DunmarrowLiveStatus focus = dunmarrowSample();
    EXPECT_EQ(focus.progress(), 0.75);
    focus.remainingSeconds = 1800;
    // With 1800 seconds remaining of 1500 the plain formula would give -0.2, so the result is held
    // at 0.
    EXPECT_EQ(focus.progress(), 0);

    SorrelinLiveStatus pulse = sorrelinSample();
    // The headline takes the first temperature present, in the order processor, system on a chip,
    // graphics. It is not the highest one: 48.5 is chosen although 51.0 is there as well.
    EXPECT_EQ(pulse.headlineTempCelsius(), 48.5);
    pulse.cpuTempCelsius.reset();
    EXPECT_EQ(pulse.headlineTempCelsius(), 51.0);
    pulse.socTempCelsius.reset();
    pulse.gpuTempCelsius = 60.0;
    EXPECT_EQ(pulse.headlineTempCelsius(), 60.0);
}
