#pragma once

#include "VantoKit/Suite/VantoSuiteApp.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <string_view>

// How the command bus delivers a kind.
enum class VantoSuiteCommandExecutionStyle : quint8 {
    // Done without a window: the owner's command-line tool first, else an envelope handed
    // silently to the running target.
    headlessFeature,
    // The target shows a floating panel: envelope only, never brought to the front.
    overlayOrMiniUI,
    // Opens a window of the target: envelope only, brought to the front when asked.
    openUI,
};

QString toRawValue(VantoSuiteCommandExecutionStyle style);
// Exact, case-sensitive.
std::optional<VantoSuiteCommandExecutionStyle> executionStyleFromRawValue(const QString &text);

// How a kind's envelope becomes the arguments of its owner's command-line tool
// (VantoSuiteCLIBridge::invocation): a sub-command word, the value the shape picks from the
// envelope, then the tail's words.
struct VantoSuiteCLIRule {
    enum class Shape : quint8 {
        none,                       // no invocation
        fixed,                      // word, tail
        toggle,                     // word, "on" / "off" / "toggle" from the payload, tail
        payload,                    // word, payload, tail; none without a payload
        payloadOrName,              // word, payload else target name, tail; none without either
        nameOrPayload,              // word, target name else payload, tail; none without either
        nameOrPayloadThenPayload,   // as nameOrPayload, then the payload too when both are given
        optionalPayloadOrName,      // word, [payload else target name], tail
        optionalNameOrPayload,      // word, [target name else payload], tail
        payloadOrDefault,           // word, payload else `fallback`, tail
        payloadTitledByName,        // word, payload, tail, ["--title", name]; without a payload
                                    // word and the `fallback` words
        payloadOrNameElseAll,       // word, payload else target name; with neither word and the
                                    // `fallback` words
        pathAndSQL,                 // word, path, SQL text, tail
        processWithName,            // word, process identifier, tail, ["--name", name]; none
                                    // without an identifier
        processTree,                // word, process identifier else name else payload, tail
    };
    Shape shape = Shape::none;
    std::string_view word;
    std::string_view tail;        // words separated by spaces
    std::string_view fallback;
};

// Every cross-application command one suite application can ask of a sibling. The raw value is
// the case name; it travels in the envelope's "kind" key.
class VantoSuiteCommandKind {
public:
    enum Case : quint8 {
        ramSmartOffload, ramBalancedOffload, ramThawAll, ramFreezePID, ramOpenDiskLab,
        ramOpenAppFreezer, ramToggleHUD, killAllFrozen, killOpenCrosshair, killToggleQuickHUD,
        killProcessTree, killInspectPID, killOpenAnalytics24h, killOpenStartup, killOpenPorts,
        pulseToggleHUD, pulseOpenMemoryDisk, pulseOpenThermalsPower, pulseStartThermalBenchmark,
        vpnConnect, vpnDisconnect, vpnSwitchProfile, vpnOpenDashboard, onionNewIdentity,
        onionToggleBridge, onionOpenCircuitMap, webSavePage, webQuickSearch, webOpenReadingList,
        findQuickSearch, findOpenPath, findRevealRecent, agentOpenURL, agentRunTask,
        agentToggleSidebar, agentOpenHistory, musicTogglePlayPause, musicNextTrack, musicPreviousTrack,
        musicSetVolume, mediaOpenFile, mixerToggleAppMute, mixerMuteAllActive, mixerUnmuteAll,
        mindAskPrompt, mindIndexFolder, mindToggleQuickBar, boxRefresh, boxStartContainer,
        boxStopContainer, boxOpenLogs, boxOpenDashboard, dbRunQuery, dbExplainQuery, dbOpenBrowser,
        dbOpenSchema, gitGenerateCommitMessage, gitRefreshRepos, gitOpenRepository,
        gitOpenPullRequests, photoUpscale, photoRemoveBackground, photoOpenEditor, photoOpenBatch,
        diskListDrives, diskEject, diskOpenUsageMap, diskVerifyVolume, diskOpenSmart, backupRunPlan,
        backupScanSnapshots, backupPausePlans, backupOpenPlans, backupOpenRestore, clipClearHistory,
        clipPasteLast, clipOpenHistory, clipOpenSettings, netSwitchTopology, netToggleFirewall,
        netSpeedTest, netOpenConnections, netOpenUsage, deviceConnect, deviceDisconnect,
        deviceToggleBluetooth, deviceOpenList, powerToggleLowPower, powerBatteryReport,
        powerOpenHistory, powerPreventSleep, dnsFlushCache, dnsLookup, dnsOpenResolvers, logsSearch,
        logsExport, logsOpenConsole, windowTileLeft, windowOpenLayouts, windowShowSwitcher,
        shotCaptureScreen, shotOpenLibrary, shotAnnotate, cleanCaches, cleanOpenReport, scanHost,
        scanOpenResults, sysOpenOverview, sysToggleDarkMode, displaySetBrightness,
        displayOpenArrangement, keysOpenShortcuts, wifiToggle, wifiOpenNetworks, printOpenQueue,
        fanSetProfile, videoOpenFile, imageOpenFile, recordToggleCapture, recordOpenLibrary,
        castPlayPause, focusStartTaskSession, focusOpenMiniHUD, focusTogglePause, focusStopSession,
        focusAddFiveMinutes, focusCompleteSession, focusToggleHUD, focusToggleShield,
        focusToggleAmbient, focusUndockFromTask, focusSyncProjectRules, taskOpenQuickCapture,
        taskOpenMiniCompanion, taskDockFocusHUD, taskSelectTask, taskCompleteTask,
        taskRefreshFromFocus, taskOpenToday,
    };
    static constexpr int caseCount = 139;

    constexpr VantoSuiteCommandKind(Case value) : m_case(value) {}
    constexpr Case value() const { return m_case; }
    friend constexpr bool operator==(VantoSuiteCommandKind a, VantoSuiteCommandKind b) { return a.m_case == b.m_case; }

    static QList<VantoSuiteCommandKind> allCases();
    QString rawValue() const;
    // Exact, case-sensitive.
    static std::optional<VantoSuiteCommandKind> fromRawValue(const QString &text);

    // The application whose command-line tool runs the kind.
    VantoSuiteApp owner() const;
    VantoSuiteCommandExecutionStyle executionStyle() const;
    bool isHeadlessFeature() const { return executionStyle() == VantoSuiteCommandExecutionStyle::headlessFeature; }
    const VantoSuiteCLIRule &cliRule() const;

    QJsonValue toJson() const { return rawValue(); }
    // Throws Json::DecodeError unless the value is a text naming a case.
    static VantoSuiteCommandKind fromJson(const QJsonValue &value, const QString &context = {});

private:
    Case m_case;
};
