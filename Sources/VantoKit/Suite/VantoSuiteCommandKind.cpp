#include "VantoKit/Suite/VantoSuiteCommandKind.h"

#include "Platform/Formats/Json.h"

#include <array>

namespace {

using K = VantoSuiteCommandKind;
using A = VantoSuiteApp;
using Shape = VantoSuiteCLIRule::Shape;
using Style = VantoSuiteCommandExecutionStyle;
constexpr Style headless = Style::headlessFeature;
constexpr Style overlay = Style::overlayOrMiniUI;
constexpr Style open = Style::openUI;

constexpr VantoSuiteCLIRule rule(Shape shape, std::string_view word, std::string_view tail = {},
                                std::string_view fallback = {})
{
    return {shape, word, tail, fallback};
}

struct Row {
    K::Case kind;
    std::string_view name;
    A::Case owner;
    Style style;
    VantoSuiteCLIRule rule;
};

// The one table of the kinds: declaration order, owner, delivery style and tool invocation.
constexpr std::array<Row, K::caseCount> kRows{{
    {K::ramSmartOffload, "ramSmartOffload", A::kilnor, headless, rule(Shape::fixed, "offload", "--mode gentle --json")},
    {K::ramBalancedOffload, "ramBalancedOffload", A::kilnor, headless, rule(Shape::fixed, "offload", "--mode balanced --json")},
    {K::ramThawAll, "ramThawAll", A::kilnor, headless, rule(Shape::fixed, "thaw", "--all --json")},
    {K::ramFreezePID, "ramFreezePID", A::kilnor, headless, rule(Shape::processWithName, "freeze", "--json")},
    {K::ramOpenDiskLab, "ramOpenDiskLab", A::kilnor, open, {}},
    {K::ramOpenAppFreezer, "ramOpenAppFreezer", A::kilnor, open, {}},
    {K::ramToggleHUD, "ramToggleHUD", A::kilnor, overlay, {}},
    {K::killAllFrozen, "killAllFrozen", A::dravon, headless, rule(Shape::fixed, "kill-frozen", "--json")},
    {K::killOpenCrosshair, "killOpenCrosshair", A::dravon, overlay, {}},
    {K::killToggleQuickHUD, "killToggleQuickHUD", A::dravon, overlay, {}},
    {K::killProcessTree, "killProcessTree", A::dravon, headless, rule(Shape::processTree, "kill-tree", "--json")},
    {K::killInspectPID, "killInspectPID", A::dravon, open, {}},
    {K::killOpenAnalytics24h, "killOpenAnalytics24h", A::dravon, open, {}},
    {K::killOpenStartup, "killOpenStartup", A::dravon, open, {}},
    {K::killOpenPorts, "killOpenPorts", A::dravon, open, {}},
    {K::pulseToggleHUD, "pulseToggleHUD", A::sorrelin, overlay, {}},
    {K::pulseOpenMemoryDisk, "pulseOpenMemoryDisk", A::sorrelin, open, {}},
    {K::pulseOpenThermalsPower, "pulseOpenThermalsPower", A::sorrelin, open, {}},
    {K::pulseStartThermalBenchmark, "pulseStartThermalBenchmark", A::sorrelin, open, {}},
    {K::vpnConnect, "vpnConnect", A::grimtholl, headless, rule(Shape::payloadOrName, "connect", "--json")},
    {K::vpnDisconnect, "vpnDisconnect", A::grimtholl, headless, rule(Shape::fixed, "disconnect", "--json")},
    {K::vpnSwitchProfile, "vpnSwitchProfile", A::grimtholl, headless, rule(Shape::nameOrPayload, "switch", "--json")},
    {K::vpnOpenDashboard, "vpnOpenDashboard", A::grimtholl, open, {}},
    {K::onionNewIdentity, "onionNewIdentity", A::haskrith, headless, rule(Shape::fixed, "new-identity", "--json")},
    {K::onionToggleBridge, "onionToggleBridge", A::haskrith, headless, rule(Shape::toggle, "bridge", "--json")},
    {K::onionOpenCircuitMap, "onionOpenCircuitMap", A::haskrith, open, {}},
    {K::webSavePage, "webSavePage", A::peltrow, headless, rule(Shape::payloadTitledByName, "save", "--json", "--clipboard --json")},
    {K::webQuickSearch, "webQuickSearch", A::peltrow, overlay, {}},
    {K::webOpenReadingList, "webOpenReadingList", A::peltrow, open, {}},
    {K::findQuickSearch, "findQuickSearch", A::zandrel, headless, rule(Shape::optionalPayloadOrName, "search", "--json")},
    {K::findOpenPath, "findOpenPath", A::zandrel, headless, rule(Shape::payloadOrName, "open", "--json")},
    {K::findRevealRecent, "findRevealRecent", A::zandrel, open, {}},
    {K::agentOpenURL, "agentOpenURL", A::brovik, headless, rule(Shape::payload, "open", "--json")},
    {K::agentRunTask, "agentRunTask", A::brovik, headless, rule(Shape::payload, "run", "--json")},
    {K::agentToggleSidebar, "agentToggleSidebar", A::brovik, overlay, {}},
    {K::agentOpenHistory, "agentOpenHistory", A::brovik, open, {}},
    {K::musicTogglePlayPause, "musicTogglePlayPause", A::pellory, headless, {}},
    {K::musicNextTrack, "musicNextTrack", A::pellory, headless, {}},
    {K::musicPreviousTrack, "musicPreviousTrack", A::pellory, headless, {}},
    {K::musicSetVolume, "musicSetVolume", A::pellory, headless, {}},
    {K::mediaOpenFile, "mediaOpenFile", A::murlow, open, {}},
    {K::mixerToggleAppMute, "mixerToggleAppMute", A::corvath, headless, {}},
    {K::mixerMuteAllActive, "mixerMuteAllActive", A::corvath, headless, {}},
    {K::mixerUnmuteAll, "mixerUnmuteAll", A::corvath, headless, {}},
    {K::mindAskPrompt, "mindAskPrompt", A::thessin, headless, rule(Shape::payload, "ask", "--json")},
    {K::mindIndexFolder, "mindIndexFolder", A::thessin, headless, rule(Shape::payload, "index", "--json")},
    {K::mindToggleQuickBar, "mindToggleQuickBar", A::thessin, overlay, {}},
    {K::boxRefresh, "boxRefresh", A::tormeth, headless, rule(Shape::fixed, "refresh", "--json")},
    {K::boxStartContainer, "boxStartContainer", A::tormeth, headless, rule(Shape::nameOrPayload, "start")},
    {K::boxStopContainer, "boxStopContainer", A::tormeth, headless, rule(Shape::optionalNameOrPayload, "stop", "--json")},
    {K::boxOpenLogs, "boxOpenLogs", A::tormeth, open, {}},
    {K::boxOpenDashboard, "boxOpenDashboard", A::tormeth, open, {}},
    {K::dbRunQuery, "dbRunQuery", A::vaskel, headless, rule(Shape::pathAndSQL, "query", "--json")},
    {K::dbExplainQuery, "dbExplainQuery", A::vaskel, headless, rule(Shape::pathAndSQL, "explain", "--json")},
    {K::dbOpenBrowser, "dbOpenBrowser", A::vaskel, open, {}},
    {K::dbOpenSchema, "dbOpenSchema", A::vaskel, open, {}},
    {K::gitGenerateCommitMessage, "gitGenerateCommitMessage", A::ordwisk, headless, rule(Shape::optionalPayloadOrName, "commit-message", "--json")},
    {K::gitRefreshRepos, "gitRefreshRepos", A::ordwisk, headless, rule(Shape::fixed, "refresh", "--all")},
    {K::gitOpenRepository, "gitOpenRepository", A::ordwisk, open, {}},
    {K::gitOpenPullRequests, "gitOpenPullRequests", A::ordwisk, open, {}},
    {K::photoUpscale, "photoUpscale", A::fennrick, headless, rule(Shape::payloadOrName, "upscale", "--scale 2 --json")},
    {K::photoRemoveBackground, "photoRemoveBackground", A::fennrick, headless, rule(Shape::payloadOrName, "remove-background", "--json")},
    {K::photoOpenEditor, "photoOpenEditor", A::fennrick, open, {}},
    {K::photoOpenBatch, "photoOpenBatch", A::fennrick, open, {}},
    {K::diskListDrives, "diskListDrives", A::jastrel, headless, rule(Shape::fixed, "list", "--json")},
    {K::diskEject, "diskEject", A::jastrel, headless, rule(Shape::nameOrPayload, "eject", "--headless")},
    {K::diskOpenUsageMap, "diskOpenUsageMap", A::jastrel, open, {}},
    {K::diskVerifyVolume, "diskVerifyVolume", A::jastrel, headless, {}},
    {K::diskOpenSmart, "diskOpenSmart", A::jastrel, open, {}},
    {K::backupRunPlan, "backupRunPlan", A::kovarn, headless, rule(Shape::optionalPayloadOrName, "run", "--json")},
    {K::backupScanSnapshots, "backupScanSnapshots", A::kovarn, headless, rule(Shape::payloadOrDefault, "snapshots", "--json", "/")},
    {K::backupPausePlans, "backupPausePlans", A::kovarn, headless, {}},
    {K::backupOpenPlans, "backupOpenPlans", A::kovarn, open, {}},
    {K::backupOpenRestore, "backupOpenRestore", A::kovarn, open, {}},
    {K::clipClearHistory, "clipClearHistory", A::lithmere, headless, rule(Shape::fixed, "clear", "--all")},
    {K::clipPasteLast, "clipPasteLast", A::lithmere, headless, {}},
    {K::clipOpenHistory, "clipOpenHistory", A::lithmere, overlay, {}},
    {K::clipOpenSettings, "clipOpenSettings", A::lithmere, open, {}},
    {K::netSwitchTopology, "netSwitchTopology", A::quarrow, headless, rule(Shape::nameOrPayloadThenPayload, "topology")},
    {K::netToggleFirewall, "netToggleFirewall", A::quarrow, headless, rule(Shape::toggle, "firewall", "--json")},
    {K::netSpeedTest, "netSpeedTest", A::quarrow, headless, rule(Shape::fixed, "speedtest", "--json")},
    {K::netOpenConnections, "netOpenConnections", A::quarrow, open, {}},
    {K::netOpenUsage, "netOpenUsage", A::quarrow, open, {}},
    {K::deviceConnect, "deviceConnect", A::bindlemor, headless, rule(Shape::optionalPayloadOrName, "connect", "--json")},
    {K::deviceDisconnect, "deviceDisconnect", A::bindlemor, headless, rule(Shape::payloadOrNameElseAll, "disconnect", "", "--all")},
    {K::deviceToggleBluetooth, "deviceToggleBluetooth", A::bindlemor, headless, rule(Shape::toggle, "bluetooth", "--json")},
    {K::deviceOpenList, "deviceOpenList", A::bindlemor, open, {}},
    {K::powerToggleLowPower, "powerToggleLowPower", A::stavren, headless, rule(Shape::toggle, "low-power", "--json")},
    {K::powerBatteryReport, "powerBatteryReport", A::stavren, headless, rule(Shape::fixed, "report", "--json")},
    {K::powerOpenHistory, "powerOpenHistory", A::stavren, open, {}},
    {K::powerPreventSleep, "powerPreventSleep", A::stavren, headless, {}},
    {K::dnsFlushCache, "dnsFlushCache", A::nethrin, headless, rule(Shape::fixed, "flush", "--json")},
    {K::dnsLookup, "dnsLookup", A::nethrin, headless, rule(Shape::payloadOrName, "lookup", "--limit 25 --json")},
    {K::dnsOpenResolvers, "dnsOpenResolvers", A::nethrin, open, {}},
    {K::logsSearch, "logsSearch", A::yorvane, headless, rule(Shape::payload, "search")},
    {K::logsExport, "logsExport", A::yorvane, headless, rule(Shape::payloadOrDefault, "export", "", "all")},
    {K::logsOpenConsole, "logsOpenConsole", A::yorvane, open, {}},
    {K::windowTileLeft, "windowTileLeft", A::cragmell, headless, {}},
    {K::windowOpenLayouts, "windowOpenLayouts", A::cragmell, open, {}},
    {K::windowShowSwitcher, "windowShowSwitcher", A::cragmell, overlay, {}},
    {K::shotCaptureScreen, "shotCaptureScreen", A::paskrel, headless, rule(Shape::fixed, "capture", "--json")},
    {K::shotOpenLibrary, "shotOpenLibrary", A::paskrel, open, {}},
    {K::shotAnnotate, "shotAnnotate", A::paskrel, open, {}},
    {K::cleanCaches, "cleanCaches", A::welkrath, headless, {}},
    {K::cleanOpenReport, "cleanOpenReport", A::welkrath, open, {}},
    {K::scanHost, "scanHost", A::droverth, headless, rule(Shape::payloadOrName, "scan", "--json")},
    {K::scanOpenResults, "scanOpenResults", A::droverth, open, {}},
    {K::sysOpenOverview, "sysOpenOverview", A::tessmark, open, {}},
    {K::sysToggleDarkMode, "sysToggleDarkMode", A::tessmark, headless, {}},
    {K::displaySetBrightness, "displaySetBrightness", A::umbrith, headless, {}},
    {K::displayOpenArrangement, "displayOpenArrangement", A::umbrith, open, {}},
    {K::keysOpenShortcuts, "keysOpenShortcuts", A::farrowin, open, {}},
    {K::wifiToggle, "wifiToggle", A::glennock, headless, {}},
    {K::wifiOpenNetworks, "wifiOpenNetworks", A::glennock, open, {}},
    {K::printOpenQueue, "printOpenQueue", A::rasktor, open, {}},
    {K::fanSetProfile, "fanSetProfile", A::hovrel, headless, {}},
    {K::videoOpenFile, "videoOpenFile", A::cadrenne, open, {}},
    {K::imageOpenFile, "imageOpenFile", A::flintrel, open, {}},
    {K::recordToggleCapture, "recordToggleCapture", A::gorvish, headless, {}},
    {K::recordOpenLibrary, "recordOpenLibrary", A::gorvish, open, {}},
    {K::castPlayPause, "castPlayPause", A::aubrel, headless, {}},
    {K::focusStartTaskSession, "focusStartTaskSession", A::dunmarrow, overlay, {}},
    {K::focusOpenMiniHUD, "focusOpenMiniHUD", A::dunmarrow, overlay, {}},
    {K::focusTogglePause, "focusTogglePause", A::dunmarrow, headless, {}},
    {K::focusStopSession, "focusStopSession", A::dunmarrow, headless, {}},
    {K::focusAddFiveMinutes, "focusAddFiveMinutes", A::dunmarrow, headless, {}},
    {K::focusCompleteSession, "focusCompleteSession", A::dunmarrow, headless, {}},
    {K::focusToggleHUD, "focusToggleHUD", A::dunmarrow, overlay, {}},
    {K::focusToggleShield, "focusToggleShield", A::dunmarrow, headless, rule(Shape::toggle, "shield", "--json")},
    {K::focusToggleAmbient, "focusToggleAmbient", A::dunmarrow, headless, {}},
    {K::focusUndockFromTask, "focusUndockFromTask", A::dunmarrow, headless, {}},
    {K::focusSyncProjectRules, "focusSyncProjectRules", A::dunmarrow, headless, rule(Shape::fixed, "sync-rules", "--json")},
    {K::taskOpenQuickCapture, "taskOpenQuickCapture", A::pondrel, open, {}},
    {K::taskOpenMiniCompanion, "taskOpenMiniCompanion", A::pondrel, overlay, {}},
    {K::taskDockFocusHUD, "taskDockFocusHUD", A::pondrel, overlay, {}},
    {K::taskSelectTask, "taskSelectTask", A::pondrel, open, {}},
    {K::taskCompleteTask, "taskCompleteTask", A::pondrel, headless, rule(Shape::payload, "done")},
    {K::taskRefreshFromFocus, "taskRefreshFromFocus", A::pondrel, headless, rule(Shape::fixed, "status", "--json")},
    {K::taskOpenToday, "taskOpenToday", A::pondrel, open, {}},
}};

constexpr Json::EnumNames<Style, 3> kStyleNames{{{
    {Style::headlessFeature, "headlessFeature"},
    {Style::overlayOrMiniUI, "overlayOrMiniUI"},
    {Style::openUI, "openUI"},
}}};

constexpr bool rowsInDeclarationOrder()
{
    for (std::size_t i = 0; i < kRows.size(); ++i)
        if (std::size_t(kRows[i].kind) != i)
            return false;
    return true;
}
static_assert(rowsInDeclarationOrder(), "one row per kind, in declaration order");

constexpr Json::EnumNames<K::Case, K::caseCount> kCommandKindNames = [] {
    Json::EnumNames<K::Case, K::caseCount> names{};
    for (std::size_t i = 0; i < kRows.size(); ++i)
        names.entries[i] = {kRows[i].kind, kRows[i].name};
    return names;
}();

} // namespace

