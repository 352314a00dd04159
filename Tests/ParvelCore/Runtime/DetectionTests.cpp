/*
 * Writes fake application bundles and desktop entries into a temporary home, runs the detector on
 * them and checks the engine, isolation strategy, notes and other fields it reports. A recipe
 * describes a bundle; the fixture writes it to disk and passes its path on, so detection works
 * from real files. Scan tests fill several folders and compare the ordered names. Desktop entries
 * go below the share folder that the fixture's constructor puts in XDG_DATA_DIRS, which is how
 * they are found by bare file name. Strategy resolution is tested on plain values without files.
 */
#include "../ModelTesting.h"

#include "ParvelCore/Runtime/AppCompatibilityDetector.h"
#include "Platform/Formats/PropertyList.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace Detector = AppCompatibilityDetector;

namespace {

// Each test gets a new home and sets the environment variable again, so entries written by one
// test do not show up in another. The constructor may use home although it is declared further
// down, because members are initialised before the body runs.
class DetectionTest : public ::testing::Test {
protected:
    // The system's own desktop entries stay out of these scans.
    DetectionTest() { qputenv("XDG_DATA_DIRS", home.filePath(u"share"_s).toUtf8()); }

    // It must stay above apps, which is built from it.
    TempHome home;
    QString apps = home.filePath(u"apps"_s);

    // Writes the bundle below apps and inspects it. If nothing is detected, the failure is
    // recorded under the recipe's name and a default value is returned, so the caller's remaining
    // checks still run. ASSERT_TRUE is no option here, since it needs a function returning void.
    InstalledApp inspect(const FixtureApps::Recipe &recipe)
    {
        const std::optional<InstalledApp> app = Detector::inspectApp(FixtureApps::make(apps, recipe));
        EXPECT_TRUE(app.has_value()) << recipe.name.toStdString();
        return app.value_or(InstalledApp());
    }
};

// The recipe is taken by value, so the caller's own recipe stays unchanged.
FixtureApps::Recipe withIdentifier(FixtureApps::Recipe recipe, const QString &identifier)
{
    recipe.bundleIdentifier = identifier;
    return recipe;
}

// Gives a bundle without engine signs of its own, which the detector would call nativeMacOS.
// Whatever a test adds afterwards, or the identifier itself, is therefore what changes the
// outcome.
FixtureApps::Recipe bare(const QString &name, const QString &identifier)
{
    FixtureApps::Recipe recipe = FixtureApps::plain(name);
    recipe.bundleIdentifier = identifier;
    return recipe;
}

} // namespace

