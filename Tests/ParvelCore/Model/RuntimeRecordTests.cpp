/*
 * Pins how four model types behave: installed apps, clone runtime records, live runtime status and
 * action reports. The types with a file form go through toJson and fromJson, so the tests fix
 * which keys are written, which may be absent and which values raise Json::DecodeError. Status and
 * reports are built in memory, where the tests check values derived from optional fields, such as
 * the primary process and the elapsed time. Equality is tested by changing one field at a time,
 * since the round-trip checks mean little if a field is left out of the comparison.
 */
#include "../ModelTesting.h"

#include "ParvelCore/Model/CloneActionReport.h"
#include "ParvelCore/Model/CloneRuntimeRecord.h"
#include "ParvelCore/Model/CloneRuntimeStatus.h"
#include "ParvelCore/Model/InstalledApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// EveryKeyIsRequired walks the keys this app encodes to, so a field whose key is not written here
// goes untested there. The two notes differ so that a mix-up of languages shows.
InstalledApp sampleApp()
{
    return {u"Example"_s, u"/Applications/Example.app"_s, u"com.example.app"_s, u"1.2"_s, true,
            DetectedAppEngine::electron, IsolationStrategy::electronProfile, u"Works well."_s, u"İyi çalışır."_s, true,
            std::nullopt};
}

} // namespace

TEST(InstalledApp, RoundTripIdentityAndNotes)
{
    const InstalledApp app = sampleApp();
    EXPECT_EQ(roundTrip(app), app);
    // A new version makes the app unequal but keeps its id, so an updated app is still recognised
    // as the same one.
    InstalledApp newer = app;
    newer.version = u"1.3"_s;
    EXPECT_NE(newer, app);
    EXPECT_EQ(newer.id(), app.id());
    EXPECT_EQ(app.compatibilityNote(VantoLanguage::tr), u"İyi çalışır."_s);
    EXPECT_EQ(app.compatibilityNote(VantoLanguage::en), u"Works well."_s);
}

TEST(InstalledApp, EveryKeyIsRequired)
{
    const QJsonObject complete = sampleApp().toJson();
    // Taking the keys from the encoded object brings a newly written field under this test by
    // itself. Each key is tried twice, first absent and then present as null, and neither may fall
    // back to a default.
    for (const QString &key : complete.keys()) {
        QJsonObject missing = complete;
        missing.remove(key);
        EXPECT_THROW(InstalledApp::fromJson(Json::Reader(missing)), Json::DecodeError) << key.toStdString();
        missing.insert(key, QJsonValue::Null);
        EXPECT_THROW(InstalledApp::fromJson(Json::Reader(missing)), Json::DecodeError) << key.toStdString();
    }
    // An engine name in the wrong case is an error, not an unknown engine to be replaced by some
    // default.
    QJsonObject badEngine = complete;
    badEngine.insert(u"engine"_s, u"Electron"_s);
    EXPECT_THROW(InstalledApp::fromJson(Json::Reader(badEngine)), Json::DecodeError);
}

TEST(CloneRuntimeRecord, FileForm)
{
    const QUuid id(u"6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D"_s);
    const CloneRuntimeRecord record{id, 500, std::nullopt, *Json::parseDate(u"2025-01-31T09:15:00Z"_s), 2};
    // The exact bytes matter here: keys in sorted order, the UUID in upper case without braces,
    // the time in UTC with whole seconds, and no childPID key at all when there is no child.
    EXPECT_EQ(Json::encodeCompact(record.toJson()),
              QByteArray(R"({"cloneID":"6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D","launcherPID":500,)"
                         R"("restartCount":2,"startedAt":"2025-01-31T09:15:00Z"})"));
    EXPECT_EQ(roundTrip(record), record);
    CloneRuntimeRecord withChild = record;
    withChild.childPID = 501;
    EXPECT_EQ(roundTrip(withChild), withChild);
    // Reading is more lenient than writing: a lower-case UUID and an explicit null childPID give
    // the same record as the written form.
    EXPECT_EQ(decode<CloneRuntimeRecord>(R"({"cloneID":"6f1c2b9a-0d3e-4a5b-9c7d-8e9f0a1b2c3d","launcherPID":500,)"
                                         R"("childPID":null,"restartCount":2,"startedAt":"2025-01-31T09:15:00Z"})"),
              record);
}

TEST(CloneRuntimeRecord, FractionalSecondsAreLostOnWriteAndRefusedOnRead)
{
    // The extra precision argument is needed to parse the fraction. Writing then drops the 250 ms,
    // so the record read back starts at 09:15:00 and no longer equals the one in memory.
    const QDateTime fractional = *Json::parseDate(u"2025-01-31T09:15:00.250Z"_s, Json::DatePrecision::FractionalSeconds);
    const CloneRuntimeRecord record{QUuid::createUuid(), 500, 501, fractional, 0};
    const CloneRuntimeRecord back = roundTrip(record);
    EXPECT_NE(back, record);
    EXPECT_EQ(back.startedAt, *Json::parseDate(u"2025-01-31T09:15:00Z"_s));
    EXPECT_THROW(decode<CloneRuntimeRecord>(R"({"cloneID":"6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D","launcherPID":1,)"
                                            R"("restartCount":0,"startedAt":"2025-01-31T09:15:00.250Z"})"),
                 Json::DecodeError);
}

