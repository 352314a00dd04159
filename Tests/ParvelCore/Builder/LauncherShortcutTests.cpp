/*
 * Checks the small shortcut bundle that holds only a launcher, an icon, a config and an
 * Info.plist, together with the helpers that find the launcher, tidy web addresses and choose free
 * names. The bundle tests share a fixture that makes a clone record, has it built at one fixed
 * path and returns the Info.plist as read back from disk. Several tests build more than once at
 * that path, so they also depend on each build replacing the one before. The helper tests at the
 * end use tables of inputs or a temporary folder.
 */
#include "BuilderTesting.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/ParvelError.h"
#include "Platform/Formats/Icns.h"
#include "Support/TempHome.h"
#include "VantoKit/Foundation/Versions/VantoAppVersion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace BuilderTesting {

namespace {

// The home comes first because the launcher, the icon and the shortcut's path are all worked out
// from it during construction.
struct LauncherShortcut : ::testing::Test {
    TempHome home;
    QString launcher = writeScript(home.filePath(u"tools/parvel-launcher"_s), u"exit 0\n"_s);
    QString icns = [this] {
        const QString path = home.filePath(u"icon.icns"_s);
        Platform::writeFileAtomically(path, Platform::Icns::encode({{"ic08", "png bytes"}}));
        return path;
    }();
    QString shortcut = home.filePath(u"Parvel Apps/Work.app"_s);

    // The name holds quotation marks, so the property list and the JSON config both have to escape
    // it and give it back unchanged. The source application is only a path; a test that needs its
    // contents writes them itself.
    CloneInstance clone(CloneKind kind = CloneKind::appInstance) const
    {
        CloneInstance c;
        c.name = u"Work \"Mail\""_s;
        c.kind = kind;
        c.sourceAppPath = home.filePath(u"Source.app"_s);
        c.shortcutBundleIdentifier = u"com.tavenmoor.parvel.instance.work-mail.3f2a9c1e"_s;
        c.shortcutBundlePath = shortcut;
        return c;
    }

    // Returns what is on disk after the build, not what the builder held in memory. A missing or
    // unreadable file gives an empty map, which fails the comparisons that expect values.
    QVariantMap build(const CloneInstance &c)
    {
        QDir().mkpath(QFileInfo(shortcut).absolutePath());
        CloneBundleBuilder::assembleMicroLauncherShortcut(c, c.makeLaunchConfig(u"/tmp/runtime"_s), shortcut, [this] { return icns; },
                                                          launcher);
        return Platform::PropertyList::readDictionary(shortcut + u"/Contents/Info.plist"_s).value_or(QVariantMap());
    }
};

} // namespace

