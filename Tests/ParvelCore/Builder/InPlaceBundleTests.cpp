/*
 * Checks the shortcut that is a full copy of an application, with the clone's identity, icon and
 * launcher put into it. One test covers the choice of this form over the other; the rest build a
 * fixture application in a temporary home, run the builder and inspect the resulting bundle. The
 * path runs from a source application through a clone record and its launch config to the files
 * under Contents. Later tests cover rebuilds, unusable executables and links that lead out of the
 * application.
 */
#include "BuilderTesting.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/ParvelError.h"
#include "Platform/Files/FileTree.h"
#include "Platform/Formats/Icns.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/TempHome.h"

#include <QDirIterator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace BuilderTesting {

namespace {

// The members are initialised from top to bottom and the later ones take their paths from the
// home, so the home has to stay first.
struct InPlace : ::testing::Test {
    TempHome home;
    QString launcher = writeScript(home.filePath(u"tools/parvel-launcher"_s), u"echo launcher\n"_s);
    // The lambda runs at once, so the icon file exists before a test body starts. Its picture data
    // is not a real image; the tests only compare the bytes of the file.
    QString icns = [this] {
        const QString path = home.filePath(u"icon.icns"_s);
        Platform::writeFileAtomically(path, Platform::Icns::encode({{"ic08", "png bytes"}}));
        return path;
    }();
    QString shortcut = home.filePath(u"Parvel Apps/Chat Work.app"_s);

    // Gives a record whose source name is always "Chat", whatever the bundle at the given path is
    // called. The error checks below depend on that fixed name.
    CloneInstance cloneOf(const QString &app) const
    {
        CloneInstance clone;
        clone.name = u"Chat Work"_s;
        clone.sourceAppPath = app;
        clone.sourceAppName = u"Chat"_s;
        clone.strategy = IsolationStrategy::electronProfile;
        clone.detectedEngine = DetectedAppEngine::electron;
        clone.shortcutBundlePath = shortcut;
        clone.shortcutBundleIdentifier = u"com.tavenmoor.parvel.instance.chat-work.1234abcd"_s;
        return clone;
    }
    void build(const CloneInstance &clone) const
    {
        // Only the parent folder is made here; the bundle itself is left to the builder.
        QDir().mkpath(QFileInfo(shortcut).absolutePath());
        // The icon is passed as a function that returns a path, so the builder decides when to ask
        // for it.
        CloneBundleBuilder::assembleUnifiedInPlaceBundle(clone, clone.makeLaunchConfig(u"/tmp/rt"_s), shortcut, [this] { return icns; },
                                                         launcher);
    }
    QVariantMap info() const
    {
        // An unreadable Info.plist becomes an empty map, so a failed build shows up as missing
        // values in the checks.
        return Platform::PropertyList::readDictionary(shortcut + u"/Contents/Info.plist"_s).value_or(QVariantMap());
    }
};

} // namespace