TEST_F(DetectionTest, EachEngineGetsItsStrategyAndNotes)
{
    using E = DetectedAppEngine;
    using S = IsolationStrategy;
    // From here to qtGuiOnly, each recipe carries exactly one engine sign, to show that one is
    // enough.
    FixtureApps::Recipe braveOnly = bare(u"Brave Like"_s, u"com.example.brave-like"_s);
    braveOnly.frameworks = {u"Brave Browser Framework.framework"_s};
    FixtureApps::Recipe asarOnly = bare(u"Asar Only"_s, u"com.example.asar"_s);
    asarOnly.extraFiles = {u"Contents/Resources/app.asar"_s};
    FixtureApps::Recipe electronAsar = bare(u"Electron Asar"_s, u"com.example.electron-asar"_s);
    electronAsar.extraFiles = {u"Contents/Resources/electron.asar"_s};
    FixtureApps::Recipe omniOnly = bare(u"Omni Only"_s, u"com.example.omni"_s);
    omniOnly.extraFiles = {u"Contents/Resources/omni.ja"_s};
    FixtureApps::Recipe xulOnly = bare(u"Xul Only"_s, u"com.example.xul"_s);
    xulOnly.extraFiles = {u"Contents/MacOS/XUL"_s};
    FixtureApps::Recipe qtGuiOnly = bare(u"Qt Gui"_s, u"com.example.qtgui"_s);
    qtGuiOnly.frameworks = {u"QtGui.framework"_s};
    // The identifier and files are those of an ordinary Electron bundle, so only the display name
    // can move it to vscodeFamily.
    FixtureApps::Recipe codeByName = FixtureApps::electron(u"Named"_s);
    codeByName.extraInfo = {{u"CFBundleDisplayName"_s, u"Visual Studio Code - Insiders"_s}};
    // Carries the frameworks of two engines. Chromium is expected, so its check has to come before
    // the one for Electron.
    FixtureApps::Recipe chromeAndElectron = FixtureApps::chromium(u"Both"_s);
    chromeAndElectron.frameworks << u"Electron Framework.framework"_s;
    FixtureApps::Recipe appleSandboxed = withIdentifier(FixtureApps::sandboxed(u"Notes"_s), u"com.apple.Notes"_s);
    // Shares its identifier with the sandboxed Writer in the table. Only the entitlement differs,
    // and with it the result changes from sandboxedNative to nativeMacOS.
    FixtureApps::Recipe writerUnsigned = bare(u"Writer Unsigned"_s, u"com.example.writer"_s);

    // The rows also fix the precedence of the checks. A sandboxed bundle with a browser's
    // identifier is chromium, not sandboxedNative, so the identifier is looked at before the
    // sandbox. An Electron bundle with "vscode" in its identifier is vscodeFamily, so that family
    // comes before electron.
    const struct {
        FixtureApps::Recipe recipe;
        E engine;
        S strategy;
        const char *notePrefix;
        // False in the rows for sandboxedNative and nativeMacOS and true for the other engines.
        bool verified;
    } cases[] = {
        {FixtureApps::chromium(), E::chromium, S::chromiumProfile, "Full multi-instance support via isolated --user-data-dir.", true},
        {FixtureApps::electron(), E::electron, S::electronProfile, "Electron app detected", true},
        {FixtureApps::vscodeFamily(), E::vscodeFamily, S::electronProfile, "Full IDE profile isolation", true},
        {FixtureApps::gecko(), E::gecko, S::geckoProfile, "Firefox/Gecko browser detected.", true},
        {FixtureApps::qt(), E::qtOrTelegram, S::homeOverride, "Virtual HOME isolation separates", true},
        {FixtureApps::sandboxed(), E::sandboxedNative, S::systemLaunch, "This app declares a sandbox", false},
        {FixtureApps::plain(), E::nativeMacOS, S::homeOverride, "Native Linux program.", false},
        // Single markers and identifier lists.
        {braveOnly, E::chromium, S::chromiumProfile, "Full multi-instance", true},
        {asarOnly, E::electron, S::electronProfile, "Electron app detected", true},
        {electronAsar, E::electron, S::electronProfile, "Electron app detected", true},
        {omniOnly, E::gecko, S::geckoProfile, "Firefox/Gecko", true},
        {xulOnly, E::gecko, S::geckoProfile, "Firefox/Gecko", true},
        {qtGuiOnly, E::qtOrTelegram, S::homeOverride, "Virtual HOME", true},
        {bare(u"Chrome Id"_s, u"com.Google.Chrome"_s), E::chromium, S::chromiumProfile, "Full multi-instance", true},
        {bare(u"Fox Id"_s, u"org.mozilla.firefox"_s), E::gecko, S::geckoProfile, "Firefox/Gecko", true},
        {bare(u"Telegram Id"_s, u"ru.keepcoder.Telegram"_s), E::qtOrTelegram, S::homeOverride, "Virtual HOME", true},
        {bare(u"Codium Id"_s, u"com.vscodium"_s), E::vscodeFamily, S::electronProfile, "Full IDE", true},
        // The earliest family wins.
        {withIdentifier(FixtureApps::electron(u"Fork"_s), u"org.example.vscode-fork"_s), E::vscodeFamily, S::electronProfile, "Full IDE", true},
        {codeByName, E::vscodeFamily, S::electronProfile, "Full IDE", true},
        {chromeAndElectron, E::chromium, S::chromiumProfile, "Full multi-instance", true},
        {withIdentifier(FixtureApps::sandboxed(u"Sandboxed Browser"_s), u"com.brave.browser"_s), E::chromium, S::chromiumProfile, "Full multi-instance", true},
        // Sandboxed applications, whoever's identifier they carry, and the same without the entitlement.
        {appleSandboxed, E::sandboxedNative, S::systemLaunch, "This app declares a sandbox", false},
        {withIdentifier(FixtureApps::sandboxed(u"Writer"_s), u"com.example.writer"_s), E::sandboxedNative, S::systemLaunch, "This app declares a sandbox", false},
        {writerUnsigned, E::nativeMacOS, S::homeOverride, "Native Linux program.", false},
    };
    for (const auto &c : cases) {
        const InstalledApp app = inspect(c.recipe);
        SCOPED_TRACE(c.recipe.name.toStdString());
        EXPECT_EQ(app.engine, c.engine);
        EXPECT_EQ(app.recommendedStrategy, c.strategy);
        // Only the start of the English note is compared, so the rest of its wording can change
        // without touching the table.
        EXPECT_TRUE(app.compatibilityNoteEN.startsWith(QString::fromUtf8(c.notePrefix))) << app.compatibilityNoteEN.toStdString();
        EXPECT_FALSE(app.compatibilityNoteTR.isEmpty());
        EXPECT_EQ(app.isVerifiedCompatible, c.verified);
    }
}

