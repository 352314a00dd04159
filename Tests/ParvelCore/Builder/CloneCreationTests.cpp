/*
 * Creates real clones of small fixture applications and of web addresses inside a temporary home,
 * then compares the returned CloneInstance with what is on disk. The tests share one fixture: its
 * spec builders fill a request, and create() hands that to CloneBundleBuilder::createClone
 * together with the fixture's folders. The successful cases follow names, identifiers, bundle,
 * profile, preview, desktop entry and progress messages. The failing cases expect a particular
 * error and then look for leftovers, which works because the output folders do not exist until a
 * creation makes them.
 */
#include "BuilderTesting.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileTree.h"
#include "Support/ByteProgressTesting.h"
#include "Support/DesktopFiles.h"
#include "Support/FixtureApps.h"
#include "Support/TempHome.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace BuilderTesting {

namespace {

// GoogleTest builds a new Creation for each test, so no test sees another's clones. Members
// initialise in the order they are declared: home has to stay first, because the members after it
// call home.filePath in their initialisers.
struct Creation : ::testing::Test {
    TempHome home;
    QString launcher = writeScript(home.filePath(u"tools/parvel-launcher"_s), u"exit 0\n"_s);
    QString profiles = home.filePath(u"ParvelData"_s);
    QString runtime = home.filePath(u"runtime"_s);
    QString thumbnails = home.filePath(u"Thumbnails"_s);
    QString output = home.filePath(u"Parvel Apps"_s);
    QString app = FixtureApps::make(home.filePath(u"Apps"_s), FixtureApps::plain(u"Notes"_s));

    // Only kind, name, source and output folder are set. Everything else keeps the defaults of
    // CloneCreateSpec, so a test changes just the fields it is about.
    CloneCreateSpec appSpec(const QString &name) const
    {
        CloneCreateSpec request;
        request.kind = CloneKind::appInstance;
        request.name = name;
        request.sourceAppPath = app;
        request.outputDirectory = output;
        return request;
    }
    CloneCreateSpec webSpec(const QString &name, const QString &address) const
    {
        CloneCreateSpec request = appSpec(name);
        request.kind = CloneKind::webApp;
        // appSpec has already filled in the fixture's application; clearing it leaves the address
        // as the only source of the clone.
        request.sourceAppPath = QString();
        request.webURL = address;
        return request;
    }
    // onStep takes a single callable for the steps, a pair of callables for steps and copied
    // bytes, or nothing at all for tests that do not look at progress.
    CloneInstance create(const CloneCreateSpec &request, const CloneBundleBuilder::Progress &onStep = {}) const
    {
        return CloneBundleBuilder::createClone(request, profiles, runtime, thumbnails, launcher, onStep);
    }
    // Nothing of a creation is on disk.
    void expectNothingMade() const
    {
        // The folders themselves must be absent, not just empty. A test that puts a file in the
        // place of thumbnails or output therefore cannot use this check and compares the folder
        // trees instead.
        for (const QString &folder : {profiles, thumbnails, output, home.dataHome() + u"/applications"_s})
            EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
    }
};

// The first eight hex digits of the identifier in lower case: 3F2504E0-4F89-11D3-9A0C-0305E82C3301
// gives "3f2504e0". The builder ends bundle identifiers and profile folder names with the same
// eight, so tests can work out both from the clone.
QString shortID(const CloneInstance &clone) { return clone.id.toString(QUuid::WithoutBraces).toLower().left(8); }

} // namespace

