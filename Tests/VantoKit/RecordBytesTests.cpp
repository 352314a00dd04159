/*
 * Checks that JSON records survive being read and written again without a single byte changing. A
 * table pairs each record's name with a round-trip function and a literal JSON text, and one loop
 * runs them all. Two templates cover the two ways a record is read, from a Json::Reader or from a
 * plain JSON object; both end in the record's toJson and the compact encoder. The expected output
 * is the input itself, so a new record needs only one more row.
 */
#include "VantoKit/AI/VantoAIConfig.h"
#include "VantoKit/AI/VantoAIModelCatalogDocument.h"
#include "VantoKit/AI/VantoAIModelSyncMeta.h"
#include "VantoKit/AI/VantoAgentMessages.h"
#include "VantoKit/Credits/VantoCreditAccountProfile.h"
#include "VantoKit/Credits/VantoDeviceSignInStart.h"
#include "VantoKit/Credits/VantoGatewayAIModelsResponse.h"
#include "VantoKit/Foundation/Localization/VantoLocalizationPack.h"
#include "VantoKit/Foundation/Logging/VantoLogEntry.h"
#include "VantoKit/Foundation/ReleaseLog/VantoReleaseLogRecord.h"
#include "VantoKit/Foundation/Versions/VantoSemVer.h"
#include "VantoKit/Suite/CorvathLiveStatus.h"
#include "VantoKit/Suite/DravonLiveStatus.h"
#include "VantoKit/Suite/DunmarrowLiveStatus.h"
#include "VantoKit/Suite/KilnorLiveStatus.h"
#include "VantoKit/Suite/PelloryLiveStatus.h"
#include "VantoKit/Suite/PondrelLiveStatus.h"
#include "VantoKit/Suite/SorrelinLiveStatus.h"
#include "VantoKit/Suite/VantoLiveActivityTile.h"
#include "VantoKit/Suite/VantoSuiteCommandEnvelope.h"

#include "Platform/Formats/Json.h"

#include <gtest/gtest.h>

namespace {

// Round trip for records whose fromJson takes a Json::Reader. The bytes are parsed, wrapped in a
// reader, turned into a Record and encoded again, so that parser, record and encoder are all
// exercised together. Record must offer a static fromJson and a toJson whose result encodeCompact
// accepts.
template <class Record>
QByteArray throughReader(const QByteArray &bytes)
{
    // The typed record in the middle is the point of the chain: only what its fields hold can
    // reach the output. Encoding the parsed JSON directly would give back the same keys even if
    // the record ignored some of them.
    return Json::encodeCompact(Record::fromJson(Json::Reader::of(Json::parse(bytes))).toJson());
}

// Same round trip for records whose fromJson takes the JSON object itself. A new row picks
// whichever of the two templates fits the parameter of its record's fromJson.
template <class Record>
QByteArray throughValue(const QByteArray &bytes)
{
    // toObject() gives an empty object when the parsed value is not an object. Such a row does not
    // stop here; it goes on as a record read from no keys at all, and shows up as a difference in
    // the bytes.
    return Json::encodeCompact(Record::fromJson(Json::parse(bytes).toObject()).toJson());
}

} // namespace