TEST_F(DetectionTest, NotesAreTheFullTextsInBothLanguages)
{
    // Pins the exact wording, so an edit to either language's text for these two engines has to be
    // repeated here. The sandbox note must mention the web alternative, since this strategy does
    // not separate the data.
    const InstalledApp notes = inspect(withIdentifier(FixtureApps::sandboxed(u"Notes"_s), u"com.apple.Notes"_s));
    EXPECT_EQ(notes.compatibilityNoteEN, u"This app declares a sandbox that keeps one shared data folder. Starts reliably as a new, detached instance; if this app also has a web version, Isolated Web App mode gives full multi-account separation."_s);
    EXPECT_EQ(notes.compatibilityNoteTR, u"Bu uygulama tek bir ortak veri klasörü tutan bir korumalı alan bildiriyor. Yeni, bağımsız bir örnek olarak güvenle açılır; uygulamanın web sürümü varsa İzole Web Uygulaması tam hesap ayrımı sunar."_s);
    const InstalledApp qt = inspect(FixtureApps::qt());
    EXPECT_EQ(qt.compatibilityNoteEN, u"Virtual HOME isolation separates app accounts and data cleanly while selectively linking Desktop/Downloads."_s);
    EXPECT_EQ(qt.compatibilityNoteTR, u"Sanal HOME izolasyonu uygulama hesaplarını ve verilerini temizce ayırır; Masaüstü/İndirilenler isteğe bağlı bağlanır."_s);
}

TEST_F(DetectionTest, FieldsComeFromInfoPlistWithTheirFallbacks)
{
    FixtureApps::Recipe vscode = FixtureApps::electron(u"Code"_s);
    // The mixed case must not prevent recognition as vscodeFamily, while the reported identifier
    // keeps its spelling.
    vscode.bundleIdentifier = u"com.Microsoft.VSCode"_s;
    vscode.shortVersion = u"1.96.2"_s;
    const InstalledApp code = inspect(vscode);
    EXPECT_EQ(code.bundleIdentifier, u"com.Microsoft.VSCode"_s); // case kept
    EXPECT_EQ(code.engine, DetectedAppEngine::vscodeFamily);
    EXPECT_EQ(code.name, u"Code"_s);
    EXPECT_EQ(code.version, u"1.96.2"_s);
    // The bundle folder takes the recipe's name plus ".app", which is why later checks can build
    // paths from names.
    EXPECT_EQ(code.path, apps + u"/Code.app"_s);
    EXPECT_FALSE(code.isSandboxed);

    FixtureApps::Recipe displayed = FixtureApps::plain(u"Internal"_s);
    // The key is present but empty. It still wins over the bundle's other names, so the fallback
    // depends on presence and not on content.
    displayed.extraInfo = {{u"CFBundleDisplayName"_s, u""_s}};
    // With no short version left, the build version takes its place, giving "4711".
    displayed.shortVersion.clear();
    displayed.buildVersion = u"4711"_s;
    const InstalledApp empty = inspect(displayed);
    EXPECT_EQ(empty.name, u""_s); // an empty display name is taken as it is
    EXPECT_EQ(empty.version, u"4711"_s);

    // Values of another type count as absent.
    FixtureApps::Recipe wrongTypes = FixtureApps::plain(u"Typed"_s);
    // A number, a boolean, a real and a list stand where text is expected. None is converted: 7
    // does not become a name. The name falls back to the file name, while the identifier and
    // version have no further fallback and end up empty.
    wrongTypes.extraInfo = {{u"CFBundleName"_s, qint64(7)},
                            {u"CFBundleIdentifier"_s, true},
                            {u"CFBundleShortVersionString"_s, 2.5},
                            {u"CFBundleVersion"_s, QVariantList{u"1"_s}}};
    const InstalledApp typed = inspect(wrongTypes);
    EXPECT_EQ(typed.name, u"Typed"_s);
    EXPECT_EQ(typed.bundleIdentifier, u""_s);
    EXPECT_EQ(typed.version, u""_s);

    FixtureApps::Recipe binary = FixtureApps::gecko(u"Binary"_s);
    // The same content in the binary property list format must give the same fields.
    binary.infoPlist = FixtureApps::InfoPlist::binary;
    const InstalledApp fromBinary = inspect(binary);
    EXPECT_EQ(fromBinary.bundleIdentifier, u"org.example.gecko-fixture"_s);
    EXPECT_EQ(fromBinary.version, u"1.0"_s);

    // No folder "sub" exists, so the file system could not resolve this path. It works only if "."
    // and ".." are removed from the text first, and the reported path has no trailing slash
    // either.
    const std::optional<InstalledApp> viaDots = Detector::inspectApp(apps + u"/./sub/../Binary.app/"_s);
    // Stops the test here on failure, because the next line dereferences the value.
    ASSERT_TRUE(viaDots);
    EXPECT_EQ(viaDots->path, apps + u"/Binary.app"_s);
}