TEST(InPlaceChoice, WhichCloneGetsACopyOfItsApplication)
{
    const TempHome home;
    const QString app = FixtureApps::make(home.path(), FixtureApps::plain(u"Tool"_s));
    // Each call starts from a fresh record that qualifies for a copy and applies one change, so a
    // false result can be put down to that change. The application really exists, because a
    // missing one is refused too.
    const auto with = [&](auto change) {
        CloneInstance clone;
        clone.kind = CloneKind::appInstance;
        clone.sourceAppPath = app;
        clone.strategy = IsolationStrategy::chromiumProfile;
        clone.detectedEngine = DetectedAppEngine::chromium;
        change(clone);
        return CloneBundleBuilder::shouldUseUnifiedInPlaceBundle(clone);
    };
    EXPECT_TRUE(with([](CloneInstance &) {}));
    EXPECT_FALSE(with([](CloneInstance &c) { c.kind = CloneKind::webApp; }));
    EXPECT_FALSE(with([](CloneInstance &c) { c.strategy = IsolationStrategy::systemLaunch; }));
    // Restarting on exit, erasing on exit and dock effects each rule out the copy on their own.
    EXPECT_FALSE(with([](CloneInstance &c) { c.autoRestartOnExit = true; }));
    EXPECT_FALSE(with([](CloneInstance &c) { c.eraseDataOnExit = true; }));
    EXPECT_FALSE(with([](CloneInstance &c) { c.dockEffects.isEnabled = true; }));
    // A copy of the application runs without the launcher beside it, whatever the strategy.
    EXPECT_TRUE(with([](CloneInstance &c) { c.strategy = IsolationStrategy::apfsBundleClone; }));
    // The same three settings are tried again with the bundle clone strategy, which must not
    // override them.
    EXPECT_FALSE(with([](CloneInstance &c) {
        c.strategy = IsolationStrategy::apfsBundleClone;
        c.autoRestartOnExit = true;
    }));
    EXPECT_FALSE(with([](CloneInstance &c) {
        c.strategy = IsolationStrategy::apfsBundleClone;
        c.eraseDataOnExit = true;
    }));
    EXPECT_FALSE(with([](CloneInstance &c) {
        c.strategy = IsolationStrategy::apfsBundleClone;
        c.dockEffects.isEnabled = true;
    }));
    // An undecided strategy, a dropped dock proxy and forwarding together still leave the copy
    // allowed.
    EXPECT_TRUE(with([](CloneInstance &c) {
        c.strategy = IsolationStrategy::autoDetect;
        c.keepDockProxy = false;
        c.enableOpenWithAndURLForwarding = true;
    }));
    // The source has to be there: a path to nothing and an empty path both give no copy.
    EXPECT_FALSE(with([&](CloneInstance &c) { c.sourceAppPath = home.filePath(u"Gone.app"_s); }));
    EXPECT_FALSE(with([](CloneInstance &c) { c.sourceAppPath.clear(); }));
    EXPECT_FALSE(with([](CloneInstance &c) { c.detectedEngine = DetectedAppEngine::sandboxedNative; }));
    EXPECT_FALSE(with([](CloneInstance &c) { c.sourceAppPath = u"/System/Applications/Calculator.app"_s; }));
}