TEST_F(Creation, AnApplicationCloneFromEndToEnd)
{
    // The spaces around the name must be gone from everything derived from it, while the one
    // inside stays: name "Work Mail", bundle "Work Mail.app", slug "work-mail".
    CloneCreateSpec request = appSpec(u"  Work Mail  "_s);
    request.notes = u"for work"_s;
    request.customArguments = {u"--flag"_s};
    QList<std::tuple<int, int, QString>> steps;
    const CloneInstance clone =
        create(request, [&](int step, int count, const QString &message) { steps.append({step, count, message}); });

    EXPECT_EQ(clone.name, u"Work Mail"_s);
    EXPECT_EQ(clone.kind, CloneKind::appInstance);
    EXPECT_EQ(clone.sourceAppPath, app);
    EXPECT_EQ(clone.sourceAppName, u"Notes"_s);
    EXPECT_EQ(clone.sourceBundleIdentifier, FixtureApps::plain(u"Notes"_s).bundleIdentifier);
    // The request says nothing about the engine; the builder finds it by inspecting the
    // application, and the strategy below is the one expected for that engine.
    EXPECT_EQ(clone.detectedEngine, DetectedAppEngine::nativeMacOS);
    EXPECT_EQ(clone.strategy, IsolationStrategy::homeOverride);
    EXPECT_FALSE(clone.webURL);
    EXPECT_EQ(clone.shortcutBundlePath, output + u"/Work Mail.app"_s);
    EXPECT_EQ(clone.shortcutBundleIdentifier, u"com.tavenmoor.parvel.instance.work-mail."_s + shortID(clone));
    EXPECT_EQ(clone.profileDirectoryPath, profiles + u"/Work Mail-"_s + shortID(clone));
    EXPECT_EQ(clone.previewIconPath,
              thumbnails + u'/' + clone.id.toString(QUuid::WithoutBraces).toLower() + u".png"_s);
    EXPECT_EQ(clone.notes, u"for work"_s);
    EXPECT_EQ(clone.customArguments, QStringList{u"--flag"_s});
    // One check for four fields: two flags that must be off and two optionals that must be empty.
    EXPECT_FALSE(clone.isFavorite || clone.launchAtStartup || clone.globalHotkey || clone.lastLaunchedAt);
    EXPECT_EQ(clone.launchCount, 0);
    EXPECT_LE(clone.createdAt.secsTo(QDateTime::currentDateTimeUtc()), 60);

    // Profile with its marker, preview, an in-place bundle, its desktop entry; no icon left in the temporary folder.
    EXPECT_TRUE(QFileInfo::exists(clone.profileDirectoryPath + u'/' +
                                  QLatin1String(CloneProcessCoordinator::profileMarkerFilename)));
    // An image that cannot be loaded has size 0 × 0, so this also fails when the preview is
    // missing or unreadable.
    EXPECT_EQ(QImage(clone.previewIconPath).size(), QSize(256, 256));
    const QString contents = clone.shortcutBundlePath + u"/Contents"_s;
    // In an in-place bundle the application's own executable stays under its name beside
    // ParvelLauncher.
    EXPECT_TRUE(QFileInfo(contents + u"/MacOS/Notes"_s).isFile());
    EXPECT_EQ(modeOf(contents + u"/MacOS/ParvelLauncher"_s), 0755u);
    QFile config(contents + u"/Resources/clone-config.json"_s);
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    CloneLaunchConfig expected = clone.makeLaunchConfig(runtime);
    // The test adds the executable's name to the config made from the clone, because the written
    // file must tell the launcher which program in the copied bundle to start.
    expected.inPlaceExecutableName = u"Notes"_s;
    EXPECT_EQ(decode<CloneLaunchConfig>(config.readAll()), expected);
    // The entry's path follows from the bundle's path alone, so it can still be worked out after
    // the bundle has been deleted.
    const QString entry = Platform::ApplicationRegistry::entryPath(clone.shortcutBundlePath);
    EXPECT_EQ(DesktopFiles::read(entry).value(u"Name"_s), u"Work Mail"_s);
    EXPECT_EQ(DesktopFiles::validationErrors(entry).toStdString(), "");
    EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + u"/parvel-"_s + Json::formatUuid(clone.id) + u".icns"_s));
    // Removing the clone's bundle unregisters it first: the entry and its icon go.
    const QString entryIcon = DesktopFiles::read(entry).value(u"Icon"_s);
    // The icon's path is known only from the entry, so it is read before unregistering. Checking
    // that the file exists now gives meaning to its absence further down.
    EXPECT_TRUE(QFileInfo(entryIcon).isFile());
    CloneBundleBuilder::unregisterDesktopEntry(clone.shortcutBundlePath);
    QDir(clone.shortcutBundlePath).removeRecursively();
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(QFileInfo::exists(entryIcon));

    // Steps count from 1 and the total stays 4 throughout. Comparing whole lists also catches a
    // step told twice, left out or out of order.
    const QList<std::tuple<int, int, QString>> expectedSteps{
        {1, 4, u"Preparing isolated profile container…"_s},
        {2, 4, u"Composing custom Dock icon & badge…"_s},
        {3, 4, u"Assembling standalone .app bundle…"_s},
        {4, 4, u"Adding shortcut to the desktop's application menu…"_s},
    };
    EXPECT_EQ(steps, expectedSteps);
}