TEST_F(DetectionTest, OnlyExistingAppBundlesAreInspected)
{
    // The suffix is matched without regard to case and is removed from the name, giving "Tool". In
    // the next folder ".application" merely begins with the suffix and is rejected.
    FileTesting::makeFolder(apps + u"/Tool.APP"_s);
    FileTesting::makeFolder(apps + u"/Thing.application"_s);
    // A regular file with the right suffix is accepted. It holds nothing to recognise, so it ends
    // as nativeMacOS.
    FileTesting::writeFile(apps + u"/Loose.app"_s, "a file, not a folder");
    const std::optional<InstalledApp> tool = Detector::inspectApp(apps + u"/Tool.APP"_s);
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->name, u"Tool"_s);
    EXPECT_FALSE(Detector::inspectApp(apps + u"/Thing.application"_s));
    EXPECT_FALSE(Detector::inspectApp(apps + u"/Missing.app"_s));
    // A null path gives no result, just like a path that does not exist.
    EXPECT_FALSE(Detector::inspectApp(QString()));
    const std::optional<InstalledApp> loose = Detector::inspectApp(apps + u"/Loose.app"_s);
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->engine, DetectedAppEngine::nativeMacOS);
}

TEST_F(DetectionTest, BrokenBundlesFallBackToEmptyValues)
{
    // Three kinds of damage: no Info.plist, an unreadable one, and a valid one without its
    // program. Each must still give a result rather than none.
    FixtureApps::Recipe missing = FixtureApps::chromium(u"No Plist"_s);
    missing.infoPlist = FixtureApps::InfoPlist::missing;
    FixtureApps::Recipe broken = FixtureApps::qt(u"Broken Plist"_s);
    broken.infoPlist = FixtureApps::InfoPlist::broken;
    FixtureApps::Recipe noExecutable = FixtureApps::plain(u"No Executable"_s);
    noExecutable.withExecutable = false;
    for (const FixtureApps::Recipe &recipe : {missing, broken, noExecutable}) {
        const InstalledApp app = inspect(recipe);
        SCOPED_TRACE(recipe.name.toStdString());
        EXPECT_EQ(app.name, recipe.name); // from the Info.plist, else from the file name
        // Only the bundle without a program has a readable Info.plist, so only the other two lose
        // their identifier and version.
        if (recipe.infoPlist != FixtureApps::InfoPlist::xml) {
            EXPECT_EQ(app.bundleIdentifier, u""_s);
            EXPECT_EQ(app.version, u""_s);
        }
    }
    // The frameworks still tell the engine when the Info.plist is gone.
    EXPECT_EQ(Detector::inspectApp(apps + u"/No Plist.app"_s)->engine, DetectedAppEngine::chromium);

    // A bare folder named like a bundle.
    FileTesting::makeFolder(apps + u"/Something.app"_s);
    // An empty folder is the lowest case: the name comes from the folder, the engine falls to
    // nativeMacOS with homeOverride, and the text fields stay empty.
    const InstalledApp bareFolder = *Detector::inspectApp(apps + u"/Something.app"_s);
    EXPECT_EQ(bareFolder.name, u"Something"_s);
    EXPECT_EQ(bareFolder.engine, DetectedAppEngine::nativeMacOS);
    EXPECT_EQ(bareFolder.recommendedStrategy, IsolationStrategy::homeOverride);
    EXPECT_EQ(bareFolder.bundleIdentifier, u""_s);
    EXPECT_EQ(bareFolder.version, u""_s);
}

