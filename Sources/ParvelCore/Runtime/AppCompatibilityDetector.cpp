/*
 * Decides which engine an installed application is built on, and from that which isolation
 * strategy and notes a clone of it gets. Applications arrive in two forms: a bundle folder ending
 * in .app, judged by its information keys, entitlements and framework names, or a desktop entry,
 * judged by its restriction and the files beside its program. Both are reduced to a lower-case
 * identifier and a set of markers, which classifyEngine turns into engine, strategy, notes and
 * verified flag. A desktop entry that cannot be run apart skips that step and takes its notes from
 * the reason. inspectApp answers for one path, while scanInstalledApps gathers both forms into one
 * list sorted by name.
 */
#include "ParvelCore/Runtime/AppCompatibilityDetector.h"

#include "Platform/Desktop/DesktopApplications.h"
#include "Platform/Files/FileError.h"
#include "Platform/System/DebianPackages.h"
#include "Platform/System/Bundle.h"
#include "Platform/System/CodeSignature.h"
#include "Platform/Files/Folders.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace AppCompatibilityDetector {
namespace {

// The two notes carry one message in English and in Turkish, so a change of meaning in one has to
// be made in the other as well.
struct Recommendation {
    IsolationStrategy strategy;
    QString noteEN;
    QString noteTR;
};

// Function-local statics: built once, safely when several threads arrive together.
const QSet<QString> &vscodeBundleIDs()
{
    // Entries have to be written in lower case: detectEngine looks up an already lowered
    // identifier and the set compares exactly, so "Code.desktop" here would never match.
    static const QSet<QString> ids{
        u"com.microsoft.vscode"_s,           u"com.microsoft.vscodeinsiders"_s, u"com.todesktop.230313mzl4w4u92"_s,
        u"com.exafunction.windsurf"_s,       u"com.vscodium"_s,                 u"com.google.antigravity"_s,
        // The same applications' desktop entries.
        u"code.desktop"_s, u"code-insiders.desktop"_s, u"cursor.desktop"_s, u"windsurf.desktop"_s, u"codium.desktop"_s,
        u"antigravity.desktop"_s,
    };
    return ids;
}

// A match here settles the engine without any marker, so a listed browser is recognised even where
// its program's folder holds no .pak file. It is consulted before the Electron markers and the
// Gecko set.
const QSet<QString> &chromiumBundleIDs()
{
    static const QSet<QString> ids{
        u"com.google.chrome"_s,         u"com.google.chrome.canary"_s,    u"com.google.chrome.beta"_s,
        u"com.brave.browser"_s,         u"com.brave.browser.beta"_s,      u"com.brave.browser.nightly"_s,
        u"com.microsoft.edgemac"_s,     u"com.microsoft.edgemac.beta"_s,  u"com.vivaldi.vivaldi"_s,
        u"com.operasoftware.opera"_s,   u"com.operasoftware.operagx"_s,   u"company.thebrowser.browser"_s,
        u"org.chromium.chromium"_s,     u"com.sigmaos.sigmaos.macos"_s,   u"com.kagi.kagimacos"_s,
        u"google-chrome.desktop"_s,     u"google-chrome-beta.desktop"_s,  u"google-chrome-unstable.desktop"_s,
        u"brave-browser.desktop"_s,     u"brave-browser-beta.desktop"_s,  u"brave-browser-nightly.desktop"_s,
        u"microsoft-edge.desktop"_s,    u"microsoft-edge-beta.desktop"_s, u"vivaldi-stable.desktop"_s,
        u"opera.desktop"_s,             u"chromium.desktop"_s,            u"chromium-browser.desktop"_s,
    };
    return ids;
}

// Consulted after the Chromium and Electron tests, so an application listed here is still reported
// as one of those if its files carry their markers.
const QSet<QString> &geckoBundleIDs()
{
    static const QSet<QString> ids{
        u"org.mozilla.firefox"_s,    u"org.mozilla.firefoxdeveloperedition"_s, u"org.mozilla.nightly"_s,
        u"app.zen-browser.zen"_s,    u"org.mozilla.thunderbird"_s,             u"net.waterfox.waterfox"_s,
        u"org.librewolf-community.librewolf"_s, u"one.ablaze.floorp"_s,
        u"firefox.desktop"_s,        u"firefox-esr.desktop"_s,                 u"firefox-developer-edition.desktop"_s,
        u"firefox-nightly.desktop"_s, u"zen.desktop"_s,                         u"thunderbird.desktop"_s,
        u"waterfox.desktop"_s,       u"librewolf.desktop"_s,                   u"floorp.desktop"_s,
    };
    return ids;
}

const QSet<QString> &qtOrTelegramBundleIDs()
{
    // The doubled ending in "org.telegram.desktop.desktop" is intended: the identifier itself ends
    // in "desktop", and its desktop entry adds the file suffix. The single form beside it is the
    // bare identifier.
    static const QSet<QString> ids{u"ru.keepcoder.telegram"_s, u"org.telegram.desktop"_s, u"com.tdesktop.telegram"_s,
                                   u"org.telegram.desktop.desktop"_s, u"telegramdesktop.desktop"_s,
                                   u"telegram-desktop.desktop"_s};
    return ids;
}

// False for an empty set, so a bundle without a Frameworks folder simply shows no framework
// markers.
bool anyEntry(const QSet<QString> &frameworkNames, const auto &test)
{
    return std::any_of(frameworkNames.begin(), frameworkNames.end(), test);
}

bool checkIsSandboxed(const QString &appPath)
{
    const std::optional<QVariantMap> entitlements = Platform::CodeSignature::entitlements(appPath);
    // Entitlements that cannot be had count as no sandbox, so such a bundle ends as nativeMacOS
    // rather than sandboxedNative when no engine is recognised.
    if (!entitlements)
        return false;
    const QVariant value = entitlements->value(u"com.apple.security.app-sandbox"_s);
    // The type is tested first because toBool alone would also accept a number 1 or the text
    // "true"; a real boolean is required here.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// Names are lowered here so that the marker tests can compare plainly: "QtCore.framework" becomes
// "qtcore.framework". A folder that is missing or unreadable gives an empty set, not an error.
QSet<QString> frameworkEntryNames(const QString &appPath)
{
    QSet<QString> names;
    const QStringList entries = QDir(appPath + u"/Contents/Frameworks"_s)
                                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        names.insert(entry.toLower());
    return names;
}

bool existsIn(const QString &folder, const QString &relative)
{
    // The check follows links, so a link whose target is gone counts as absent.
    return QFileInfo::exists(folder + u'/' + relative);
}

// Stops at the first name found. Each name must be a null-terminated UTF-16 literal, because
// fromUtf16 gets no length and reads up to the terminator.
bool existsAny(const QString &folder, std::initializer_list<const char16_t *> names)
{
    return std::any_of(names.begin(), names.end(), [&folder](const char16_t *name) {
        return existsIn(folder, QString::fromUtf16(name));
    });
}

// What an application's files say about its engine.
struct EngineMarkers {
    // More than one marker may be set at once; detectEngine's order of tests decides which one
    // counts.
    bool chromium = false;
    bool electron = false;
    bool gecko = false;
    bool qt = false;
};

// Reads the markers of a macOS bundle, each independently of the others. Framework names are
// matched by containment since entries carry a suffix: "Google Chrome Framework.framework" is
// lowered and then found to contain "google chrome framework".
EngineMarkers bundleMarkers(const QString &appPath)
{
    static const QStringList chromiumMarkers{
        u"google chrome framework"_s, u"brave browser framework"_s, u"microsoft edge framework"_s,
        u"chromium framework"_s,      u"vivaldi framework"_s,       u"opera framework"_s,
    };
    const QSet<QString> frameworks = frameworkEntryNames(appPath);
    EngineMarkers markers;
    markers.chromium = anyEntry(frameworks, [](const QString &name) {
        return std::any_of(chromiumMarkers.begin(), chromiumMarkers.end(),
                           [&name](const QString &marker) { return name.contains(marker); });
    });
    // The archive files are a second sign of Electron, so a bundle whose framework has been
    // renamed is still recognised by Contents/Resources/app.asar.
    markers.electron = anyEntry(frameworks, [](const QString &name) { return name.contains(u"electron framework"_s); }) ||
                       existsAny(appPath, {u"Contents/Resources/app.asar", u"Contents/Resources/electron.asar"});
    // Either file is enough inside a bundle, whereas programMarkers asks for both of its Gecko
    // files.
    markers.gecko = existsAny(appPath, {u"Contents/MacOS/XUL", u"Contents/Resources/omni.ja"});
    markers.qt = anyEntry(frameworks, [](const QString &name) {
        return name.startsWith(u"qtcore"_s) || name.startsWith(u"qtgui"_s);
    });
    return markers;
}

// The files beside a Linux program: Electron keeps its application in resources/, Chromium
// its .pak resources (which Electron ships too), Gecko application.ini and omni.ja, a program
// with its own Qt the Qt libraries.
EngineMarkers programMarkers(const QString &program)
{
    // Markers are sought relative to the program's own folder, so the caller must pass the real
    // program: for a link in /usr/bin the search would run in /usr/bin instead of the
    // application's folder. markersOf resolves it first.
    const QString folder = QFileInfo(program).absolutePath();
    EngineMarkers markers;
    // Must be set before the chromium marker, which reads it.
    markers.electron = existsAny(folder, {u"resources/app.asar", u"resources/app", u"resources/electron.asar"});
    // Electron is ruled out here because detectEngine tests chromium before electron. A folder
    // with both resources/app.asar and resources.pak gives electron true and chromium false;
    // without the exclusion it would be reported as a Chromium browser.
    markers.chromium = !markers.electron && existsAny(folder, {u"resources.pak", u"chrome_100_percent.pak"});
    // Both files are required, so another program that happens to keep an application.ini is not
    // taken for Gecko.
    markers.gecko = existsIn(folder, u"application.ini"_s) && existsIn(folder, u"omni.ja"_s);
    // Looks beside the program and in its lib folder, so a program using the system's Qt libraries
    // gets no Qt marker and is treated as native unless its identifier is listed.
    markers.qt = existsAny(folder, {u"libQt5Core.so.5", u"libQt6Core.so.6", u"lib/libQt5Core.so.5", u"lib/libQt6Core.so.6"});
    return markers;
}

// The first matching test wins, so the order is part of the result. The VS Code family comes first
// because its programs are Electron applications and would otherwise stop at a later test.
// Identifier and name must both arrive in lower case. The substring tests let in variants that the
// set does not list, such as an identifier containing "vscodium".
DetectedAppEngine detectEngine(const QString &lowerBundleID, const QString &appNameLower, const EngineMarkers &markers,
                               bool isSandboxed)
{
    if (vscodeBundleIDs().contains(lowerBundleID) || lowerBundleID.contains(u"vscode"_s) ||
        lowerBundleID.contains(u"vscodium"_s) || appNameLower.contains(u"visual studio code"_s))
        return DetectedAppEngine::vscodeFamily;
    if (chromiumBundleIDs().contains(lowerBundleID) || markers.chromium)
        return DetectedAppEngine::chromium;
    if (markers.electron)
        return DetectedAppEngine::electron;
    if (geckoBundleIDs().contains(lowerBundleID) || markers.gecko)
        return DetectedAppEngine::gecko;
    if (qtOrTelegramBundleIDs().contains(lowerBundleID) || markers.qt)
        return DetectedAppEngine::qtOrTelegram;
    // The sandbox matters when nothing above matched: a sandboxed bundle with an Electron
    // framework is still reported as electron and gets a profile strategy.
    return isSandboxed ? DetectedAppEngine::sandboxedNative : DetectedAppEngine::nativeMacOS;
}

// Maps each engine to a strategy and its notes. Strategies are shared between engines, so the
// engine cannot be worked back from the strategy: electron and vscodeFamily both give
// electronProfile, qtOrTelegram and nativeMacOS both give homeOverride.
Recommendation recommendStrategy(DetectedAppEngine engine)
{
    // There is no default case, so a compiler that checks enum switches can point out a newly
    // added engine that has no branch yet.
    switch (engine) {
    case DetectedAppEngine::chromium:
        return {IsolationStrategy::chromiumProfile,
                u"Full multi-instance support via isolated --user-data-dir. Separate cookies, logins, bookmarks, and extensions with zero disk duplication."_s,
                u"İzole --user-data-dir ile tam çoklu örnek desteği. Diskte kopya yer kaplamadan tamamen ayrı çerez, hesap ve eklentiler."_s};
    case DetectedAppEngine::electron:
        return {IsolationStrategy::electronProfile,
                u"Electron app detected (e.g., Discord, Slack, Claude, Notion, Spotify). Isolated --user-data-dir keeps accounts 100% separate."_s,
                u"Electron uygulaması algılandı (Discord, Slack, Claude, Notion vb.). İzole --user-data-dir ile hesaplar %100 ayrılır."_s};
    case DetectedAppEngine::vscodeFamily:
        return {IsolationStrategy::electronProfile,
                u"Full IDE profile isolation via --user-data-dir (extensions can be shared or separated). Run multiple workspaces/accounts side-by-side."_s,
                u"--user-data-dir ile tam IDE profil izolasyonu (eklentiler paylaşılabilir veya ayrılabilir). Birden fazla hesabı yan yana çalıştırın."_s};
    case DetectedAppEngine::gecko:
        return {IsolationStrategy::geckoProfile,
                u"Firefox/Gecko browser detected. Uses -no-remote -profile for true side-by-side browser profiles and logins."_s,
                u"Firefox/Gecko motoru algılandı. Yan yana bağımsız tarayıcı profilleri ve oturumlar için -no-remote -profile kullanılır."_s};
    case DetectedAppEngine::qtOrTelegram:
        return {IsolationStrategy::homeOverride,
                u"Virtual HOME isolation separates app accounts and data cleanly while selectively linking Desktop/Downloads."_s,
                u"Sanal HOME izolasyonu uygulama hesaplarını ve verilerini temizce ayırır; Masaüstü/İndirilenler isteğe bağlı bağlanır."_s};
    case DetectedAppEngine::sandboxedNative:
        // Whoever made the bundle says so in its entitlements list; no maker is vouched for here.
        return {IsolationStrategy::systemLaunch, u"This app declares a sandbox that keeps one shared data folder. Starts reliably as a new, detached instance; if this app also has a web version, Isolated Web App mode gives full multi-account separation."_s, u"Bu uygulama tek bir ortak veri klasörü tutan bir korumalı alan bildiriyor. Yeni, bağımsız bir örnek olarak güvenle açılır; uygulamanın web sürümü varsa İzole Web Uygulaması tam hesap ayrımı sunar."_s};
    // Despite its name this value also stands for Linux programs without a recognised engine,
    // since detectEngine falls back to it. That is why the notes after the switch speak of a
    // native Linux program.
    case DetectedAppEngine::nativeMacOS:
        break;
    }
    // A program that runs natively keeps its data in the XDG folders under the home.
    return {IsolationStrategy::homeOverride,
            u"Native Linux program. A virtual home folder keeps its XDG folders (config, data and cache) apart without touching the original program."_s,
            u"Yerel Linux programı. Sanal ev klasörü, orijinal programa dokunmadan XDG klasörlerini (ayarlar, veriler ve önbellek) ayırır."_s};
}

// True for the engines recognised by an identifier or marker, false for the two fallbacks. It
// follows the engine and not the strategy: qtOrTelegram counts as verified while nativeMacOS does
// not, though both use homeOverride.
bool isVerifiedCompatible(DetectedAppEngine engine)
{
    switch (engine) {
    case DetectedAppEngine::chromium:
    case DetectedAppEngine::electron:
    case DetectedAppEngine::vscodeFamily:
    case DetectedAppEngine::gecko:
    case DetectedAppEngine::qtOrTelegram:
        return true;
    case DetectedAppEngine::sandboxedNative:
    case DetectedAppEngine::nativeMacOS:
        break;
    }
    return false;
}

// An empty result means the entry can be cloned. Two restrictions, programMissing and
// tryExecMissing, fold into one reason, so unavailableNotes has to look at the entry's restriction
// again to name the right program.
std::optional<CloneUnavailableReason> unavailableReason(Platform::DesktopApplications::Restriction restriction)
{
    switch (restriction) {
    case Platform::DesktopApplications::Restriction::flatpak: return CloneUnavailableReason::flatpak;
    case Platform::DesktopApplications::Restriction::snap: return CloneUnavailableReason::snap;
    case Platform::DesktopApplications::Restriction::programMissing:
    // The desktop hides such an entry because the program its TryExec names is missing.
    case Platform::DesktopApplications::Restriction::tryExecMissing: return CloneUnavailableReason::programMissing;
    case Platform::DesktopApplications::Restriction::hidden: return CloneUnavailableReason::hidden;
    case Platform::DesktopApplications::Restriction::unsupportedExec: return CloneUnavailableReason::unsupportedExec;
    case Platform::DesktopApplications::Restriction::noTerminal: return CloneUnavailableReason::noTerminal;
    case Platform::DesktopApplications::Restriction::none: break;
    }
    return std::nullopt;
}

// Gives an entry that cannot be cloned its explanation in place of an engine's recommendation. The
// two sandboxed packagings get systemLaunch, the other reasons homeOverride.
Recommendation unavailableNotes(CloneUnavailableReason reason, const Platform::DesktopApplications::Application &entry)
{
    switch (reason) {
    case CloneUnavailableReason::flatpak:
        return {IsolationStrategy::systemLaunch,
                u"Flatpak app: its own sandbox keeps its own home folder, so Parvel cannot give a clone a profile of its own."_s,
                u"Flatpak uygulaması: kendi korumalı alanı kendi ev klasörünü tutar; Parvel bir klona ayrı profil veremez."_s};
    case CloneUnavailableReason::snap:
        return {IsolationStrategy::systemLaunch,
                u"Snap app: its own sandbox keeps its own home folder, so Parvel cannot give a clone a profile of its own."_s,
                u"Snap uygulaması: kendi korumalı alanı kendi ev klasörünü tutar; Parvel bir klona ayrı profil veremez."_s};
    case CloneUnavailableReason::hidden:
        return {IsolationStrategy::homeOverride, u"The desktop's menu hides this entry (Hidden=true): it counts as removed."_s,
                u"Masaüstü menüsü bu girdiyi gizliyor (Hidden=true): kaldırılmış sayılır."_s};
    case CloneUnavailableReason::unsupportedExec:
        // The same execProblem text goes into both notes, so it appears untranslated in the
        // Turkish one.
        return {IsolationStrategy::homeOverride, u"This entry's Exec line cannot be run apart: "_s + entry.execProblem + u'.',
                u"Bu girdinin Exec satırı ayrı çalıştırılamaz: "_s + entry.execProblem + u'.'};
    case CloneUnavailableReason::noTerminal:
        return {IsolationStrategy::homeOverride,
                u"This program runs in a terminal, and no terminal is installed (x-terminal-emulator, $TERMINAL or a common one)."_s,
                u"Bu program bir uçbirimde çalışır ve kurulu uçbirim yok (x-terminal-emulator, $TERMINAL ya da yaygın bir uçbirim)."_s};
    // Leaves the switch because the wording depends on which program is missing, worked out below.
    case CloneUnavailableReason::programMissing:
        break;
    }
    // With TryExec=foo and Exec=foo-launcher, a tryExecMissing entry names foo and a
    // programMissing one names foo-launcher. value(0) yields an empty string for an empty list
    // instead of failing, which the next check turns into the note about the missing Exec line.
    const QString program = entry.restriction == Platform::DesktopApplications::Restriction::tryExecMissing
                                ? entry.tryExec
                                : entry.exec.value(0);
    if (program.isEmpty())
        return {IsolationStrategy::homeOverride, u"This entry has no program to run: it holds no Exec line."_s,
                u"Bu girdinin çalıştıracağı bir program yok: Exec satırı içermiyor."_s};
    return {IsolationStrategy::homeOverride, u"The program this entry runs is not installed: "_s + program + u'.',
            u"Bu girdinin çalıştırdığı program kurulu değil: "_s + program + u'.'};
}

// The strategy and notes of a recommendation, taken by the application.
void adoptRecommendation(InstalledApp &app, Recommendation recommendation)
{
    app.recommendedStrategy = recommendation.strategy;
    app.compatibilityNoteEN = std::move(recommendation.noteEN);
    app.compatibilityNoteTR = std::move(recommendation.noteTR);
}

// The engine the markers show, what is recommended for it and whether it is known to work.
void classifyEngine(InstalledApp &app, const QString &lowerID, const EngineMarkers &markers)
{
    // Reads app.name and app.isSandboxed, so callers must fill in both before calling
    // classifyEngine. The next two steps in turn depend on the engine stored here.
    app.engine = detectEngine(lowerID, app.name.toLower(), markers, app.isSandboxed);
    adoptRecommendation(app, recommendStrategy(app.engine));
    app.isVerifiedCompatible = isVerifiedCompatible(app.engine);
}

// What one inspection run reads once: dpkg's database and, per program, the files beside the
// program it really runs (many entries share one).
struct EntryInspection {
    Platform::DebianPackages packages;
    // Keyed by the program as the entry names it, so realProgram and the file checks run once per
    // name. Two names for one real program are examined separately, with the same outcome.
    QHash<QString, EngineMarkers> markers;

    // The reference points into the hash, and a later call may insert and move its contents. Use
    // it before asking for another program, as inspectDesktopApplication does.
    const EngineMarkers &markersOf(const QString &program)
    {
        auto found = markers.find(program);
        if (found == markers.end())
            found = markers.insert(program, programMarkers(Platform::DesktopApplications::realProgram(program)));
        return *found;
    }
};

// Builds the record of one desktop entry. The restriction is examined before the engine, so no
// markers are sought for a program that may not be installed.
InstalledApp inspectDesktopApplication(const Platform::DesktopApplications::Application &entry,
                                          EntryInspection &inspection)
{
    InstalledApp app;
    app.path = entry.path;
    app.name = entry.name;
    // The entry's id takes the place of a bundle identifier, which is why the identifier sets
    // above also hold names such as "firefox.desktop".
    app.bundleIdentifier = entry.id;
    // This is the version of the Debian package that owns the entry file; an entry that no package
    // owns gets an empty version.
    app.version = inspection.packages.versionOfOwner(entry.path).value_or(QString());
    app.unavailableReason = unavailableReason(entry.restriction);
    if (app.unavailableReason) {
        // A sandbox of its own is what sandboxedNative stands for; the other reasons are none.
        app.isSandboxed = *app.unavailableReason == CloneUnavailableReason::flatpak ||
                          *app.unavailableReason == CloneUnavailableReason::snap;
        app.engine = app.isSandboxed ? DetectedAppEngine::sandboxedNative : DetectedAppEngine::nativeMacOS;
        // classifyEngine is skipped on this path, so isVerifiedCompatible keeps the default that
        // InstalledApp gives it.
        adoptRecommendation(app, unavailableNotes(*app.unavailableReason, entry));
        return app;
    }
    classifyEngine(app, entry.id.toLower(), inspection.markersOf(entry.program));
    return app;
}

// Parvel's own programs and the desktop entries of its clone shortcuts.
bool isParvelOwn(const Platform::DesktopApplications::Application &entry, const QString &ownFolder)
{
    // Any one of three signs is enough: a registered bundle, the identifier prefix, or a program
    // lying in Parvel's own folder. Links are resolved for the last, so an entry that starts
    // Parvel through a link elsewhere is recognised too. The folders are compared as exact text.
    return !entry.registeredBundle.isEmpty() || entry.id.toLower().startsWith(u"com.tavenmoor.parvel"_s) ||
           (!entry.program.isEmpty() && QFileInfo(QFileInfo(entry.program).canonicalFilePath()).absolutePath() == ownFolder);
}

bool hasAppExtension(const QString &path)
{
    // Looks at what follows the last dot, ignoring case: "Foo.APP" passes, "Foo.app.bak" does not.
    return QFileInfo(path).suffix().toLower() == u"app"_s;
}

} // namespace

// Returns nothing when the path is no application: an entry that cannot be located or read, a name
// without the .app suffix, or a bundle that does not exist. A bundle whose information is reported
// as faulty throws instead, so callers have to handle both outcomes.
std::optional<InstalledApp> inspectApp(const QString &bundlePath)
{
    if (Platform::DesktopApplications::isEntryPath(bundlePath)) {
        const std::optional<QString> file = Platform::DesktopApplications::locate(bundlePath);
        const auto entry = file ? Platform::DesktopApplications::read(*file) : std::nullopt;
        // A fresh inspection serves this one entry; its cache pays off in scanInstalledApps, where
        // one is shared by all entries.
        EntryInspection inspection;
        return entry ? std::optional(inspectDesktopApplication(*entry, inspection)) : std::nullopt;
    }
    const QString path = Platform::standardizedPath(bundlePath);
    if (!hasAppExtension(path) || !QFileInfo::exists(path))
        return std::nullopt;
    // A bundle that does not open is not refused. infoString then finds nothing for any key, and
    // the fields below take their fallbacks.
    const std::optional<Platform::Bundle> bundle = Platform::Bundle::open(path);
    if (bundle && bundle->infoError())
        throw *bundle->infoError();
    const auto infoString = [&bundle](const char *key) -> std::optional<QString> {
        return bundle ? bundle->infoString(QString::fromLatin1(key)) : std::nullopt;
    };

    InstalledApp app;
    app.path = path;
    app.bundleIdentifier = infoString("CFBundleIdentifier").value_or(QString());
    // Falls back from display name to bundle name to the file name without its last suffix, so
    // "My.Tool.app" without either key is called "My.Tool".
    app.name = infoString("CFBundleDisplayName").value_or(infoString("CFBundleName").value_or(QFileInfo(path).completeBaseName()));
    // The short version is preferred, then the bundle version; with neither key the version is
    // empty.
    app.version = infoString("CFBundleShortVersionString").value_or(infoString("CFBundleVersion").value_or(QString()));
    // Has to come before classifyEngine, which uses the flag to tell sandboxedNative from
    // nativeMacOS.
    app.isSandboxed = checkIsSandboxed(path);
    classifyEngine(app, app.bundleIdentifier.toLower(), bundleMarkers(path));
    return app;
}

// An explicit request wins over whatever was detected. With autoDetect the application's
// recommendation is used, or homeOverride when no application is known. An unavailableReason is
// not consulted here, so the caller has to check it separately.
IsolationStrategy resolveStrategy(IsolationStrategy requested, const std::optional<InstalledApp> &detectedApp)
{
    if (requested != IsolationStrategy::autoDetect)
        return requested;
    return detectedApp ? detectedApp->recommendedStrategy : IsolationStrategy::homeOverride;
}

// Lists the bundles in the home Applications folder and the given directories, then the installed
// desktop entries. Entries that cannot be cloned are included with their unavailableReason. With
// excludeParvelShortcuts set, Parvel's own programs are left out along with its shortcuts.
QList<InstalledApp> scanInstalledApps(const QStringList &additionalDirectories, bool excludeParvelShortcuts)
{
    const QStringList folders = QStringList{Platform::homeDirectory() + u"/Applications"_s} + additionalDirectories;

    QSet<QString> seen;
    QList<InstalledApp> apps;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        // Immediate entries only, by file name, hidden ones left out; an unreadable folder lists nothing.
        for (const QString &entry : dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
            // Standardised before the duplicate check, because `seen` compares paths as text and a
            // folder may be passed twice or overlap another.
            const QString path = Platform::standardizedPath(dir.filePath(entry));
            if (!hasAppExtension(path) || seen.contains(path))
                continue;
            // Recorded before the checks that follow, so a bundle skipped by them is not examined
            // again when another folder leads to it.
            seen.insert(path);
            // A shortcut is recognised by the configuration file inside it. Testing this first
            // spares the full inspection and also works for a shortcut whose information cannot be
            // read.
            if (excludeParvelShortcuts && QFileInfo::exists(path + u"/Contents/Resources/clone-config.json"_s))
                continue;
            std::optional<InstalledApp> app;
            // One bundle with faulty information must not end the whole scan: `app` stays empty
            // and the bundle is passed over.
            try {
                app = inspectApp(path);
            } catch (const Platform::FileError &) {
            }
            if (!app)
                continue;
            // The second exclusion test needs the identifier, which is known once the bundle has
            // been inspected.
            if (excludeParvelShortcuts && app->bundleIdentifier.toLower().startsWith(u"com.tavenmoor.parvel"_s))
                continue;
            apps.append(std::move(*app));
        }
    }

    // Shared by the whole loop, so the package data and the markers of a program used by several
    // entries are not gathered anew for each.
    EntryInspection inspection;
    const QString ownFolder = QFileInfo(Platform::Bundle::executablePathOfProcess()).absolutePath();
    for (const Platform::DesktopApplications::Application &entry : Platform::DesktopApplications::installed())
        if (!excludeParvelShortcuts || !isParvelOwn(entry, ownFolder))
            apps.append(inspectDesktopApplication(entry, inspection));

    // Names are ordered by language rules instead of character codes, so "apple" sorts before
    // "Banana".
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The sort is stable, so names that compare equal keep the order in which they were found:
    // bundles before desktop entries.
    std::stable_sort(apps.begin(), apps.end(), [&collator](const InstalledApp &a, const InstalledApp &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return apps;
}

} // namespace AppCompatibilityDetector
