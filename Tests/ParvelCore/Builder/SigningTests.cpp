/*
 * Checks how a bundle gets signed and which entitlements are carried over from a source
 * application. No real signing tool runs: a script made for each case logs its arguments and ends
 * with a chosen status, so the tests compare the exact command lines, their number and their
 * order. Signing uses the local identity when the signing folder is complete and falls back to an
 * ad hoc signature otherwise. Extraction reads the tool's output, drops restricted keys and
 * returns a file only if something is left.
 */
#include "BuilderTesting.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "Support/TempHome.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace BuilderTesting {

namespace {

struct SigningCase {
    const char *name;
    // Files of the signing folder (name to content); a missing entry is not written.
    QMap<QString, QByteArray> signingFiles;
    // Shell code deciding the stand-in's exit status.
    QString status;
    bool deep = false;
    bool entitlements = false;
    QStringList expectedRuns; // "|"-joined arguments, with K, E and T for keychain, entitlements and target
};

} // namespace

// The keychain, the password and the identity are all needed for the local identity; if one is
// absent or blank, the only run is ad hoc, written as "-". A refused identity run is followed by
// one ad hoc run.
TEST(Signing, RunsTheToolAsTheSigningFolderAllows)
{
    // The identity is padded with blanks and a line end on purpose: the expected argument is the
    // bare "ABCDEF0123", so the text has to be trimmed.
    const QMap<QString, QByteArray> complete{{u"tavenmoor-local-codesign.keychain-db"_s, "db"},
                                             {u".keychain-pass"_s, "secret\n"},
                                             {u"identity.sha1"_s, "  ABCDEF0123  \n"}};
    // Once the line end is taken off nothing remains, and an empty password counts like a missing
    // one.
    QMap<QString, QByteArray> emptyPassword = complete;
    emptyPassword[u".keychain-pass"_s] = "\n";
    QMap<QString, QByteArray> noIdentity = complete;
    noIdentity.remove(u"identity.sha1"_s);
    QMap<QString, QByteArray> noKeychain = complete;
    noKeychain.remove(u"tavenmoor-local-codesign.keychain-db"_s);

    const QString identityRun = u"--force|--sign|ABCDEF0123|--keychain|K|--timestamp=none|T"_s;
    const QString adHocRun = u"--force|--sign|-|--timestamp=none|T"_s;
    // The refusing script fails only when its arguments contain "--keychain", so the ad hoc run
    // after it succeeds. In the last row every run fails: there is still just one, and no error
    // reaches the caller.
    const QList<SigningCase> cases{
        {"no signing folder", {}, {}, false, false, {adHocRun}},
        {"local identity accepted", complete, {}, false, false, {identityRun}},
        {"local identity refused", complete, u"case \"$*\" in *--keychain*) exit 1;; esac"_s, false, false,
         {identityRun, adHocRun}},
        {"password of a line end only", emptyPassword, {}, false, false, {adHocRun}},
        {"no identity file", noIdentity, {}, false, false, {adHocRun}},
        {"no keychain", noKeychain, {}, false, false, {adHocRun}},
        {"deep with entitlements", {}, {}, true, true,
         {u"--force|--deep|--sign|-|--timestamp=none|--entitlements|E|T"_s}},
        {"identity with entitlements", complete, {}, false, true,
         {u"--force|--sign|ABCDEF0123|--keychain|K|--timestamp=none|--entitlements|E|T"_s}},
        {"ad hoc refused too", {}, u"exit 1"_s, false, false, {adHocRun}},
    };
    for (const SigningCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new home for each case, so no signing files are carried over. It must exist before
        // signingFolder() is asked, because that path lies below the home's data folder.
        const TempHome home;
        const QString folder = CloneBundleBuilder::signingFolder();
        EXPECT_EQ(folder, home.dataHome() + u"/Tavenmoor/Signing"_s);
        for (auto it = c.signingFiles.begin(); it != c.signingFiles.end(); ++it)
            Platform::writeFileAtomically(folder + u'/' + it.key(), it.value());
        const QString log = home.filePath(u"runs.log"_s);
        const QString tool = writeRecordingTool(home.filePath(u"bin/codesign"_s), log, c.status);
        const QString target = home.filePath(u"Work.app"_s);
        const QString entitlements = home.filePath(u"ent.plist"_s);

        CloneBundleBuilder::signBinaryOrBundle(target, c.deep,
                                               c.entitlements ? std::optional(entitlements) : std::nullopt, tool);

        QStringList expected;
        // Each run is copied because replace() changes it in place. The bars are part of the
        // pattern, so only a whole argument is exchanged: "--keychain|K|" gets the keychain's
        // path, while the final "|T" has no bar after it.
        for (QString run : c.expectedRuns)
            expected << run.replace(u"|K|"_s, u'|' + folder + u"/tavenmoor-local-codesign.keychain-db|"_s)
                            .replace(u"|E|"_s, u'|' + entitlements + u'|')
                            .replace(u"|T"_s, u'|' + target);
        EXPECT_EQ(readLines(log), expected);
    }
}