// The in-place copy of the application tells the bytes it copied of the application's own,
// at the step that assembles the bundle; a web app copies nothing and tells nothing.
TEST_F(Creation, TheApplicationsCopyTellsItsBytes)
{
    // The step callback keeps the current step number, and the byte callback copies it whenever
    // bytes are told. After the creation stepWhileCopying holds the step of the last byte report,
    // which must be 3, the assembling of the bundle.
    ToldBytes told;
    int stepWhileCopying = 0;
    int step = 0;
    const CloneBundleBuilder::Progress progress{[&](int number, int, const QString &) { step = number; },
                                                [&, callback = told.callback()](quint64 done, quint64 total) {
                                                    stepWhileCopying = step;
                                                    callback(done, total);
                                                }};
    create(appSpec(u"Copied"_s), progress);
    // The expected total is measured on the source application, so files the builder adds to the
    // copy, such as the launcher and its config, must not be counted.
    told.expectRisingTo(Platform::FileTree::measure(app).bytes);
    EXPECT_EQ(stepWhileCopying, 3);

    ToldBytes none;
    // The step callback is left empty here, so the builder must also cope with a progress that has
    // only a byte callback.
    create(webSpec(u"Site"_s, u"https://example.org"_s), CloneBundleBuilder::Progress{{}, none.callback()});
    EXPECT_TRUE(none.empty());
}

TEST_F(Creation, NamesDerivedFromTheRequest)
{
    // With "Mail.app" and "Mail (2).app" taken, the next free name for "Mail" is "Mail (3).app".
    QDir().mkpath(output + u"/Mail.app"_s);
    QDir().mkpath(output + u"/Mail (2).app"_s);
    // Each row gives the requested name, the name kept in the record, the bundle's file name and
    // the slug in its identifier. The record keeps slashes, colons and line breaks; in the file
    // name each becomes a hyphen. Lengths are cut separately: of 100 letters the name keeps 100,
    // the bundle 80 and the slug 40. A blank name becomes "Cloned App", with the slug "clone".
    const struct {
        QString requested;
        QString name;
        QString bundle;
        QString slug;
    } cases[] = {
        {u" \t "_s, u"Cloned App"_s, u"Cloned App.app"_s, u"clone"_s},
        {u"A/B:C"_s, u"A/B:C"_s, u"A-B-C.app"_s, u"a-b-c"_s},
        {QString(100, u'x'), QString(100, u'x'), QString(80, u'x') + u".app"_s, QString(40, u'x')},
        {u"Mail"_s, u"Mail"_s, u"Mail (3).app"_s, u"mail"_s},
        {u"Work\nMail"_s, u"Work\nMail"_s, u"Work-Mail.app"_s, u"work-mail"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.requested.toStdString());
        CloneCreateSpec request = appSpec(c.requested);
        request.autoRestartOnExit = true; // launcher-only: quicker
        const CloneInstance clone = create(request);
        EXPECT_EQ(clone.name, c.name);
        EXPECT_EQ(QFileInfo(clone.shortcutBundlePath).fileName(), c.bundle);
        EXPECT_EQ(clone.shortcutBundleIdentifier, u"com.tavenmoor.parvel.instance."_s + c.slug + u'.' + shortID(clone));
        // The profile folder takes the bundle's base name without its counter: "Mail (3).app"
        // gives "Mail-" and the short identifier. The identifier already makes the folder unique,
        // so no number is needed.
        EXPECT_EQ(QFileInfo(clone.profileDirectoryPath).fileName(),
                  QFileInfo(clone.shortcutBundlePath).completeBaseName().section(u" ("_s, 0, 0) + u'-' + shortID(clone));
        // Whatever the name holds, the desktop entry keeps one line per key and validates.
        const QString entry = Platform::ApplicationRegistry::entryPath(clone.shortcutBundlePath);
        const auto values = DesktopFiles::read(entry);
        EXPECT_FALSE(values.contains(u"!malformed"_s));
        EXPECT_EQ(values.value(u"Name"_s), c.name.trimmed().isEmpty() ? u"Cloned App"_s : c.name);
        EXPECT_EQ(DesktopFiles::validationErrors(entry).toStdString(), "");
    }
}