TEST(CloneRuntimeRecord, RequiredKeysAndTypes)
{
    // The first four rows each lack one required key. The others hold a shortened UUID, a
    // launcherPID of 4294967296 (2^32, one past what 32 bits hold), a childPID given as text,
    // which fails although the key is optional, and a start time given as Unix seconds instead of
    // a date.
    const char *bad[] = {
        R"({"launcherPID":1,"restartCount":0,"startedAt":"2025-01-31T09:15:00Z"})",
        R"({"cloneID":"6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D","restartCount":0,"startedAt":"2025-01-31T09:15:00Z"})",
        R"({"cloneID":"6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D","launcherPID":1,"startedAt":"2025-01-31T09:15:00Z"})",
        R"({"cloneID":"6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D","launcherPID":1,"restartCount":0})",
        R"({"cloneID":"6F1C2B9A","launcherPID":1,"restartCount":0,"startedAt":"2025-01-31T09:15:00Z"})",
        R"({"cloneID":"6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D","launcherPID":4294967296,"restartCount":0,"startedAt":"2025-01-31T09:15:00Z"})",
        R"({"cloneID":"6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D","launcherPID":1,"childPID":"2","restartCount":0,"startedAt":"2025-01-31T09:15:00Z"})",
        R"({"cloneID":"6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D","launcherPID":1,"restartCount":0,"startedAt":"1738314900"})",
    };
    for (const char *json : bad)
        EXPECT_THROW(decode<CloneRuntimeRecord>(json), Json::DecodeError) << json;
}

TEST(CloneRuntimeStatus, PrimaryProcessAndStopped)
{
    CloneRuntimeStatus status{true, 500, 501, QDateTime::currentDateTimeUtc(), 0, 1024, 2};
    // The child is preferred while there is one; once it is reset, the launcher's 500 takes over
    // from 501.
    EXPECT_EQ(status.primaryPID(), 501);
    status.childPID.reset();
    EXPECT_EQ(status.primaryPID(), 500);
    const CloneRuntimeStatus stopped = CloneRuntimeStatus::stopped();
    EXPECT_FALSE(stopped.primaryPID());
    EXPECT_FALSE(stopped.isRunning);
    EXPECT_EQ(stopped.memoryBytes, 0u);
    EXPECT_EQ(stopped.processCount, 0);
    // One byte of memory is enough to make two statuses differ.
    CloneRuntimeStatus moreMemory = status;
    moreMemory.memoryBytes += 1;
    EXPECT_NE(moreMemory, status);
}

TEST(CloneActionReport, Durations)
{
    struct Case {
        double seconds;
        const char *text;
    };
    // The unit is chosen before rounding: 0.9996 s is under a second, so it shows as 1000 ms and
    // not 1.0 s. Half a millisecond rounds up. Seconds are never split into minutes or hours, so
    // 59.96 gives 60.0 s and 3725 stays 3725.0 s. Negative and NaN durations count as zero.
    const Case cases[] = {
        {0.25, "250 ms"},   {0, "0 ms"},        {0.9996, "1000 ms"},  {1, "1.0 s"},
        {12.34, "12.3 s"},  {3725, "3725.0 s"}, {-4, "0 ms"},         {std::nan(""), "0 ms"},
        {0.0004, "0 ms"},   {0.0005, "1 ms"},   {59.96, "60.0 s"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CloneActionReport::formatDuration(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
    // For infinite and huge values just some text is required; its wording is left open.
    EXPECT_FALSE(CloneActionReport::formatDuration(std::numeric_limits<double>::infinity()).isEmpty());
    EXPECT_FALSE(CloneActionReport::formatDuration(1e300).isEmpty());
}

TEST(CloneActionReport, FinishedAndRunningReports)
{
    const QDateTime start = *Json::parseDate(u"2025-03-14T09:26:53Z"_s);
    // A finished report counts to its end whatever the caller's now; a running one to that now.
    const QDateTime later = start.addSecs(3600);
    // Counting to the later time would give 3600.0 s, so 250 ms shows that finishedAt was used.
    CloneActionReport report{QUuid::createUuid(), u"Launch"_s, false, CloneStepOutcome::success, u"Done"_s, {},
                             start, start.addMSecs(250)};
    EXPECT_EQ(report.durationFormatted(later), u"250 ms"_s);
    // An end before the start gives zero, not a negative duration.
    report.finishedAt = start.addSecs(-5);
    EXPECT_EQ(report.durationFormatted(later), u"0 ms"_s);
    report.finishedAt = start.addMSecs(12340);
    EXPECT_EQ(report.durationFormatted(later), u"12.3 s"_s);

    CloneActionReport running = report;
    running.finishedAt.reset();
    EXPECT_EQ(running.durationFormatted(start.addSecs(30)), u"30.0 s"_s);
    EXPECT_EQ(running.durationFormatted(start.addSecs(-30)), u"0 ms"_s) << "a clock set back counts as no time";

    CloneActionReport withStep = report;
    withStep.steps.append(CloneActionStep{QUuid::createUuid(), u"Step"_s, std::nullopt, CloneStepOutcome::running,
                                          std::nullopt});
    EXPECT_NE(withStep, report);
    // This is a copy, so setting its duration leaves the step inside the report as it was.
    CloneActionStep timed = withStep.steps.first();
    timed.durationMs = 12;
    EXPECT_NE(timed, withStep.steps.first());
}