TEST_F(LauncherShortcut, LayoutAndInfoKeys)
{
    // The source launcher is set to owner read and execute, 0500. The copy is expected at 0755, so
    // the mode has to be set by the builder and not carried over.
    QFile::setPermissions(launcher, QFile::ReadOwner | QFile::ExeOwner);
    const CloneInstance c = clone();
    const QVariantMap info = build(c);

    QDir contents(shortcut + u"/Contents"_s);
    // The whole listing is compared, hidden files included, so a stray file in the bundle fails
    // the test.
    EXPECT_EQ(contents.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{u"Info.plist"_s, u"MacOS"_s, u"Resources"_s}));
    EXPECT_EQ(QDir(contents.filePath(u"MacOS"_s)).entryList(QDir::Files), QStringList{u"ParvelLauncher"_s});
    EXPECT_EQ(QDir(contents.filePath(u"Resources"_s)).entryList(QDir::Files),
              (QStringList{u"AppIcon.icns"_s, u"clone-config.json"_s}));
    EXPECT_EQ(modeOf(contents.filePath(u"MacOS/ParvelLauncher"_s)), 0755u);
    QFile copy(contents.filePath(u"MacOS/ParvelLauncher"_s)), original(launcher);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), original.readAll());

    QFile config(contents.filePath(u"Resources/clone-config.json"_s));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QByteArray configBytes = config.readAll();
    EXPECT_EQ(decode<CloneLaunchConfig>(configBytes), c.makeLaunchConfig(u"/tmp/runtime"_s));
    // Decoding shows that the content is right; comparing bytes also fixes the layout of the JSON
    // text.
    EXPECT_EQ(configBytes, Json::encodePretty(c.makeLaunchConfig(u"/tmp/runtime"_s).toJson()));
    // The field belongs to bundles that contain a copied application. Here it is left out
    // altogether, not written as an empty value.
    EXPECT_FALSE(configBytes.contains("inPlaceExecutableName"));

    const QVariantMap expected{
        {u"CFBundleDevelopmentRegion"_s, u"en"_s},
        {u"CFBundleDisplayName"_s, c.name},
        {u"CFBundleExecutable"_s, u"ParvelLauncher"_s},
        {u"CFBundleIconFile"_s, u"AppIcon"_s},
        {u"CFBundleIdentifier"_s, c.shortcutBundleIdentifier},
        {u"CFBundleInfoDictionaryVersion"_s, u"6.0"_s},
        {u"CFBundleName"_s, c.name},
        {u"CFBundlePackageType"_s, u"APPL"_s},
        {u"CFBundleShortVersionString"_s, u"1.0.0"_s},
        {u"CFBundleVersion"_s, u"100"_s},
        {u"LSMinimumSystemVersion"_s, u"14.0"_s},
        {u"LSUIElement"_s, false},
        {u"NSHighResolutionCapable"_s, true},
        {u"NSPrincipalClass"_s, u"NSApplication"_s},
        {u"ParvelManaged"_s, true},
        {u"ParvelInstanceID"_s, Json::formatUuid(c.id)},
    };
    // Comparing complete maps catches an extra key as well as a missing or wrong one.
    EXPECT_EQ(info, expected);
    QFile plistFile(contents.filePath(u"Info.plist"_s));
    ASSERT_TRUE(plistFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(plistFile.readAll().startsWith("<?xml"));
}

TEST_F(LauncherShortcut, BackgroundElementOnlyForAppClonesWithoutDockProxy)
{
    // LSUIElement keeps an application out of the Dock on macOS. Of the four combinations only an
    // application clone without a proxy gets it; web clones stay visible either way.
    const struct {
        CloneKind kind;
        bool keepDockProxy;
        bool uiElement;
    } cases[] = {
        {CloneKind::appInstance, false, true},
        {CloneKind::appInstance, true, false},
        {CloneKind::webApp, false, false},
        {CloneKind::webApp, true, false},
    };
    for (const auto &c : cases) {
        CloneInstance record = clone(c.kind);
        record.keepDockProxy = c.keepDockProxy;
        EXPECT_EQ(build(record).value(u"LSUIElement"_s), QVariant(c.uiElement))
            << cloneKindNames.name(c.kind).toStdString() << " proxy " << c.keepDockProxy;
    }
}