// Signing is optional: where the tool does not exist, both the default one and an explicit path,
// the call returns quietly and extraction yields no file.
TEST(Signing, AMissingToolChangesNothingAndReportsNothing)
{
    const TempHome home;
    const QString target = home.filePath(u"Work.app"_s);
    QDir().mkpath(target);
    EXPECT_NO_THROW(CloneBundleBuilder::signBinaryOrBundle(target, false, std::nullopt));
    EXPECT_NO_THROW(CloneBundleBuilder::signBinaryOrBundle(target, false, std::nullopt, home.filePath(u"none"_s)));
    EXPECT_FALSE(CloneBundleBuilder::extractSafeEntitlements(target));
    EXPECT_TRUE(QFileInfo(target).isDir());
}

// Keys are compared with their case, so "Com.apple.developer.case" stays while
// "com.apple.developer.team-identifier" goes. When nothing is left, as with sandbox and groups
// only, there is no file at all instead of an empty one. Output that comes with an error status is
// ignored.
TEST(Signing, SafeEntitlementsDropRestrictedKeys)
{
    const auto plist = [](const QString &entries) {
        return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"_s + entries +
               u"</dict></plist>"_s;
    };
    const struct {
        const char *name;
        QString output;
        int status;
        std::optional<QVariantMap> expected;
    } cases[] = {
        {"sandbox and groups only",
         plist(u"<key>com.apple.security.app-sandbox</key><true/>"
               "<key>com.apple.security.application-groups</key><array><string>g</string></array>"_s),
         0, std::nullopt},
        {"one exception and one developer key",
         plist(u"<key>com.apple.security.cs.allow-jit</key><true/>"
               "<key>com.apple.developer.team-identifier</key><string>T</string>"
               "<key>keychain-access-groups</key><array/><key>aps-environment</key><string>p</string>"
               "<key>com.apple.application-identifier</key><string>x</string>"
               "<key>Com.apple.developer.case</key><integer>3</integer>"_s),
         0, QVariantMap{{u"com.apple.security.cs.allow-jit"_s, true}, {u"Com.apple.developer.case"_s, qint64(3)}}},
        {"unsigned application", QString(), 1, std::nullopt},
        {"error status with output", plist(u"<key>a</key><true/>"_s), 1, std::nullopt},
        {"no property list", u"this is not a property list"_s, 0, std::nullopt},
        {"not a dictionary", u"<plist version=\"1.0\"><array><string>a</string></array></plist>"_s, 0,
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TempHome home;
        const QString output = home.filePath(u"output.plist"_s);
        Platform::writeFileAtomically(output, c.output.toUtf8());
        const QString log = home.filePath(u"runs.log"_s);
        // The script prints a file prepared beforehand, so the XML needs no quoting for the shell.
        const QString tool =
            writeRecordingTool(home.filePath(u"codesign"_s), log, u"cat '%1'\nexit %2"_s.arg(output).arg(c.status));
        const QString app = home.filePath(u"Source.app"_s);

        const auto file = CloneBundleBuilder::extractSafeEntitlements(app, tool);
        EXPECT_EQ(readLines(log), QStringList{u"-d|--entitlements|:-|"_s + app});
        // Has to stop the test on a mismatch, because the lines below dereference the optional.
        ASSERT_EQ(file.has_value(), c.expected.has_value());
        if (!file)
            continue;
        EXPECT_TRUE(QFileInfo(*file).fileName().startsWith(u"parvel-ent-"_s));
        EXPECT_EQ(QFileInfo(*file).absolutePath(), QDir::tempPath());
        EXPECT_EQ(Platform::PropertyList::readDictionary(*file), c.expected);
        // The file stays on disk after the call and belongs to the caller, so the test deletes it.
        QFile::remove(*file);
    }
}

} // namespace BuilderTesting