// Each record read from a file or a peer, with every key set off its default, is written back
// as the very bytes it was read from: no key renamed, lost or added, no value written in
// another form. (Compact, sorted: the form the kit writes.)
TEST(RecordBytes, EveryKitRecordIsWrittenAsTheBytesItWasReadFrom)
{
    // One row for each record type. The types have no common base here, so the table stores a
    // function for each of them instead of a record.
    struct Row {
        // Used only to label failures; it has no part in the comparison, so it must be kept in
        // step with the template argument by hand.
        const char *name;
        // Each instantiation of the two templates has this one signature whatever Record is, which
        // lets different record types and both ways of reading share a table.
        QByteArray (*roundTrip)(const QByteArray &);
        // Serves as both input and expected output. It must therefore already be in the form the
        // encoder writes, without spaces and with sorted keys; otherwise the row fails even though
        // the record is right.
        QByteArray bytes;
    };
    // Literal text, not records built in code, so a key renamed in both fromJson and toJson still
    // fails. Values off their defaults expose a key that is not read: if near_limit were skipped,
    // its default would be written in place of true. Sorting is by character code, upper case
    // before lower, which is why cacheWritePer1M stands before cachedInputPer1M. Fractions such as
    // 500.5 would show a value cut to an integer. Nested lists and objects, such as app_budgets,
    // put the inner records through the same check.
    const Row rows[] = {
        {"VantoBudgetWarning", throughReader<VantoBudgetWarning>, R"({"app":"Parvel","kind":"budget","message":"Nearly spent","severity":"critical"})"},
        {"VantoAppBudgetStatus", throughReader<VantoAppBudgetStatus>, R"({"app":"Parvel","daily_limit_credits":500.5,"daily_ratio":0.25,"exceeded":true,"low_balance_threshold_credits":150.5,"monthly_limit_credits":9000.25,"monthly_ratio":0.5,"near_limit":true,"spent_month_credits":300.75,"spent_today_credits":12.5})"},
        {"VantoDeviceSignInStart", throughReader<VantoDeviceSignInStart>, R"({"device_code":"dc","expires_in":900,"interval":5,"user_code":"ABCD-EFGH","verification_uri":"https://example.test/device","verification_uri_complete":"https://example.test/device?c=1"})"},
        {"VantoGatewayAIProvider", throughReader<VantoGatewayAIProvider>, R"({"description":"Models","hold_usd":0.25,"id":"acme","models":["a-1","a-2"],"name":"Acme","price_multiplier":1.5,"status":"up"})"},
        {"VantoGatewayAIModelsResponse", throughReader<VantoGatewayAIModelsResponse>, R"({"aliases":["fast","smart"],"credit_unit_micros":1000,"providers":[{"description":"Models","hold_usd":0.25,"id":"acme","models":["a-1","a-2"],"name":"Acme","price_multiplier":1.5,"status":"up"}]})"},
        {"VantoCreditAccountProfile", throughReader<VantoCreditAccountProfile>, R"({"app_budgets":[{"app":"Parvel","daily_limit_credits":500.5,"daily_ratio":0.25,"exceeded":true,"low_balance_threshold_credits":150.5,"monthly_limit_credits":9000.25,"monthly_ratio":0.5,"near_limit":true,"spent_month_credits":300.75,"spent_today_credits":12.5}],"available_micros":5000,"balance_micros":7000,"budget_warnings":[{"app":"Parvel","kind":"budget","message":"Nearly spent","severity":"critical"}],"credit_unit_micros":10,"current_app_budget":{"app":"Parvel","daily_limit_credits":500.5,"daily_ratio":0.25,"exceeded":true,"low_balance_threshold_credits":150.5,"monthly_limit_credits":9000.25,"monthly_ratio":0.5,"near_limit":true,"spent_month_credits":300.75,"spent_today_credits":12.5},"email":"a@example.test","held_micros":2000,"low_balance":true,"low_balance_threshold_credits":42.5,"name":"Ada","portal_url":"https://portal.example.test","user_id":"u1"})"},
        {"VantoLogEntry", throughReader<VantoLogEntry>, R"({"build":"45","category":"store","id":"e1","level":"warn","message":"Saved","timestamp":"2025-03-14 09:26:53.250","version":"1.2.3"})"},
        {"VantoReleaseLogRecord", throughReader<VantoReleaseLogRecord>, R"({"app":"Parvel","bumpKind":"minor","details":["one","two"],"details_i18n":{"tr":["bir","iki"]},"fromBuild":7,"fromVersion":"1.0.0","gitCommit":"abc123","section":"Added","summary":"New","summary_i18n":{"tr":"Yeni"},"timestamp":"2025-03-14T09:26:53Z","toBuild":8,"toVersion":"1.1.0"})"},
        {"VantoLocalizationPack", throughReader<VantoLocalizationPack>, R"({"code":"ar","englishName":"Arabic","isRTL":true,"nativeName":"Arabic","strings":{"Open":"Open AR"},"templates":{"Hi {0}":"AR {0}"}})"},
        {"VantoSemVer", throughReader<VantoSemVer>, R"({"major":1,"minor":2,"patch":3})"},
        {"VantoAIModelSyncMeta", throughValue<VantoAIModelSyncMeta>, R"({"catalogVersion":"7","etag":"W-1","lastCheckedAt":"2025-03-14T09:26:53Z","lastSyncedAt":"2025-03-14T09:26:53Z","origin":"remote","sourceUrl":"https://example.test/models.json"})"},
        {"VantoAgentChatMessage", throughValue<VantoAgentChatMessage>, R"({"id":"0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F0","isError":true,"role":"assistant","steps":[{"id":"11111111-2222-4333-8444-555555555555","ok":true,"summary":"Clicked","timestamp":"2025-03-14T09:26:53.250Z","toolName":"click"}],"text":"Done","timestamp":"2025-03-14T09:26:53.250Z"})"},
        {"CorvathLiveStatus", throughValue<CorvathLiveStatus>, R"({"channels":[{"appName":"Player","bundleID":"org.example.player","id":"c1","isMuted":true,"isPlayingAudio":true,"rmsLevel":0.25,"volume":1.5}],"masterVolume":0.5,"outputDeviceName":"Speakers","senderPID":41,"timestamp":"2025-03-14T09:26:53Z"})"},
        {"DravonLiveStatus", throughValue<DravonLiveStatus>, R"({"activeFocusProfileName":"Deep","autoFrozenPIDs":[10,11],"listeningPortCount":6,"memoryLeakCount":1,"problematicCount":3,"reclaimedFocusBytes":4096,"senderPID":41,"timestamp":"2025-03-14T09:26:53Z","totalProcessCount":300,"unresponsiveAppNames":["Mail"],"unresponsiveCount":2})"},
        {"PelloryLiveStatus", throughValue<PelloryLiveStatus>, R"({"album":"Record","artist":"Band","durationSeconds":200.5,"elapsedSeconds":12.5,"isPlaying":true,"qualityBadge":"Hi-Res","senderPID":41,"timestamp":"2025-03-14T09:26:53Z","title":"Song","volume":0.75})"},
        {"SorrelinLiveStatus", throughValue<SorrelinLiveStatus>, R"({"cpuTempCelsius":55.5,"cpuTotalPercent":12.5,"fanMaxRPM":2400,"gpuTempCelsius":50.5,"gpuTotalPercent":30.5,"healthScore":90,"memoryUsedPercent":60.25,"nvmeHealthPercent":98,"senderPID":41,"socTempCelsius":45.5,"swapUsedBytes":1024,"systemWatts":18.5,"thermalState":"nominal","timestamp":"2025-03-14T09:26:53Z"})"},
        {"PondrelLiveStatus", throughValue<PondrelLiveStatus>, R"({"completedTodayCount":2,"dailyCapacityMinutes":480,"inProgressCount":1,"isFocusDockedInside":true,"miniPanelFrame":{"height":200.5,"width":300.5,"x":10.5,"y":20.5},"nextBestTaskID":"t1","nextBestTaskMinutes":25,"nextBestTaskTitle":"Write","openTodayCount":5,"overdueCount":1,"plannedMinutesToday":120,"senderPID":41,"studioWindowFrame":{"height":4.5,"width":3.5,"x":1.5,"y":2.5},"timestamp":"2025-03-14T09:26:53Z"})"},
        {"DunmarrowLiveStatus", throughValue<DunmarrowLiveStatus>, R"({"activeProjectName":"Book","activeTaskID":"t1","activeTaskTitle":"Write","blockedDomainsCount":4,"completedSessionsToday":2,"currentIntention":"Write","currentStreakDays":5,"focusScorePercent":80,"isAmbientPlaying":true,"isBreak":true,"isDockedInsidePondrel":true,"isRunning":true,"isShieldActive":true,"isStrictMode":true,"lockedAppsCount":3,"remainingSeconds":600,"senderPID":41,"sessionModeRaw":"deep","timestamp":"2025-03-14T09:26:53Z","todayProductiveSeconds":3600.5,"totalSeconds":1500})"},
        {"KilnorLiveStatus", throughValue<KilnorLiveStatus>, R"({"activeDiskPoolCount":1,"compressedBytes":1000,"diskPoolActualDiskBytes":300,"diskPoolNames":["pool"],"diskPoolVirtualBytes":4000,"frozenAppCount":1,"frozenPIDs":[77],"healthScore":70,"mountedRAMDiskCount":1,"mountedSparseDiskCount":1,"offloadProgress":{"allocatedBytes":100,"detailEN":"Apps","detailTR":"Uygulamalar","fractionCompleted":0.5,"frozenAppNames":["Mail"],"isCompletedSummary":true,"isRunning":true,"livePressure":"warn","phaseTitleEN":"Freeing","phaseTitleTR":"Bosaltiliyor","stepIndex":2,"targetBytes":200,"timestamp":"2025-03-14T09:26:53Z","totalSteps":5},"physicalTotalBytes":16000,"physicalUsedBytes":8000,"pressureLevel":"warn","ramDiskNames":["ram"],"ramDiskTotalBytes":600,"reclaimedFromFrozenBytes":900,"senderPID":41,"sparseDiskActualBytes":400,"sparseDiskNames":["sparse"],"sparseDiskVirtualBytes":5000,"swapEncrypted":true,"swapFileCount":2,"swapTotalBytes":2000,"swapUsedBytes":500,"timestamp":"2025-03-14T09:26:53Z","usedPercent":50.5})"},
        {"VantoLiveActivityTile", throughValue<VantoLiveActivityTile>, R"({"app":"Kilnor","primaryMetric":"8 GB","priority":3,"progress":0.5,"secondaryMetric":"50%","senderPID":41,"symbolName":"memorychip.fill","timestamp":"2025-03-14T09:26:53Z","titleEN":"Memory","titleTR":"Bellek","tone":"warning"})"},
        {"VantoSuiteCommandEnvelope", throughValue<VantoSuiteCommandEnvelope>, R"({"id":"0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F0","kind":"ramToggleHUD","payload":"{}","sourceApp":"Thessin","targetApp":"Kilnor","targetName":"Mail","targetPID":41,"timestamp":"2025-03-14T09:26:53Z"})"},
        {"VantoAIConfig", throughValue<VantoAIConfig>, R"({"endpointURL":"https://api.example.test/v1","model":"gpt-x","provider":"openAI"})"},
        {"VantoAIModelCatalogDocument", throughValue<VantoAIModelCatalogDocument>, R"({"catalogVersion":"2025.1","models":[{"aliases":["a1"],"apiModelId":"acme-1-api","capabilities":{"audioInput":true,"audioOutput":true,"codeExecution":true,"computerUse":true,"dizevoelToolCalling":true,"jsonMode":true,"pdfInput":true,"promptCaching":true,"reasoning":true,"streaming":true,"structuredOutputs":true,"systemPrompt":true,"toolCalling":true,"vision":true,"webSearch":true},"contextWindow":128000,"defaultMaxOutputTokens":4096,"defaultTemperature":0.7,"deployment":"local","displayName":"Acme 1","family":"acme","id":"acme-1","knowledgeCutoff":"2024-06","license":"MIT","limitations":{"en":["one"],"tr":["bir"]},"localSpecs":{"activeParametersB":3.5,"appleSiliconOptimized":true,"architecture":"dense","diskSizeGb":4.5,"huggingFaceRepo":"acme/7b","kvCacheMbPer4k":512,"lmStudioId":"acme-7b","minRamGb":8.5,"mlxRepo":"acme/7b-mlx","ollamaTag":"acme:7b","parameterSizeB":7.5,"quantizationDefault":"q4","quantizations":["q4","q8"],"recommendedRamGb":16.5},"maxOutputTokens":8192,"modalities":{"input":["text","image"],"output":["text"]},"performance":{"agenticScore":82,"codingScore":81,"qualityScore":80,"reasoningScore":84,"speedTier":"fast","tokensPerSecEstimate":90,"ttftMsEstimate":300,"visionScore":83},"pricing":{"batchInputPer1M":0.25,"batchOutputPer1M":1.25,"cacheWritePer1M":0.75,"cachedInputPer1M":0.5,"currency":"USD","freeTierAvailable":true,"inputPer1M":1.5,"outputPer1M":2.5},"providerId":"acme","reasoningEffortLevels":["low","high"],"recommendedFor":["chat"],"releaseDate":"2025-01-01","sortOrder":1,"status":"active","strengths":{"en":["one"],"tr":["bir"]},"summary":{"en":"Local","tr":"Yerel"},"supportsTemperature":true,"tags":["new"],"tier":"pro","usesMaxCompletionTokens":true,"vendor":"Acme"}],"providers":[{"accentColor":"#FF0000","apiFormat":"openai","apiKeyPrefix":"sk-","apiKeyUrl":"https://example.test/keys","authHeader":"Authorization","authType":"bearer","chatPath":"/v1/chat","defaultBaseUrl":"https://api.example.test","deployment":"cloud","description":{"en":"Local","tr":"Yerel"},"docsUrl":"https://example.test/docs","id":"acme","modelsPath":"/v1/models","name":"Acme","requiresApiKey":true,"shortName":"AC","sortOrder":3,"status":"active","website":"https://example.test"}],"schemaVersion":2,"source":"bundled","ttlSeconds":86400,"updatedAt":"2025-03-14T09:26:53Z"})"},
    };
    // Time formats differ between rows and each must come back as it was: VantoLogEntry has a
    // space and milliseconds, VantoAgentChatMessage has T, milliseconds and Z, and the live status
    // records have whole seconds and Z. The upper-case ids must likewise stay upper case.
    for (const Row &row : rows) {
        // The byte comparison alone would not say which record failed. The trace adds the name to
        // failures reported in this pass and ends with it, so names do not pile up. An exception
        // thrown while reading leaves the loop, and the rows after it do not run.
        SCOPED_TRACE(row.name);
        // EXPECT lets the loop go on after a mismatch, so one run reports each record whose bytes
        // differ. Both sides become std::string because GoogleTest prints that as readable text,
        // which makes a changed key or number easy to find in the message.
        EXPECT_EQ(row.roundTrip(row.bytes).toStdString(), row.bytes.toStdString());
    }
}