TEST_F(LauncherShortcut, OverridesAreCoercedAndTheLaterOneWins)
{
    CloneInstance c = clone();
    // Without a proxy the builder would set LSUIElement to true by itself, so the false expected
    // below can only come from the override "NO".
    c.keepDockProxy = false;
    const auto entry = [](const QString &key, const QString &value) { return EnvVarEntry{QUuid::createUuid(), key, value}; };
    // Values are trimmed and then typed by their look: "NO" and "Yes" become booleans, "42" and "
    // -7 " whole numbers, "4.5" a fraction, and the rest stays text.
    c.infoPlistOverrides = {
        entry(u"  LSUIElement  "_s, u"NO"_s),  entry(u"Answer"_s, u"42"_s),        entry(u"Minus"_s, u" -7 "_s),
        entry(u"Ratio"_s, u"4.5"_s),           entry(u"Flag"_s, u"Yes"_s),         entry(u"Text"_s, u"  hello  "_s),
        entry(u"   "_s, u"skipped"_s),         entry(QString(), u"skipped"_s),     entry(u"Twice"_s, u"first"_s),
        entry(u"Twice"_s, u"second"_s),
        // The keys that make the bundle this clone's shortcut are the builder's alone.
        entry(u"CFBundleIdentifier"_s, u"org.example.other"_s), entry(u"ParvelManaged"_s, u"false"_s),
        entry(u" CFBundleExecutable "_s, u"../../../bin/sh"_s), entry(u"ParvelInstanceID"_s, Json::formatUuid(QUuid::createUuid())),
    };
    const QVariantMap info = build(c);
    EXPECT_EQ(info.value(u"LSUIElement"_s), QVariant(false));
    EXPECT_EQ(info.value(u"Answer"_s), QVariant(qint64(42)));
    EXPECT_EQ(info.value(u"Minus"_s), QVariant(qint64(-7)));
    EXPECT_EQ(info.value(u"Ratio"_s), QVariant(4.5));
    EXPECT_EQ(info.value(u"Flag"_s), QVariant(true));
    EXPECT_EQ(info.value(u"Text"_s), QVariant(u"hello"_s));
    EXPECT_EQ(info.value(u"Twice"_s), QVariant(u"second"_s));
    // The overrides of these four keys have no effect. One of them has spaces around its key, so
    // the key must be trimmed before it is compared with the reserved names.
    EXPECT_EQ(info.value(u"CFBundleIdentifier"_s), QVariant(c.shortcutBundleIdentifier));
    EXPECT_EQ(info.value(u"ParvelManaged"_s), QVariant(true));
    EXPECT_EQ(info.value(u"CFBundleExecutable"_s), QVariant(u"ParvelLauncher"_s));
    EXPECT_EQ(info.value(u"ParvelInstanceID"_s), QVariant(Json::formatUuid(c.id)));
    // Neither an empty key nor one of spaces may end up in the property list, in raw or trimmed
    // form.
    EXPECT_FALSE(info.contains(QString()));
    EXPECT_FALSE(info.contains(u"   "_s));
}

TEST_F(LauncherShortcut, VersionsAndOtherSystemKeysStayText)
{
    CloneInstance c = clone();
    const auto entry = [](const QString &key, const QString &value) { return EnvVarEntry{QUuid::createUuid(), key, value}; };
    // The same text "2.0" is given to a system key and to a custom one. It stays text in the first
    // and becomes a number in the second, where its written form would be lost.
    c.infoPlistOverrides = {entry(u"CFBundleShortVersionString"_s, u" 2.0 "_s), entry(u"CFBundleVersion"_s, u"120"_s),
                            entry(u"CFBundleDevelopmentRegion"_s, u"true"_s),
                            entry(u"LSMinimumSystemVersion"_s, u"13"_s), entry(u"Custom"_s, u"2.0"_s),
                            entry(u"LSUIElement"_s, u"1"_s)};
    const QVariantMap info = build(c);
    EXPECT_EQ(info.value(u"CFBundleShortVersionString"_s), QVariant(u"2.0"_s));
    EXPECT_EQ(info.value(u"CFBundleVersion"_s), QVariant(u"120"_s));
    EXPECT_EQ(info.value(u"CFBundleDevelopmentRegion"_s), QVariant(u"true"_s));
    EXPECT_EQ(info.value(u"LSMinimumSystemVersion"_s), QVariant(u"13"_s));
    EXPECT_EQ(info.value(u"Custom"_s), QVariant(2.0));
    // A "1" is taken as a whole number and not as true, even for a key that otherwise holds a
    // boolean.
    EXPECT_EQ(info.value(u"LSUIElement"_s), QVariant(qint64(1)));

    // Reads the version back through the code that displays it, which shows why the type matters:
    // the text must come out as "2.0", not as "2".
    const VantoAppVersion version = VantoAppVersion::current(*Platform::Bundle::open(shortcut));
    EXPECT_EQ(version.shortVersion + u" ("_s + version.buildNumber + u')', u"2.0 (120)"_s);
}

