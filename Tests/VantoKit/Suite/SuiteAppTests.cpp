/*
 * Checks the enumeration of sibling applications, first its fixed table of names, symbols,
 * identifiers and JSON values, then what it finds in a home folder and among the running
 * processes. The tests that search or launch build a temporary home with small fake bundles and
 * tools, and ask the same application again after each change. The order of the statements is
 * therefore part of what is tested: every step relies on the files and processes left by the steps
 * before it. The two tests about running applications first enter a process namespace of their own
 * and end early if they cannot.
 */
#include "Support/SuiteTesting.h"

#include "Support/OwnProcessNamespace.h"

#include "VantoKit/Suite/VantoSuiteApp.h"

#include "Platform/Formats/Json.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using SuiteTesting::writeTool;

TEST(SuiteApp, CatalogueFixesEightPositionsAndDerivesTheRest)
{
    const QList<VantoSuiteApp> all = VantoSuiteApp::allCases();
    // The assertion ends the test on a wrong count, because the table below reads positions up to
    // 32 through at(), which must not be given an index beyond the list.
    ASSERT_EQ(all.size(), 50);
    const struct {
        // Counted from one, so position 29 is read as all.at(28).
        int position;    // 1-based
        VantoSuiteApp::Case app;
        const char *raw;
        const char *symbol;
    } named[] = {
        {1, VantoSuiteApp::dravon, "Dravon", "xmark.octagon.fill"},
        {2, VantoSuiteApp::kilnor, "Kilnor", "memorychip.fill"},
        {3, VantoSuiteApp::sorrelin, "Sorrelin", "waveform.path.ecg"},
        {7, VantoSuiteApp::dunmarrow, "Dunmarrow", "timer"},
        {8, VantoSuiteApp::pondrel, "Pondrel", "checklist.checked"},
        {29, VantoSuiteApp::pellory, "Pellory", "music.note.list"},
        {31, VantoSuiteApp::corvath, "Corvath", "slider.horizontal.3"},
        {32, VantoSuiteApp::thessin, "Thessin", "brain.head.profile"},
    };
    for (const auto &entry : named) {
        const VantoSuiteApp app = all.at(entry.position - 1);
        EXPECT_EQ(app, entry.app) << entry.raw;
        EXPECT_EQ(app.rawValue(), QLatin1String(entry.raw));
        EXPECT_EQ(app.id(), QLatin1String(entry.raw));
        EXPECT_EQ(app.symbolName(), QLatin1String(entry.symbol));
    }
    EXPECT_EQ(VantoSuiteApp(VantoSuiteApp::kilnor).bundleIdentifier(), u"com.tavenmoor.kilnor"_s);
    EXPECT_EQ(VantoSuiteApp::fromRawValue(u"Kilnor"_s), VantoSuiteApp::kilnor);
    // The lookup respects case: "Kilnor" is found, "kilnor" is not.
    EXPECT_FALSE(VantoSuiteApp::fromRawValue(u"kilnor"_s));
    EXPECT_FALSE(VantoSuiteApp::fromRawValue(u"Parvel"_s)) << "the product is no sibling of its own";

    // Every name is a suite identity's, capitalised: one word, distinct, with a symbol.
    QSet<QString> raws;
    for (const VantoSuiteApp app : all) {
        const QString raw = app.rawValue();
        raws.insert(raw);
        EXPECT_TRUE(raw.at(0).isUpper()) << raw.toStdString();
        EXPECT_FALSE(raw.contains(u' ')) << raw.toStdString();
        // Each sibling needs a counterpart among the suite identities under the lower-cased name,
        // as Kilnor has kilnor. A sibling added without its identity fails here.
        EXPECT_TRUE(VantoAppIdentity::fromRawValue(raw.toLower())) << raw.toStdString();
        EXPECT_EQ(app.bundleIdentifier(), u"com.tavenmoor."_s + raw.toLower());
        EXPECT_FALSE(app.symbolName().isEmpty()) << raw.toStdString();
        EXPECT_EQ(VantoSuiteApp::fromJson(app.toJson()), app);
    }
    // The set drops duplicates, so it reaches 50 only if no two applications share a name.
    EXPECT_EQ(raws.size(), 50);
    // Where fromRawValue returns an empty optional, decoding throws, both for a name in the wrong
    // case and for a value that is not text.
    EXPECT_THROW(VantoSuiteApp::fromJson(u"KILNOR"_s), Json::DecodeError);
    EXPECT_THROW(VantoSuiteApp::fromJson(2), Json::DecodeError);
}