TEST_F(Creation, AWebApp)
{
    CloneCreateSpec request = webSpec(u"Docs"_s, u"  docs.example.org/start  "_s);
    // A web clone does not keep the requested strategy: chromiumProfile goes in and homeOverride
    // is expected back.
    request.strategy = IsolationStrategy::chromiumProfile;
    request.keepDockProxy = false;
    const CloneInstance clone = create(request);
    EXPECT_EQ(clone.webURL, u"https://docs.example.org/start"_s);
    EXPECT_EQ(clone.strategy, IsolationStrategy::homeOverride);
    EXPECT_EQ(clone.detectedEngine, DetectedAppEngine::nativeMacOS);
    EXPECT_EQ(clone.sourceBundleIdentifier, QString());
    EXPECT_EQ(clone.sourceAppName, u"docs.example.org"_s);
    EXPECT_EQ(clone.sourceAppPath, QString());
    const auto info = Platform::PropertyList::readDictionary(clone.shortcutBundlePath + u"/Contents/Info.plist"_s);
    ASSERT_TRUE(info);
    // With no application to copy, the launcher itself is the bundle's main executable.
    EXPECT_EQ(info->value(u"CFBundleExecutable"_s), QVariant(u"ParvelLauncher"_s));
    // The key has to be present: a missing one would give an invalid QVariant, which does not
    // equal false. The value stays false although the request turned keepDockProxy off.
    EXPECT_EQ(info->value(u"LSUIElement"_s), QVariant(false));
}

TEST_F(Creation, RefusedRequestsLeaveNothingBehind)
{
    // Three ways to be no web address: a scheme other than http or https, only spaces, and a
    // scheme without a host.
    for (const QString &address : {u"ftp://example.com"_s, u"   "_s, u"https://"_s}) {
        try {
            create(webSpec(u"Web"_s, address));
            ADD_FAILURE() << "created";
        } catch (const ParvelError &error) {
            // The error carries the address exactly as it was typed, spaces included, not a
            // trimmed form.
            EXPECT_EQ(error, ParvelError::invalidWebURL(address));
        }
    }
    CloneCreateSpec noAddress = webSpec(u"Web"_s, QString());
    // webSpec always stores a string, so the optional is emptied by hand to cover a request with
    // no address at all.
    noAddress.webURL = std::nullopt;
    EXPECT_THROW(create(noAddress), ParvelError);

    for (const QString &source : {home.filePath(u"Apps/Missing.app"_s), QString()}) {
        CloneCreateSpec request = appSpec(u"Gone"_s);
        request.sourceAppPath = source;
        try {
            create(request);
            ADD_FAILURE() << "created";
        } catch (const ParvelError &error) {
            EXPECT_EQ(error, ParvelError::targetAppNotFound(source));
        }
    }
    // One check after all the refusals is enough, since a folder left by any of them would still
    // be there.
    expectNothingMade();
}

TEST_F(Creation, AUsersNonEmptyProfileFolderIsRefusedBeforeAnythingIsBuilt)
{
    const QString chosen = home.filePath(u"Documents/My Profile"_s);
    Platform::writeFileAtomically(chosen + u"/thesis.txt"_s, "precious");
    CloneCreateSpec request = appSpec(u"Work"_s);
    // The folder "elsewhere" does not exist, so the ".." has to be resolved in the text of the
    // path. The error must then name the folder in its plain form.
    request.customProfileDirectory = home.filePath(u"Documents/elsewhere/../My Profile"_s);
    try {
        create(request);
        ADD_FAILURE() << "created";
    } catch (const ParvelError &error) {
        EXPECT_EQ(error, ParvelError::profileFolderNotEmpty(chosen));
    }
    expectNothingMade();
    // Listing hidden entries too shows that no profile marker was put into the user's folder
    // before the refusal.
    EXPECT_EQ(QDir(chosen).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"thesis.txt"_s});

    // A hidden file counts too; an empty or new folder is taken, in standardized form.
    Platform::writeFileAtomically(home.filePath(u"Hidden/.keep"_s), "");
    request.customProfileDirectory = home.filePath(u"Hidden"_s);
    EXPECT_THROW(create(request), ParvelError);
    QDir().mkpath(home.filePath(u"Empty"_s));
    request.customProfileDirectory = home.filePath(u"Empty/./"_s);
    EXPECT_EQ(create(request).profileDirectoryPath, home.filePath(u"Empty"_s));
    request.customProfileDirectory = home.filePath(u"New/../Fresh"_s);
    EXPECT_EQ(create(request).profileDirectoryPath, home.filePath(u"Fresh"_s));
}