TEST_F(DetectionTest, OnlyABooleanTrueEntitlementMeansSandboxed)
{
    const QString entitlements = u"/Contents/Resources/entitlements.plist"_s;
    // Values that merely resemble true do not count: the text "true", the number 1, and a list
    // holding true are all rejected. The last written one, Garbage, has the right key and value
    // but unclosed XML, so it counts as having no entitlement.
    const struct {
        QString name;
        QByteArray content; // empty: none written
        bool sandboxed;
    } cases[] = {
        {u"True"_s, Platform::PropertyList::serialize(QVariantMap{{u"com.apple.security.app-sandbox"_s, true}}), true},
        {u"Binary"_s, Platform::PropertyList::serialize(QVariantMap{{u"com.apple.security.app-sandbox"_s, true}}, Platform::PropertyList::Format::Binary), true},
        {u"False"_s, Platform::PropertyList::serialize(QVariantMap{{u"com.apple.security.app-sandbox"_s, false}}), false},
        {u"Text"_s, Platform::PropertyList::serialize(QVariantMap{{u"com.apple.security.app-sandbox"_s, u"true"_s}}), false},
        {u"Number"_s, Platform::PropertyList::serialize(QVariantMap{{u"com.apple.security.app-sandbox"_s, qint64(1)}}), false},
        {u"Other Key"_s, Platform::PropertyList::serialize(QVariantMap{{u"com.apple.security.network.client"_s, true}}), false},
        {u"Array"_s, Platform::PropertyList::serialize(QVariantList{true}), false},
        {u"Garbage"_s, "<plist><dict><key>com.apple.security.app-sandbox</key><true/>", false},
        {u"None"_s, {}, false},
    };
    for (const auto &c : cases) {
        // The bundle is made first because its path is needed to place the entitlements inside it.
        // The recipe itself is not sandboxed, so the written file alone decides.
        const QString bundle = FixtureApps::make(apps, bare(c.name, u"com.example.entitled"_s));
        if (!c.content.isEmpty())
            FileTesting::writeFile(bundle + entitlements, c.content);
        const InstalledApp app = *Detector::inspectApp(bundle);
        EXPECT_EQ(app.isSandboxed, c.sandboxed) << c.name.toStdString();
        // With no engine sign in the bundle, the sandbox flag directly picks one of the two native
        // engines.
        EXPECT_EQ(app.engine, c.sandboxed ? DetectedAppEngine::sandboxedNative : DetectedAppEngine::nativeMacOS);
    }
}

TEST(StrategyResolution, OnlyAutoDetectLooksAtTheApplication)
{
    InstalledApp chromium;
    chromium.recommendedStrategy = IsolationStrategy::chromiumProfile;
    // A definite choice is returned unchanged, even though the application recommends something
    // else.
    EXPECT_EQ(Detector::resolveStrategy(IsolationStrategy::geckoProfile, chromium), IsolationStrategy::geckoProfile);
    EXPECT_EQ(Detector::resolveStrategy(IsolationStrategy::apfsBundleClone, chromium), IsolationStrategy::apfsBundleClone);
    EXPECT_EQ(Detector::resolveStrategy(IsolationStrategy::autoDetect, chromium), IsolationStrategy::chromiumProfile);
    // With autoDetect and no application to ask, homeOverride is the fallback.
    EXPECT_EQ(Detector::resolveStrategy(IsolationStrategy::autoDetect, std::nullopt), IsolationStrategy::homeOverride);
    // A definite choice needs no application at all.
    EXPECT_EQ(Detector::resolveStrategy(IsolationStrategy::systemLaunch, std::nullopt), IsolationStrategy::systemLaunch);
}