TEST(SuiteApp, ToolNamesAndLookupOrder)
{
    // The environment owns the temporary home and sets PATH further down, so it has to outlive
    // every lookup in this test.
    LanguageEnvironment environment("en");
    const TempHome &home = environment.home();
    const VantoSuiteApp kilnor = VantoSuiteApp::kilnor;
    // The order of the names matters, as the first one found in a folder wins. Most obvious would
    // be "-cli" first, as here, but nethrin puts a short name of its own before it and brovik
    // tries the plain name first.
    EXPECT_EQ(kilnor.cliBinaryNames(), (QStringList{u"kilnor-cli"_s, u"kilnor"_s}));
    EXPECT_EQ(VantoSuiteApp(VantoSuiteApp::nethrin).cliBinaryNames(),
              (QStringList{u"ndig"_s, u"nethrin-cli"_s, u"nethrin"_s}));
    EXPECT_EQ(VantoSuiteApp(VantoSuiteApp::brovik).cliBinaryNames(), (QStringList{u"brovik"_s, u"brovik-cli"_s}));

    EXPECT_FALSE(kilnor.isInstalled());
    EXPECT_FALSE(kilnor.cliExecutablePath({}));
    const QString bundle = SuiteTesting::makeSibling(home.filePath(u"Applications"_s), u"Kilnor"_s, u"com.tavenmoor.kilnor"_s);
    EXPECT_EQ(kilnor.installedPath(), bundle);
    // The bundle's own executable is "Kilnor": no tool name matches it.
    EXPECT_FALSE(kilnor.isCLIAvailable());

    // From here each tool goes into a place that is searched before the previous one: .local/bin,
    // then the bundle's Resources/bin, then its Helpers. The expected path changes with every
    // step, which shows the precedence. Created the other way round, the later tools would change
    // nothing.
    const QString localBin = writeTool(home.filePath(u".local/bin"_s), u"kilnor-cli"_s, "exit 0\n");
    EXPECT_EQ(kilnor.cliExecutablePath({}), localBin);
    const QString resourcesBin = writeTool(bundle + u"/Contents/Resources/bin"_s, u"kilnor"_s, "exit 0\n");
    EXPECT_EQ(kilnor.cliExecutablePath({}), resourcesBin);
    // A "-cli" file that is not executable is passed over for the plain name in its folder.
    writeTool(bundle + u"/Contents/Helpers"_s, u"kilnor-cli"_s, "exit 0\n");
    // Takes the execute permission away again, leaving a file with the preferred name that cannot
    // be run.
    QFile::setPermissions(bundle + u"/Contents/Helpers/kilnor-cli"_s, QFile::ReadOwner | QFile::WriteOwner);
    const QString helper = writeTool(bundle + u"/Contents/Helpers"_s, u"kilnor"_s, "exit 0\n");
    EXPECT_EQ(kilnor.cliExecutablePath({}), helper);

    // Extra folders come first, in order; missing ones are passed over; isCLIAvailable never
    // looks at them.
    const QString extra = writeTool(home.filePath(u"extra"_s), u"kilnor"_s, "exit 0\n");
    EXPECT_EQ(kilnor.cliExecutablePath({home.filePath(u"missing"_s), home.filePath(u"extra"_s)}), extra);
    // The same call without extra folders gives the helper again, so the folders hold for one call
    // and are not remembered.
    EXPECT_EQ(kilnor.cliExecutablePath({}), helper);
    EXPECT_TRUE(kilnor.isCLIAvailable());

    // Neither bundle nor home: the kit's locator and its PATH.
    environment.set("PATH", (home.filePath(u"path-bin"_s) + u":/usr/bin:/bin"_s).toUtf8());
    const VantoSuiteApp sorrelin = VantoSuiteApp::sorrelin;
    EXPECT_FALSE(sorrelin.isCLIAvailable());
    const QString onPath = writeTool(home.filePath(u"path-bin"_s), u"sorrelin"_s, "exit 0\n");
    EXPECT_EQ(sorrelin.cliExecutablePath({}), onPath);
}