TEST_F(InPlace, ACopyOfTheApplicationWithTheClonesIdentity)
{
    FixtureApps::Recipe recipe = FixtureApps::electron(u"Chat"_s);
    // The keys are picked for their different fates. The icon name and the URL types must go, the
    // display name must change, and the document types and the minimum system version must stay.
    recipe.extraInfo = {{u"CFBundleIconName"_s, u"AppIcon"_s},
                        {u"CFBundleDisplayName"_s, u"Chat"_s},
                        {u"CFBundleURLTypes"_s, QVariantList{QVariantMap{{u"CFBundleURLName"_s, u"chat"_s}}}},
                        {u"CFBundleDocumentTypes"_s, QVariantList{QVariantMap{{u"CFBundleTypeName"_s, u"Log"_s}}}},
                        {u"LSMinimumSystemVersion"_s, u"12.0"_s}};
    const QString app = FixtureApps::make(home.filePath(u"Apps"_s), recipe);
    CloneInstance clone = cloneOf(app);
    // One override for each case: a padded key that works once trimmed, a blank key that is
    // skipped, and a key that must not bring back the URL types while forwarding is off.
    clone.infoPlistOverrides = {{QUuid::createUuid(), u"  CFBundleName  "_s, u"Renamed"_s},
                                {QUuid::createUuid(), u"   "_s, u"skipped"_s},
                                {QUuid::createUuid(), u"CFBundleURLTypes"_s, u"sneaked back"_s}};
    build(clone);

    // Every file of the source, links made again as links.
    QDirIterator source(app, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
    while (source.hasNext()) {
        const QString path = source.next();
        // Cutting off the source's root leaves a part that begins with a slash. A file at
        // Chat.app/Contents/MacOS/Chat is thus looked for at Contents/MacOS/Chat below the
        // shortcut.
        const QString copy = shortcut + path.mid(app.size());
        const QFileInfo original(path);
        SCOPED_TRACE(copy.toStdString());
        if (original.isSymLink()) {
            EXPECT_TRUE(QFileInfo(copy).isSymLink());
            // Qt reports link targets as absolute paths, so each one is compared without its own
            // bundle's root. A link in the copy that still pointed into the source would fail
            // here.
            EXPECT_EQ(QFileInfo(copy).symLinkTarget().mid(shortcut.size()), original.symLinkTarget().mid(app.size()));
        } else if (original.isFile() && original.fileName() != u"Info.plist"_s) {
            EXPECT_EQ(FileTesting::readFile(copy), FileTesting::readFile(path));
        }
    }
    const QString macOS = shortcut + u"/Contents/MacOS/"_s;
    EXPECT_EQ(FileTesting::readFile(macOS + u"Chat"_s), FileTesting::readFile(app + u"/Contents/MacOS/Chat"_s));
    // The launcher stands beside the application's own executable, which keeps its name and bytes.
    // CFBundleExecutable names the launcher, so that is what starts first.
    EXPECT_EQ(FileTesting::readFile(macOS + u"ParvelLauncher"_s), FileTesting::readFile(launcher));
    EXPECT_EQ(modeOf(macOS + u"ParvelLauncher"_s), 0755u);
    EXPECT_EQ(FileTesting::readFile(shortcut + u"/Contents/Resources/ParvelIcon.icns"_s), FileTesting::readFile(icns));

    const QVariantMap edited = info();
    EXPECT_EQ(edited.value(u"CFBundleIdentifier"_s), QVariant(clone.shortcutBundleIdentifier));
    EXPECT_EQ(edited.value(u"CFBundleDisplayName"_s), QVariant(u"Chat Work"_s));
    EXPECT_EQ(edited.value(u"CFBundleExecutable"_s), QVariant(u"ParvelLauncher"_s));
    EXPECT_EQ(edited.value(u"CFBundleIconFile"_s), QVariant(u"ParvelIcon"_s));
    // This key names an icon in the application's asset catalogue, which would compete with the
    // clone's own icon file.
    EXPECT_FALSE(edited.contains(u"CFBundleIconName"_s));
    EXPECT_EQ(edited.value(u"ParvelManaged"_s), QVariant(true));
    EXPECT_EQ(edited.value(u"ParvelInstanceID"_s), QVariant(Json::formatUuid(clone.id)));
    EXPECT_EQ(edited.value(u"CFBundleName"_s), QVariant(u"Renamed"_s));
    EXPECT_FALSE(edited.contains(u"CFBundleURLTypes"_s));
    EXPECT_TRUE(edited.contains(u"CFBundleDocumentTypes"_s));
    EXPECT_EQ(edited.value(u"LSMinimumSystemVersion"_s), QVariant(u"12.0"_s));
    EXPECT_FALSE(edited.contains(u"   "_s));
    // The file must be the XML form of a property list, not the binary one.
    EXPECT_TRUE(FileTesting::readFile(shortcut + u"/Contents/Info.plist"_s).startsWith("<?xml"));

    CloneLaunchConfig expected = clone.makeLaunchConfig(u"/tmp/rt"_s);
    // The executable's name is the one field that differs from the clone's plain launch config.
    // The launcher in the copy needs it to know which program to start.
    expected.inPlaceExecutableName = u"Chat"_s;
    EXPECT_EQ(decode<CloneLaunchConfig>(FileTesting::readFile(shortcut + u"/Contents/Resources/clone-config.json"_s)), expected);

    // With forwarding on, the source's URL types stay (and so may an override of them).
    clone.enableOpenWithAndURLForwarding = true;
    // Builds over the bundle from the first pass, this time with forwarding on.
    build(clone);
    // The override is plain text while the source holds a list, so the text shows that the
    // override came after the source's value.
    EXPECT_EQ(info().value(u"CFBundleURLTypes"_s), QVariant(u"sneaked back"_s));
}

TEST_F(InPlace, AnApplicationWhoseExecutableIsCalledLikeTheLauncher)
{
    FixtureApps::Recipe recipe = FixtureApps::plain(u"Odd"_s);
    // The application already uses the name the launcher would take. Copying the launcher under
    // that name would overwrite the program it has to start.
    recipe.executableName = u"ParvelLauncher"_s;
    const QString app = FixtureApps::make(home.filePath(u"Apps"_s), recipe);
    build(cloneOf(app));
    const QString macOS = shortcut + u"/Contents/MacOS/"_s;
    EXPECT_EQ(FileTesting::readFile(macOS + u"ParvelLauncher"_s), FileTesting::readFile(app + u"/Contents/MacOS/ParvelLauncher"_s));
    // The launcher gives way and takes a second name, while the config still points to the
    // application's own file.
    EXPECT_EQ(FileTesting::readFile(macOS + u"ParvelBootstrap"_s), FileTesting::readFile(launcher));
    EXPECT_EQ(info().value(u"CFBundleExecutable"_s), QVariant(u"ParvelBootstrap"_s));
    EXPECT_EQ(decode<CloneLaunchConfig>(FileTesting::readFile(shortcut + u"/Contents/Resources/clone-config.json"_s))
                  .inPlaceExecutableName,
              u"ParvelLauncher"_s);
}

TEST_F(InPlace, NoUsableExecutableNameFailsAfterTheCopy)
{
    // Five ways to have no usable name: empty, a number, a path that climbs out of the folder, no
    // Info.plist and a broken one.
    const struct {
        const char *name;
        std::function<void(FixtureApps::Recipe &)> change;
    } cases[] = {
        {"empty", [](FixtureApps::Recipe &r) { r.extraInfo = {{u"CFBundleExecutable"_s, QString()}}; }},
        {"not text", [](FixtureApps::Recipe &r) { r.extraInfo = {{u"CFBundleExecutable"_s, qint64(3)}}; }},
        {"a path", [](FixtureApps::Recipe &r) { r.extraInfo = {{u"CFBundleExecutable"_s, u"../../bin/sh"_s}}; }},
        {"no Info.plist", [](FixtureApps::Recipe &r) { r.infoPlist = FixtureApps::InfoPlist::missing; }},
        {"broken Info.plist", [](FixtureApps::Recipe &r) { r.infoPlist = FixtureApps::InfoPlist::broken; }},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The running number gives each case its own application, from "Broken 1" to "Broken 5",
        // so no case reuses another's files.
        FixtureApps::Recipe recipe = FixtureApps::plain(u"Broken %1"_s.arg(++n));
        c.change(recipe);
        const QString app = FixtureApps::make(home.filePath(u"Apps"_s), recipe);
        try {
            build(cloneOf(app));
            ADD_FAILURE() << "built";
        } catch (const ParvelError &error) {
            // The error names the application as the clone record does, "Chat", and not by the
            // fixture's name.
            EXPECT_EQ(error, ParvelError::targetExecutableNotFound(u"Chat"_s));
        }
        // The name is checked after the copy and before the config is written, so the folder is
        // there and the config is not.
        EXPECT_TRUE(QFileInfo(shortcut + u"/Contents"_s).isDir());
        EXPECT_FALSE(QFileInfo::exists(shortcut + u"/Contents/Resources/clone-config.json"_s));
    }
}

TEST_F(InPlace, ARebuildStartsFromAFreshCopy)
{
    const QString app = FixtureApps::make(home.filePath(u"Apps"_s), FixtureApps::plain(u"Chat"_s));
    build(cloneOf(app));
    // One file is added only to the copy and one only to the source. After the rebuild the first
    // must be gone and the second present, so nothing an application writes into its copy
    // survives.
    Platform::writeFileAtomically(shortcut + u"/Contents/Resources/written-by-the-app.db"_s, "state");
    Platform::writeFileAtomically(app + u"/Contents/Resources/new-in-version-2.txt"_s, "v2");
    build(cloneOf(app));
    EXPECT_FALSE(QFileInfo::exists(shortcut + u"/Contents/Resources/written-by-the-app.db"_s));
    EXPECT_TRUE(QFileInfo::exists(shortcut + u"/Contents/Resources/new-in-version-2.txt"_s));
}

TEST_F(InPlace, AMissingSourceIsAClearError)
{
    CloneInstance clone = cloneOf(home.filePath(u"Apps/Nowhere.app"_s));
    try {
        build(clone);
        ADD_FAILURE() << "built";
    } catch (const ParvelError &error) {
        EXPECT_EQ(error.kind(), ParvelError::Kind::bundleCreationFailed);
        // The message has to name the missing bundle, so the user can tell which application is
        // gone.
        EXPECT_TRUE(error.payload().contains(u"Nowhere.app"_s)) << error.payload().toStdString();
    }
}

TEST_F(InPlace, LinksInTheApplicationNeverLeadTheBuilderOutsideTheCopy)
{
    // The user's own files, which links inside the application point at.
    const QString outside = home.filePath(u"Documents"_s);
    FileTesting::writeFile(outside + u"/Shared/notes.txt"_s, "mine");
    // This is a complete property list with values of its own, so a builder that wrote through the
    // link would change it visibly.
    FileTesting::writeFile(outside + u"/Info.plist"_s,
                           Platform::PropertyList::serialize(QVariantMap{{u"CFBundleExecutable"_s, u"Linked"_s},
                                                                         {u"CFBundleIdentifier"_s, u"org.example.linked"_s}}));
    // The bytes of both files are added to the listing as Base64 text, so a file overwritten in
    // place changes the result as surely as an added or removed one.
    const auto snapshot = [&] {
        QStringList entries = FileTesting::tree(outside);
        for (const QString &file : {u"Shared/notes.txt"_s, u"Info.plist"_s})
            entries.append(QString::fromLatin1(FileTesting::readFile(outside + u'/' + file).toBase64()));
        return entries;
    };
    const QStringList before = snapshot();

    const struct {
        const char *name;
        QString linkedPath, target;
    } cases[] = {
        {"Resources", u"Contents/Resources"_s, outside + u"/Shared"_s},
        {"Info.plist", u"Contents/Info.plist"_s, outside + u"/Info.plist"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FixtureApps::Recipe recipe = FixtureApps::plain(u"Linked"_s);
        // The case's name is part of the folder, which keeps the two source applications apart.
        const QString app = FixtureApps::make(home.filePath(u"Apps "_s + QLatin1String(c.name)), recipe);
        // The real entry must go first, since a link cannot be made where something already
        // stands.
        Platform::FileTree::remove(app + u'/' + c.linkedPath);
        FileTesting::makeLink(c.target, app + u'/' + c.linkedPath);

        build(cloneOf(app));
        EXPECT_EQ(snapshot(), before);
        const QString contents = shortcut + u"/Contents"_s;
        for (const QString &path : {contents + u"/Resources"_s, contents + u"/Info.plist"_s})
            EXPECT_TRUE(FileTesting::linkText(path).isEmpty()) << path.toStdString();
        EXPECT_EQ(FileTesting::readFile(contents + u"/Resources/ParvelIcon.icns"_s), FileTesting::readFile(icns));
        // The name holds in both cases: the fixture is called Linked, and the outside property
        // list names the same executable.
        EXPECT_EQ(decode<CloneLaunchConfig>(FileTesting::readFile(contents + u"/Resources/clone-config.json"_s)).inPlaceExecutableName,
                  u"Linked"_s);
        // The clone's identifier must be in the copy's own file, in place of the one read through
        // the link.
        EXPECT_EQ(info().value(u"CFBundleIdentifier"_s), QVariant(u"com.tavenmoor.parvel.instance.chat-work.1234abcd"_s));
        // What the link points at outside the bundle never comes along.
        EXPECT_FALSE(QFileInfo::exists(contents + u"/Resources/notes.txt"_s));
    }
}

TEST_F(InPlace, AFolderLinkInsideTheBundleIsCopiedAndAnExecutableOutsideIsRefused)
{
    // Resources as a relative link to a folder inside the bundle: its files come along.
    FixtureApps::Recipe recipe = FixtureApps::plain(u"Linked"_s);
    const QString app = FixtureApps::make(home.filePath(u"Apps"_s), recipe);
    FileTesting::writeFile(app + u"/Contents/Shared/strings.txt"_s, "inside");
    Platform::FileTree::remove(app + u"/Contents/Resources"_s);
    // The link text is relative to Contents, so it leads to Contents/Shared and stays inside the
    // bundle.
    FileTesting::makeLink(u"Shared"_s, app + u"/Contents/Resources"_s);
    build(cloneOf(app));
    // The copy has a real folder here, so the icon and the config are not written through a link.
    EXPECT_TRUE(FileTesting::linkText(shortcut + u"/Contents/Resources"_s).isEmpty());
    EXPECT_EQ(FileTesting::readFile(shortcut + u"/Contents/Resources/strings.txt"_s), "inside");

    // The executable, or the whole Contents/MacOS, a link to a program elsewhere: refused.
    const QString elsewhere = home.filePath(u"elsewhere/MacOS"_s);
    FileTesting::writeFile(elsewhere + u"/Linked"_s, "#!/bin/sh\necho elsewhere\n");
    // The program outside is made executable, so the refusal cannot be put down to missing
    // permission.
    QFile::setPermissions(elsewhere + u"/Linked"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QString &linked : {u"Contents/MacOS"_s, u"Contents/MacOS/Linked"_s}) {
        SCOPED_TRACE(linked.toStdString());
        // The length of the linked path serves as a distinct name: 14 characters for the folder
        // and 21 for the file give "Other 14" and "Other 21".
        const QString other = FixtureApps::make(home.filePath(u"Other "_s + QString::number(linked.size())), recipe);
        Platform::FileTree::remove(other + u'/' + linked);
        // The first case links the whole folder, the second only the executable inside a real
        // folder.
        FileTesting::makeLink(linked.endsWith(u"MacOS"_s) ? elsewhere : elsewhere + u"/Linked"_s, other + u'/' + linked);
        try {
            build(cloneOf(other));
            ADD_FAILURE() << "built";
        } catch (const ParvelError &error) {
            EXPECT_EQ(error, ParvelError::notAnApplicationBundle(other));
        }
        // The same application goes through the full creation call as well, which must refuse it
        // with the same error.
        CloneCreateSpec throughLink;
        throughLink.kind = CloneKind::appInstance;
        throughLink.name = u"Linked Work"_s;
        throughLink.sourceAppPath = other;
        throughLink.outputDirectory = home.filePath(u"Out"_s);
        try {
            CloneBundleBuilder::createClone(throughLink, home.filePath(u"Profiles"_s), home.filePath(u"run"_s),
                                            home.filePath(u"thumbs"_s), launcher);
            ADD_FAILURE() << "created";
        } catch (const ParvelError &error) {
            EXPECT_EQ(error, ParvelError::notAnApplicationBundle(other));
        }
        // A refused creation leaves nothing behind in the output folder.
        EXPECT_TRUE(FileTesting::tree(home.filePath(u"Out"_s)).isEmpty());
    }
}

} // namespace BuilderTesting