TEST_F(DetectionTest, ScanListsEachApplicationOnceSortedByName)
{
    const QString userApps = home.filePath(u"Applications"_s);
    FixtureApps::make(userApps, FixtureApps::chromium(u"Zeta"_s));
    FixtureApps::make(userApps, FixtureApps::plain(u"Mid"_s));
    // The bundle placed in here must not appear when only the parent is scanned: the scan does not
    // descend into subfolders.
    FileTesting::makeFolder(userApps + u"/Utilities"_s);
    FixtureApps::make(userApps + u"/Utilities"_s, FixtureApps::plain(u"Nested"_s));
    // Has the right suffix but is skipped for its leading dot. The next folder is skipped for
    // having no suffix.
    FileTesting::makeFolder(userApps + u"/.Hidden.app"_s);
    FileTesting::makeFolder(userApps + u"/NotAnApp"_s);
    FixtureApps::make(apps, FixtureApps::gecko(u"Extra"_s));

    // The same folder is given twice, once with a trailing slash, yet its bundles are listed once.
    // The missing folder adds nothing and raises no error.
    const QList<InstalledApp> found =
        Detector::scanInstalledApps({apps, userApps, userApps + u"/"_s, home.filePath(u"missing"_s)}, false);
    QStringList names;
    for (const InstalledApp &app : found)
        names.append(app.name);
    // Extra comes from another folder than the other two, so the sorting covers the whole list and
    // not each folder separately.
    EXPECT_EQ(names, (QStringList{u"Extra"_s, u"Mid"_s, u"Zeta"_s}));
    EXPECT_EQ(found.last().engine, DetectedAppEngine::chromium);

    // Utilities holds a single bundle, yet three are expected with Nested at index 1. That fits
    // Mid before it and Zeta after it, both from the folder above.
    const QList<InstalledApp> withUtilities = Detector::scanInstalledApps({userApps + u"/Utilities"_s}, false);
    ASSERT_EQ(withUtilities.size(), 3);
    EXPECT_EQ(withUtilities.at(1).name, u"Nested"_s);
}

TEST_F(DetectionTest, ScanCanLeaveOutThisSystemsShortcuts)
{
    const QString folder = home.filePath(u"scan"_s);
    const QString shortcut = FixtureApps::make(folder, bare(u"Foreign Shortcut"_s, u"com.example.foreign"_s));
    // The presence of this file marks a bundle as a shortcut, even with a foreign identifier and
    // an empty object as content.
    FileTesting::writeFile(shortcut + u"/Contents/Resources/clone-config.json"_s, "{}");
    // The opposite case: no configuration file, but an identifier with this system's own prefix,
    // which is enough on its own.
    FixtureApps::make(folder, bare(u"Own Identifier"_s, u"com.tavenmoor.parvel.instance.work-1234abcd"_s));
    FixtureApps::make(folder, FixtureApps::plain(u"Ordinary"_s));

    // Scans the same folder with the filter on or off, so the two expectations differ by nothing
    // but the flag.
    const auto names = [&](bool exclude) {
        QStringList result;
        for (const InstalledApp &app : Detector::scanInstalledApps({folder}, exclude))
            result.append(app.name);
        return result;
    };
    EXPECT_EQ(names(true), (QStringList{u"Ordinary"_s}));
    EXPECT_EQ(names(false), (QStringList{u"Foreign Shortcut"_s, u"Ordinary"_s, u"Own Identifier"_s}));
}

TEST_F(DetectionTest, NamesEqualButForCaseKeepTheirScanOrder)
{
    // Bundles are called 1.app, 2.app and so on, which fixes their order on disk, while
    // CFBundleName carries the name that is sorted and reported.
    const auto scanNames = [&](const QString &folder, const QStringList &namesInFileOrder) {
        for (qsizetype i = 0; i < namesInFileOrder.size(); ++i) {
            FixtureApps::Recipe recipe = FixtureApps::plain(QString::number(i + 1));
            recipe.extraInfo = {{u"CFBundleName"_s, namesInFileOrder.at(i)}};
            FixtureApps::make(folder, recipe);
        }
        QStringList result;
        for (const InstalledApp &app : Detector::scanInstalledApps({folder}, false))
            result.append(app.name);
        return result;
    };
    // Alpha is in 2.app and alpha in 3.app. They compare equal without case, so they keep that
    // order, and beta moves from first to last.
    EXPECT_EQ(scanNames(home.filePath(u"one"_s), {u"beta"_s, u"Alpha"_s, u"alpha"_s}),
              (QStringList{u"Alpha"_s, u"alpha"_s, u"beta"_s}));
    // With the two swapped on disk, the result is swapped too, which rules out a tie-break by
    // letter case. A separate folder keeps the first three bundles out of this scan.
    EXPECT_EQ(scanNames(home.filePath(u"two"_s), {u"beta"_s, u"alpha"_s, u"Alpha"_s}),
              (QStringList{u"alpha"_s, u"Alpha"_s, u"beta"_s}));
}