// Three fixture programs run in turn: one that matches in nothing, one that matches by identifier
// alone (com.tavenmoor.KILNOR, named Memory) and one that matches by name alone (KILNOR, with a
// foreign identifier). Each kind of match is thus shown to suffice without the other.
TEST(SuiteApp, RunningMatchesIdentifierOrNameIgnoringCase)
{
    if (!OwnProcessNamespace::enter())
        return;    // which siblings run must not depend on other tests
    const TempHome home;
    const VantoSuiteApp kilnor = VantoSuiteApp::kilnor;
    const QString folder = home.filePath(u"elsewhere"_s);
    EXPECT_FALSE(kilnor.isRunning());
    // Neither the identifier nor the name: not Kilnor.
    const auto other = SuiteTesting::start(SuiteTesting::makeSibling(folder, u"Other"_s, u"com.example.other"_s), u"Other"_s);
    EXPECT_FALSE(kilnor.isRunning());

    auto byIdentifier = SuiteTesting::start(
        SuiteTesting::makeSibling(folder, u"Memory"_s, u"com.tavenmoor.KILNOR"_s), u"Memory"_s);
    EXPECT_TRUE(kilnor.isRunning());
    // The first match has to be gone before the second begins, or it would go on answering for it.
    // Its end may take a moment to show, hence the repeated check.
    byIdentifier.reset();
    EXPECT_TRUE(eventually([&] { return !kilnor.isRunning(); }));

    const auto byName = SuiteTesting::start(SuiteTesting::makeSibling(folder, u"KILNOR"_s, u"com.example.memory"_s),
                                            u"KILNOR"_s);
    EXPECT_TRUE(kilnor.isRunning());
    EXPECT_FALSE(VantoSuiteApp(VantoSuiteApp::dravon).isRunning());
}

TEST(SuiteApp, LaunchActivatesARunningInstanceOrStartsTheInstalledBundle)
{
    if (!OwnProcessNamespace::enter())
        return;    // which siblings run must not depend on other tests
    LanguageEnvironment environment("en");
    const TempHome &home = environment.home();
    const VantoSuiteApp dravon = VantoSuiteApp::dravon;
    EXPECT_FALSE(dravon.launch()) << "neither running nor installed";

    // Installed, not running: started and not waited for.
    const QString installed = SuiteTesting::makeSibling(home.filePath(u"Applications"_s), u"Dravon"_s, u"com.tavenmoor.dravon"_s);
    // Set before the launch, because the started program takes its behaviour from the environment
    // it inherits.
    environment.set(FixtureApps::exitStatusVariable, "0");    // record the start, then end
    EXPECT_TRUE(dravon.launch());
    // launch() returns without waiting for the program, so the record of the start may appear
    // later and has to be waited for.
    const QList<FixtureApps::Launch> started = FixtureApps::waitForLaunches(FixtureApps::defaultRecordFolder(installed));
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.first().executable, installed + u"/Contents/MacOS/Dravon"_s);

    // Running from elsewhere, with the installed bundle gone: activated, nothing started.
    environment.set(FixtureApps::exitStatusVariable, std::nullopt);
    const QString running = SuiteTesting::makeSibling(home.filePath(u"elsewhere"_s), u"Dravon"_s, u"com.tavenmoor.dravon"_s);
    const auto process = SuiteTesting::start(running, u"Dravon"_s);
    // With the installed bundle removed, launch() can succeed here just by way of the running
    // instance.
    ASSERT_TRUE(QDir(installed).removeRecursively());
    EXPECT_TRUE(dravon.launch());
    // The single record comes from the start made by the test itself. A launch that had started
    // the program again would have added a second one.
    EXPECT_EQ(FixtureApps::waitForLaunches(FixtureApps::defaultRecordFolder(running)).size(), 1) << "no second start";
}