TEST_F(Creation, ADerivedProfileFolderInUseGetsTheClonesIdentifier)
{
    // The folder already holds another clone's marker. A folder the user chose would be refused in
    // this state; one flagged as derived gets "-" and the short identifier added instead.
    const QString derived = home.filePath(u"Shared/Notes — 2"_s);
    Platform::writeFileAtomically(derived + u"/.parvel-profile"_s, "ANOTHER-CLONE");
    CloneCreateSpec request = appSpec(u"Notes — 2"_s);
    request.customProfileDirectory = derived;
    request.customProfileDirectoryIsDerived = true;
    const CloneInstance first = create(request);
    EXPECT_EQ(first.profileDirectoryPath, derived + u'-' + shortID(first));
    // The same request again: the derived folder is still in use, and a new clone has a new
    // identifier, so the two profiles cannot meet.
    const CloneInstance second = create(request);
    EXPECT_EQ(second.profileDirectoryPath, derived + u'-' + shortID(second));
    EXPECT_NE(first.profileDirectoryPath, second.profileDirectoryPath);
    // A derived folder not yet used is taken as it is.
    request.customProfileDirectory = home.filePath(u"Shared/Notes — 3"_s);
    EXPECT_EQ(create(request).profileDirectoryPath, home.filePath(u"Shared/Notes — 3"_s));
}

TEST_F(Creation, OnlyApplicationsAreCloned)
{
    // Anything but a folder "X.app" whose Info.plist names an executable in Contents/MacOS is
    // refused before anything is made; the user's folders stay as they were.
    Platform::writeFileAtomically(home.filePath(u"Documents/thesis.txt"_s), "precious");
    const QString plainFolder = home.filePath(u"Just a folder"_s);
    Platform::writeFileAtomically(plainFolder + u"/readme.txt"_s, "x");
    FixtureApps::Recipe noPlist = FixtureApps::plain(u"NoPlist"_s);
    noPlist.infoPlist = FixtureApps::InfoPlist::missing;
    FixtureApps::Recipe noExecutable = FixtureApps::plain(u"NoExecutable"_s);
    noExecutable.withExecutable = false;
    FixtureApps::Recipe outside = FixtureApps::plain(u"Outside"_s);
    // Seen from Contents/MacOS, "../../x" leads to "x" in the bundle's root folder, outside the
    // place where an executable may be.
    outside.extraInfo.insert(u"CFBundleExecutable"_s, u"../../x"_s);
    const QString apps = home.filePath(u"Odd Apps"_s);
    const QStringList sources{home.path(), u"/"_s, plainFolder, FixtureApps::make(apps, noPlist),
                              FixtureApps::make(apps, noExecutable), FixtureApps::make(apps, outside)};
    // The snapshot has to come after the last fixture is made, or the fixtures themselves would
    // count as changes.
    const QStringList before = FileTesting::tree(home.path());
    for (const QString &source : sources) {
        // Each of the six sources is tried with two strategies, twelve requests in all, so
        // systemLaunch cannot skip the inspection that autoDetect needs.
        for (const IsolationStrategy strategy : {IsolationStrategy::autoDetect, IsolationStrategy::systemLaunch}) {
            CloneCreateSpec request = appSpec(u"Odd"_s);
            request.sourceAppPath = source;
            request.strategy = strategy;
            request.eraseDataOnExit = strategy == IsolationStrategy::systemLaunch;
            try {
                create(request);
                ADD_FAILURE() << "created from " << source.toStdString();
            } catch (const ParvelError &error) {
                EXPECT_EQ(error, ParvelError::notAnApplicationBundle(source));
                EXPECT_EQ(error.localizedDescription(VantoLanguage::en), u"Could not inspect application bundle at "_s + source);
            }
        }
    }
    expectNothingMade();
    EXPECT_EQ(FileTesting::tree(home.path()), before);
}