TEST_F(LauncherShortcut, ForwardingCopiesOnlyTheSourceTypes)
{
    const QVariantList documents{QVariantMap{{u"CFBundleTypeName"_s, u"Text"_s}}};
    // The source declares document types but no URL types. The first must be copied, and the
    // second must not turn up as an empty entry. Its identifier must not replace the clone's.
    Platform::PropertyList::writeFile(home.filePath(u"Source.app/Contents/Info.plist"_s),
                                      QVariantMap{{u"CFBundleDocumentTypes"_s, documents},
                                                  {u"CFBundleIdentifier"_s, u"org.example.source"_s}});
    CloneInstance app = clone();
    app.enableOpenWithAndURLForwarding = true;
    QVariantMap info = build(app);
    EXPECT_EQ(info.value(u"CFBundleDocumentTypes"_s), QVariant(documents));
    EXPECT_FALSE(info.contains(u"CFBundleURLTypes"_s));
    EXPECT_EQ(info.value(u"CFBundleIdentifier"_s), QVariant(app.shortcutBundleIdentifier));

    // This clone has the same source path and the same setting, so only its kind can keep the
    // document types out.
    CloneInstance web = clone(CloneKind::webApp);
    web.enableOpenWithAndURLForwarding = true;
    EXPECT_FALSE(build(web).contains(u"CFBundleDocumentTypes"_s));

    // The same record is built again over the earlier bundle, and the types copied then must not
    // remain.
    app.enableOpenWithAndURLForwarding = false;
    EXPECT_FALSE(build(app).contains(u"CFBundleDocumentTypes"_s));
}

TEST_F(LauncherShortcut, WhateverIsThereIsReplacedWithoutFollowingLinks)
{
    // An older bundle with extra files.
    QDir().mkpath(shortcut + u"/Contents/Old"_s);
    // The builder does not create this folder itself, so its absence afterwards shows that the old
    // bundle was cleared and not merely written over.
    Platform::writeFileAtomically(shortcut + u"/Contents/Old/file"_s, "old");
    build(clone());
    EXPECT_FALSE(QFileInfo::exists(shortcut + u"/Contents/Old"_s));

    // A plain file.
    QDir(shortcut).removeRecursively();
    Platform::writeFileAtomically(shortcut, "file");
    build(clone());
    EXPECT_TRUE(QFileInfo(shortcut + u"/Contents/MacOS/ParvelLauncher"_s).isFile());

    // A link to someone's folder: the link goes, the folder stays whole.
    QDir(shortcut).removeRecursively();
    const QString precious = home.filePath(u"precious"_s);
    Platform::writeFileAtomically(precious + u"/keep.txt"_s, "keep");
    // A fatal check, because without the link the rest would pass without testing anything.
    ASSERT_TRUE(QFile::link(precious, shortcut));
    build(clone());
    EXPECT_FALSE(QFileInfo(shortcut).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(precious + u"/keep.txt"_s));
    // The file must still be there, and no other file may have been written beside it through the
    // link.
    EXPECT_EQ(QDir(precious).entryList(QDir::Files), QStringList{u"keep.txt"_s});
}

TEST_F(LauncherShortcut, LauncherSearchHonoursAnExecutableOverride)
{
    // An executable override is returned exactly as given, with no search.
    EXPECT_EQ(CloneBundleBuilder::locateLauncherBinary(launcher), launcher);
    // Else the one beside the running program, if any; never one in another system's
    // application bundle in the home folder.
    writeScript(home.filePath(u"Applications/Parvel.app/Contents/Helpers/parvel-launcher"_s), u"exit 0\n"_s);
    const QString beside = QCoreApplication::applicationDirPath() + u"/parvel-launcher"_s;
    // The result depends on whether a launcher was built beside the test program, so the
    // expectation is worked out at run time and may be no launcher at all.
    const std::optional<QString> expected =
        QFileInfo(beside).isExecutable() ? std::optional(QFileInfo(beside).canonicalFilePath()) : std::nullopt;
    const QString notExecutable = home.filePath(u"plain/parvel-launcher"_s);
    Platform::writeFileAtomically(notExecutable, "data");
    // Three cases that must fall back to the search: a file that is not executable, no override,
    // and a folder. A folder usually has its execute bit set, so testing that bit alone would
    // accept it.
    for (const std::optional<QString> &override : {std::optional(notExecutable), std::optional<QString>(),
                                                   std::optional(home.filePath(u"tools"_s))}) {
        const std::optional<QString> found = CloneBundleBuilder::locateLauncherBinary(override);
        // Both sides are resolved to canonical paths, so a link on the way to the launcher makes
        // no difference.
        EXPECT_EQ(found ? std::optional(QFileInfo(*found).canonicalFilePath()) : std::nullopt, expected);
    }
}