namespace {

// A program folder as a package installs one: the program and the files beside it.
QString installProgram(const QString &folder, const QString &name, const QStringList &besides = {})
{
    const QString program = folder + u'/' + name;
    FileTesting::writeFile(program, "#!/bin/sh\nexit 0\n");
    // Sets the owner's execute permission explicitly, so that the script counts as a program and
    // not just as a file.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // These are paths relative to the program's folder and may contain subfolders, such as
    // "resources/app.asar".
    for (const QString &file : besides)
        FileTesting::writeFile(folder + u'/' + file, "x");
    return program;
}

// The id is the entry's full file name including ".desktop". The body continues the [Desktop
// Entry] group, so it starts directly with keys such as Name and Exec.
QString writeEntry(const QString &dataFolder, const QString &id, const QByteArray &body)
{
    const QString path = dataFolder + u"/applications/"_s + id;
    FileTesting::writeFile(path, "[Desktop Entry]\nType=Application\n" + body);
    return path;
}

} // namespace

TEST_F(DetectionTest, DesktopEntriesAreDetectedByTheProgramTheyRun)
{
    // The folder that XDG_DATA_DIRS names, so the entries written here can be looked up by id
    // alone.
    const QString share = home.filePath(u"share"_s);
    const QString opt = home.filePath(u"opt"_s);
    // The two .pak files beside the program are its only engine sign. The chat program below also
    // has resources.pak, but its app.asar makes it electron.
    const QString browser = installProgram(opt + u"/browser"_s, u"browser"_s, {u"resources.pak"_s, u"chrome_100_percent.pak"_s});
    // The distribution's wrapper in a bin folder, reached through a link.
    const QString wrapper = installProgram(home.filePath(u"bin"_s), u"browser-launcher"_s);
    // Replaces the stub with a script that starts the browser through a variable. To see the .pak
    // files, detection has to follow the entry to the link, the link to this script, and LIBDIR to
    // the real program's folder.
    FileTesting::writeFile(wrapper, "#!/bin/sh\nLIBDIR=" + QFileInfo(browser).absolutePath().toUtf8() +
                                        "\nexec $LIBDIR/browser --flag \"$@\"\n");
    FileTesting::makeLink(wrapper, home.filePath(u"bin/browser"_s));
    installProgram(opt + u"/chat"_s, u"chat"_s, {u"resources.pak"_s, u"resources/app.asar"_s});
    installProgram(opt + u"/fox"_s, u"fox"_s, {u"application.ini"_s, u"omni.ja"_s});
    // The library lies in a lib subfolder, so looking only at files directly beside the program
    // would miss it.
    installProgram(opt + u"/messenger"_s, u"messenger"_s, {u"lib/libQt6Core.so.6"_s});
    installProgram(opt + u"/plain"_s, u"plain"_s);

    struct Case {
        QString id;
        QByteArray body;
        DetectedAppEngine engine;
        IsolationStrategy strategy;
        // Left empty when the entry can be cloned.
        std::optional<CloneUnavailableReason> unavailable;
    };
    using E = DetectedAppEngine;
    using S = IsolationStrategy;
    const QByteArray o = opt.toUtf8();
    // The three entries for code, firefox-esr and chromium run the same program as plain.desktop,
    // which is nativeMacOS, so their file names alone decide the engine. A path under /snap/bin is
    // reported as snap and not as a missing program. An entry whose program is gone still gets an
    // engine and a strategy; only the reason sets it apart.
    const QList<Case> cases{
        {u"web.desktop"_s, "Name=Web\nExec=" + home.filePath(u"bin/browser"_s).toUtf8() + " %U\n", E::chromium, S::chromiumProfile, {}},
        {u"chat.desktop"_s, "Name=Chat\nExec=" + o + "/chat/chat %U\n", E::electron, S::electronProfile, {}},
        {u"fox.desktop"_s, "Name=Fox\nExec=" + o + "/fox/fox %u\n", E::gecko, S::geckoProfile, {}},
        {u"messenger.desktop"_s, "Name=Messenger\nExec=" + o + "/messenger/messenger -- %u\n", E::qtOrTelegram, S::homeOverride, {}},
        {u"plain.desktop"_s, "Name=Plain\nExec=" + o + "/plain/plain\n", E::nativeMacOS, S::homeOverride, {}},
        // The Linux identifiers beside the bundle identifiers.
        {u"code.desktop"_s, "Name=Editor\nExec=" + o + "/plain/plain\n", E::vscodeFamily, S::electronProfile, {}},
        {u"firefox-esr.desktop"_s, "Name=ESR\nExec=" + o + "/plain/plain\n", E::gecko, S::geckoProfile, {}},
        {u"chromium.desktop"_s, "Name=Chromium\nExec=" + o + "/plain/plain\n", E::chromium, S::chromiumProfile, {}},
        {u"flat.desktop"_s, "Name=Flat\nExec=/usr/bin/flatpak run org.example.Flat\nX-Flatpak=org.example.Flat\n",
         E::sandboxedNative, S::systemLaunch, CloneUnavailableReason::flatpak},
        {u"snappy.desktop"_s, "Name=Snappy\nExec=/snap/bin/snappy\n", E::sandboxedNative, S::systemLaunch, CloneUnavailableReason::snap},
        {u"gone.desktop"_s, "Name=Gone\nExec=/opt/gone/gone\n", E::nativeMacOS, S::homeOverride, CloneUnavailableReason::programMissing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        const QString path = writeEntry(share, c.id, c.body);
        const std::optional<InstalledApp> app = Detector::inspectApp(c.id);
        ASSERT_TRUE(app.has_value());
        // Looking an entry up by id and by full path must give equal results in every field that
        // the comparison covers.
        EXPECT_EQ(app, Detector::inspectApp(path));
        EXPECT_EQ(app->path, path);
        EXPECT_EQ(app->bundleIdentifier, c.id);
        EXPECT_EQ(app->engine, c.engine);
        EXPECT_EQ(app->recommendedStrategy, c.strategy);
        EXPECT_EQ(app->unavailableReason, c.unavailable);
        // Two things prevent verification: a reason against cloning, or the nativeMacOS engine. So
        // chat is verified, plain is not because of its engine, and flat is not because of its
        // reason.
        EXPECT_EQ(app->isVerifiedCompatible, !c.unavailable && c.engine != E::nativeMacOS);
        EXPECT_FALSE(app->compatibilityNoteEN.isEmpty());
        EXPECT_FALSE(app->compatibilityNoteTR.isEmpty());
        // The JSON form carries the reason, and only when there is one.
        EXPECT_EQ(InstalledApp::fromJson(Json::Reader(app->toJson())), *app);
        EXPECT_EQ(app->toJson().contains(u"unavailableReason"_s), c.unavailable.has_value());
    }
    // The note names the missing program by its path, without the rest of an Exec line.
    EXPECT_EQ(Detector::inspectApp(u"gone.desktop"_s)->compatibilityNoteEN,
              u"The program this entry runs is not installed: /opt/gone/gone."_s);
    // Here the entry itself is missing, which gives no result at all, unlike gone.desktop, whose
    // entry exists and is reported with a reason.
    EXPECT_EQ(Detector::inspectApp(u"absent.desktop"_s), std::nullopt);
    EXPECT_EQ(Detector::inspectApp(home.filePath(u"nowhere/absent.desktop"_s)), std::nullopt);
}

TEST_F(DetectionTest, TheScanListsEntriesBesideBundlesButNotThisSystemsOwn)
{
    const QString share = home.filePath(u"share"_s);
    // The entries that run this program differ only in their keys and file names, so the program
    // cannot be what excludes one of them.
    const QString program = installProgram(home.filePath(u"opt"_s), u"tool"_s);
    FixtureApps::make(apps, FixtureApps::plain(u"Bundle"_s));
    writeEntry(share, u"entry.desktop"_s, "Name=Entry\nExec=" + program.toUtf8() + "\n");
    writeEntry(share, u"gone.desktop"_s, "Name=Gone\nExec=/opt/gone/gone\n");
    // The X- key marks this entry as a shortcut although its file name is neutral. The next one is
    // the reverse: no such key, but a file name with the system's own prefix.
    writeEntry(share, u"shortcut.desktop"_s, "Name=Shortcut\nExec=" + program.toUtf8() + "\nX-Tavenmoor-Bundle=/x/A.app\n");
    writeEntry(share, u"com.tavenmoor.parvel.shortcut-1.desktop"_s, "Name=Own\nExec=" + program.toUtf8() + "\n");

    // Only apps is passed in; the entries are picked up through XDG_DATA_DIRS without being asked
    // for.
    const auto names = [&](bool exclude) {
        QStringList result;
        for (const InstalledApp &app : Detector::scanInstalledApps({apps}, exclude))
            result.append(app.name);
        return result;
    };
    // A missing program is listed, with its reason.
    EXPECT_EQ(names(true), (QStringList{u"Bundle"_s, u"Entry"_s, u"Gone"_s}));
    // With the filter off, all four entries appear, sorted by name together with the bundle rather
    // than after it.
    EXPECT_EQ(names(false), (QStringList{u"Bundle"_s, u"Entry"_s, u"Gone"_s, u"Own"_s, u"Shortcut"_s}));
}