TEST_F(Creation, WithoutRegistrationTheLastStepOnlyFinishes)
{
    CloneCreateSpec request = appSpec(u"Quiet"_s);
    request.withDesktopEntry = false;
    QStringList messages;
    const CloneInstance clone = create(request, [&](int, int, const QString &message) { messages << message; });
    // value(3) is the fourth message and gives an empty string when fewer came, so a lost step
    // fails the comparison rather than reading past the end.
    EXPECT_EQ(messages.value(3), u"Finalizing shortcut bundle…"_s);
    EXPECT_FALSE(QFileInfo::exists(Platform::ApplicationRegistry::entryPath(clone.shortcutBundlePath)));
    // Without a callback the result is the same.
    EXPECT_TRUE(QFileInfo(create(request).shortcutBundlePath + u"/Contents/Info.plist"_s).isFile());
}

TEST_F(Creation, AnUnwritableShortcutFolderFailsClearly)
{
    // A regular file at this path keeps the folder from being created, whatever rights the user
    // running the tests has.
    Platform::writeFileAtomically(output, "a file where the folder should be");
    try {
        create(appSpec(u"Work"_s));
        ADD_FAILURE() << "created";
    } catch (const Platform::FileError &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(output)) << error.what();
    }
    // The profile folder it had prepared is taken back.
    EXPECT_TRUE(FileTesting::tree(profiles).isEmpty()) << FileTesting::tree(profiles).join(u' ').toStdString();
}

// The icon is drawn while the application is copied: when its preview cannot be written, the
// creation fails with that file's error once the copy is done, and takes back all it made, in
// place and as a shortcut alike.
TEST_F(Creation, AnIconThatCannotBeWrittenFailsTheCreationAndLeavesNothing)
{
    Platform::writeFileAtomically(thumbnails, "a file where the thumbnails folder should be");
    // The application is copied in place, while the web app becomes a bundle around the launcher,
    // so both ways of building have to clean up after themselves.
    for (const bool inPlace : {true, false}) {
        CloneCreateSpec request = inPlace ? appSpec(u"Work"_s) : webSpec(u"Mail"_s, u"https://mail.example.com"_s);
        try {
            create(request);
            ADD_FAILURE() << "created";
        } catch (const Platform::FileError &error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(thumbnails)) << error.what();
        }
        EXPECT_TRUE(FileTesting::tree(profiles).isEmpty()) << FileTesting::tree(profiles).join(u' ').toStdString();
        EXPECT_TRUE(FileTesting::tree(output).isEmpty()) << FileTesting::tree(output).join(u' ').toStdString();
    }
}

TEST_F(Creation, TheStillEffectDrawnIntoTheIcon)
{
    // The preview's centre pixel shows which settings were drawn. With separate closed settings
    // the closed 50 percent applies: half of 255 is about 128. Without them the running 100
    // percent applies and gives 255. The badge is off so that nothing else covers the centre.
    CloneCreateSpec request = appSpec(u"Faded"_s);
    request.iconStyle.badgeStyle = IconBadgeStyle::none;
    request.dockEffects.isEnabled = true;
    request.dockEffects.useSeparateClosedSettings = true;
    request.dockEffects.closedAC.opacityPercent = 50;
    request.dockEffects.runningAC.opacityPercent = 100;
    const auto alphaOf = [](const CloneInstance &clone) {
        return QImage(clone.previewIconPath).convertToFormat(QImage::Format_ARGB32).pixelColor(128, 128).alpha();
    };
    EXPECT_NEAR(alphaOf(create(request)), 128, 3);
    request.dockEffects.useSeparateClosedSettings = false;
    EXPECT_EQ(alphaOf(create(request)), 255);
    request.dockEffects.isEnabled = false;
    // The running opacity is lowered along with switching effects off: if the settings were still
    // read, the centre would drop to about 128 instead of staying at 255.
    request.dockEffects.runningAC.opacityPercent = 50;
    EXPECT_EQ(alphaOf(create(request)), 255);
}

} // namespace BuilderTesting