TEST(CloneBundleBuilderNames, WebAddresses)
{
    // An input without a normalized form must be refused. A bare host gets https, scheme and host
    // become lower case, and port, path and query stay. Other schemes, missing hosts, blank text
    // and a space inside the host are turned down.
    const struct {
        QString input;
        std::optional<QString> normalized;
    } cases[] = {
        {u"example.com"_s, u"https://example.com"_s},
        {u"  example.com/path?q=1  "_s, u"https://example.com/path?q=1"_s},
        {u"http://Example.COM:8080/a"_s, u"http://example.com:8080/a"_s},
        {u"HTTPS://mail.example.org"_s, u"https://mail.example.org"_s},
        {u"ftp://example.com"_s, std::nullopt},
        {u"javascript://example.com/%0Aalert(1)"_s, std::nullopt},
        {u"file:///etc/passwd"_s, std::nullopt},
        {u"https://"_s, std::nullopt},
        {u"https:///path"_s, std::nullopt},
        {u"   "_s, std::nullopt},
        {QString(), std::nullopt},
        {u"exa mple.com"_s, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        if (c.normalized) {
            EXPECT_EQ(CloneBundleBuilder::normalizeWebURL(c.input), *c.normalized);
            continue;
        }
        try {
            CloneBundleBuilder::normalizeWebURL(c.input);
            ADD_FAILURE() << "accepted";
        } catch (const ParvelError &error) {
            // The error carries the input as it was typed, so an input of three spaces is reported
            // with its spaces and not as empty text.
            EXPECT_EQ(error, ParvelError::invalidWebURL(c.input));
        }
    }
}

TEST(CloneBundleBuilderNames, FreeShortcutNames)
{
    QTemporaryDir dir;
    EXPECT_EQ(CloneBundleBuilder::uniqueShortcutPath(u"Mail"_s, dir.path()), dir.filePath(u"Mail.app"_s));
    QDir().mkpath(dir.filePath(u"Mail.app"_s));
    // Counting starts at 2 for the second name. With Mail.app a folder and "Mail (2).app" a plain
    // file, the first free name is "Mail (3).app".
    Platform::writeFileAtomically(dir.filePath(u"Mail (2).app"_s), "a file counts too");
    EXPECT_EQ(CloneBundleBuilder::uniqueShortcutPath(u"Mail"_s, dir.path()), dir.filePath(u"Mail (3).app"_s));
    // The link's target does not exist, so a check that follows links would call the name free.
    // The name is taken all the same, and the next one is 4.
    QFile::link(dir.filePath(u"nowhere"_s), dir.filePath(u"Mail (3).app"_s));
    EXPECT_EQ(CloneBundleBuilder::uniqueShortcutPath(u"Mail"_s, dir.path()), dir.filePath(u"Mail (4).app"_s));
    // Choosing a name creates nothing, so the caller still has to make the bundle.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"Mail (4).app"_s)));
}

// The launcher's run-time modules travel with it, so a shortcut keeps working when the
// program that built it is moved or removed.
TEST_F(LauncherShortcut, CarriesTheLauncherModulesThatLieBesideIt)
{
    // The module is placed in the launcher's own folder, since that is where the builder is
    // expected to look for it.
    const QString tools = QFileInfo(launcher).absolutePath();
    Platform::writeFileAtomically(tools + u"/libparvel-webapp.so"_s, "web engine module");
    build(clone(CloneKind::webApp));
    const QString macOS = shortcut + u"/Contents/MacOS/"_s;
    // Ignoring case puts the library before ParvelLauncher, as l comes before p. In a
    // case-sensitive order the capital P would come first and the expected list would not match.
    EXPECT_EQ(QDir(macOS).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase),
              (QStringList{u"libparvel-webapp.so"_s, u"ParvelLauncher"_s}));
    QFile module(macOS + u"libparvel-webapp.so"_s);
    ASSERT_TRUE(module.open(QIODevice::ReadOnly));
    EXPECT_EQ(module.readAll(), QByteArray("web engine module"));
}

} // namespace BuilderTesting