QString toRawValue(VantoSuiteCommandExecutionStyle style) { return kStyleNames.name(style); }

std::optional<VantoSuiteCommandExecutionStyle> executionStyleFromRawValue(const QString &text)
{
    return kStyleNames.parse(text);
}

QList<VantoSuiteCommandKind> VantoSuiteCommandKind::allCases()
{
    QList<VantoSuiteCommandKind> result;
    result.reserve(caseCount);
    for (const Row &row : kRows)
        result.append(row.kind);
    return result;
}

QString VantoSuiteCommandKind::rawValue() const { return kCommandKindNames.name(m_case); }

std::optional<VantoSuiteCommandKind> VantoSuiteCommandKind::fromRawValue(const QString &text)
{
    if (const std::optional<Case> kind = kCommandKindNames.parse(text))
        return VantoSuiteCommandKind(*kind);
    return std::nullopt;
}

VantoSuiteApp VantoSuiteCommandKind::owner() const { return kRows[m_case].owner; }

VantoSuiteCommandExecutionStyle VantoSuiteCommandKind::executionStyle() const { return kRows[m_case].style; }

const VantoSuiteCLIRule &VantoSuiteCommandKind::cliRule() const { return kRows[m_case].rule; }

VantoSuiteCommandKind VantoSuiteCommandKind::fromJson(const QJsonValue &value, const QString &context)
{
    return Json::enumeration(value, kCommandKindNames, context);
}
