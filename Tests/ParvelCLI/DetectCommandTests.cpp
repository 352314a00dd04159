#include "ParvelCore/Runtime/AppCompatibilityDetector.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/Programs.h"
#include "Support/TempHome.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

VantoProcessResult detect(const QStringList &arguments, const QString &workingDirectory = {})
{
    VantoProcessOptions options;
    options.captureFullStdout = true;
    if (!workingDirectory.isEmpty())
        options.workingDirectory = workingDirectory;
    return VantoProcessRunner::run(TestPrograms::path(u"parvel-cli"_s), QStringList{u"detect"_s} + arguments, options);
}

void expectFailure(const VantoProcessResult &result, const QString &message)
{
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.stderrString(), u"Error: "_s + message + u'\n');
    EXPECT_TRUE(result.standardOutput.isEmpty());
}

} // namespace

TEST(DetectCommand, PrintsTheInspectionAsLinesOrAsAPayload)
{
    TempHome home;
    const QString chat = FixtureApps::make(home.path(), FixtureApps::electron(u"Chat"_s));
    const std::optional<InstalledApp> app = AppCompatibilityDetector::inspectApp(chat);
    ASSERT_TRUE(app);
    ASSERT_EQ(app->engine, DetectedAppEngine::electron);

    const VantoProcessResult text = detect({chat});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.stdoutString(), u"App       : Chat (com.example.electron-fixture)\n"_s
                                   u"Version   : 1.0\n"_s
                                   u"Engine    : Electron App\n"_s
                                   u"Sandboxed : no\n"_s
                                   u"Strategy  : "_s + title(app->recommendedStrategy, VantoLanguage::en) + u"\n"_s +
                                   u"Note      : "_s + app->compatibilityNoteEN + u"\n"_s);

    const QJsonObject payload{{u"app"_s, app->toJson()},
                              {u"summary"_s, u"Chat: Electron App → recommended "_s + title(app->recommendedStrategy, VantoLanguage::en)}};
    const VantoProcessResult json = detect({u"--json"_s, chat});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.standardOutput, Json::encodePretty(payload) + '\n');

    // A relative path is taken from the current folder; a second path is refused (OptionChecks).
    const QString sandboxed = FixtureApps::make(home.path(), FixtureApps::sandboxed(u"Safe"_s));
    EXPECT_EQ(detect({u"Safe.app"_s, chat, u"--json"_s}, home.path()).exitCode, 2);
    const VantoProcessResult relative = detect({u"Safe.app"_s, u"--json"_s}, home.path());
    const QJsonObject reported = Json::parse(relative.standardOutput).toObject().value(u"app"_s).toObject();
    EXPECT_EQ(reported.value(u"path"_s), sandboxed);
    EXPECT_EQ(reported.value(u"isSandboxed"_s), true);
    EXPECT_TRUE(detect({sandboxed}).stdoutString().contains(u"\nSandboxed : yes\n"_s));
}

TEST(DetectCommand, FailsWithoutAnApplicationBundle)
{
    TempHome home;
    FileTesting::makeFolder(home.filePath(u"Plain Folder"_s));
    const QString usage = u"Usage: parvel-cli detect <AppPath.app> [--json]"_s;
    expectFailure(detect({}), usage);
    expectFailure(detect({u"--json"_s}), usage);
    expectFailure(detect({home.filePath(u"Plain Folder"_s), u"--json"_s}),
                  u"Could not inspect application bundle at "_s + home.filePath(u"Plain Folder"_s));
    expectFailure(detect({u"Missing.app"_s}, home.path()), u"Could not inspect application bundle at Missing.app"_s);
    // An option detect does not take is refused before anything is inspected.
    FixtureApps::make(home.path(), FixtureApps::electron(u"Chat"_s));
    const VantoProcessResult other = detect({u"--name"_s, u"Chat"_s, u"Chat.app"_s}, home.path());
    EXPECT_EQ(other.exitCode, 2);
    EXPECT_EQ(other.stderrString(), u"Error: Unknown option --name for detect. "_s + usage + u'\n');
}

// The desktop's own browsers, as Debian installs them: detected from their desktop entries,
// by path or by id, through the wrapper script /usr/bin/chromium.
TEST(DetectCommand, TheInstalledBrowsersAreDetectedFromTheirEntries)
{
    for (const char *entry : {"/usr/share/applications/chromium.desktop", "/usr/share/applications/firefox-esr.desktop"})
        if (!QFileInfo::exists(QString::fromLatin1(entry)))
            GTEST_SKIP() << entry << " is not installed (scripts/setup installs it)";
    TempHome home;
    // The machine's applications folder and only it, for the id to be found there.
    qputenv("XDG_DATA_DIRS", "/usr/share");
    const VantoProcessResult chromium = detect({u"/usr/share/applications/chromium.desktop"_s});
    EXPECT_EQ(chromium.exitCode, 0) << chromium.stderrString().toStdString();
    EXPECT_TRUE(chromium.stdoutString().startsWith(u"App       : Chromium Web Browser (chromium.desktop)\n"_s))
        << chromium.stdoutString().toStdString();
    EXPECT_TRUE(chromium.stdoutString().contains(u"\nEngine    : Chromium Browser\n"_s));
    EXPECT_TRUE(chromium.stdoutString().contains(u"\nStrategy  : Chromium Profile (--user-data-dir)\n"_s));
    EXPECT_FALSE(chromium.stdoutString().contains(u"\nVersion   : \n"_s));

    const QJsonObject firefox = Json::parse(detect({u"firefox-esr.desktop"_s, u"--json"_s}).standardOutput).toObject();
    EXPECT_EQ(firefox.value(u"summary"_s), u"Firefox ESR: Firefox / Gecko → recommended Firefox / Gecko (-no-remote -profile)"_s);
    EXPECT_EQ(firefox.value(u"app"_s).toObject().value(u"path"_s), u"/usr/share/applications/firefox-esr.desktop"_s);
    // An id no folder holds is nothing to inspect.
    expectFailure(detect({u"no-such-app.desktop"_s}), u"No desktop entry was found at no-such-app.desktop"_s);
}

// A program the desktop runs natively is named so, with the XDG folders its home keeps apart;
// the stored engine name stays in the JSON record.
TEST(DetectCommand, ANativeLinuxProgramIsNamedNative)
{
    TempHome home;
    const QString entry = home.filePath(u"share/applications/plain.desktop"_s);
    FileTesting::writeFile(entry, "[Desktop Entry]\nType=Application\nName=Plain\nExec=/bin/true\n");
    const VantoProcessResult text = detect({entry});
    EXPECT_EQ(text.exitCode, 0) << text.stderrString().toStdString();
    EXPECT_TRUE(text.stdoutString().contains(u"\nEngine    : Native App\n"_s)) << text.stdoutString().toStdString();
    // Its clone is an instance of its own, with settings of its own.
    EXPECT_TRUE(text.stdoutString().contains(
        u"\nStrategy  : Virtual HOME Override, with a session bus of its own: a new instance with its own settings\n"_s))
        << text.stdoutString().toStdString();
    EXPECT_TRUE(text.stdoutString().contains(u"\nNote      : Native Linux program. A virtual home folder keeps its XDG "
                                             "folders (config, data and cache) apart"_s))
        << text.stdoutString().toStdString();
    EXPECT_FALSE(text.stdoutString().contains(u"Application Support"_s));
    const QJsonObject json = Json::parse(detect({entry, u"--json"_s}).standardOutput).toObject();
    EXPECT_EQ(json.value(u"app"_s).toObject().value(u"engine"_s), u"nativeMacOS"_s);
}

// An entry the desktop lists but no clone can run recommends no strategy: it says it cannot be
// cloned, and the note says why.
TEST(DetectCommand, AnEntryThatCannotBeClonedSaysSoAndWhy)
{
    TempHome home;
    const QString entry = home.filePath(u"share/applications/hidden.desktop"_s);
    FileTesting::writeFile(entry, "[Desktop Entry]\nType=Application\nName=Hidden\nExec=/bin/true\nHidden=true\n");
    const VantoProcessResult text = detect({entry});
    EXPECT_EQ(text.exitCode, 0) << text.stderrString().toStdString();
    EXPECT_TRUE(text.stdoutString().endsWith(u"\nStrategy  : none, this entry cannot be cloned\n"_s
                                             u"Note      : The desktop's menu hides this entry (Hidden=true): it counts as removed.\n"_s))
        << text.stdoutString().toStdString();
    const QJsonObject json = Json::parse(detect({entry, u"--json"_s}).standardOutput).toObject();
    EXPECT_EQ(json.value(u"summary"_s), u"Hidden: Native App → cannot be cloned"_s);
}

// An entry that cannot be inspected says what is wrong with it, never that a clone failed.
TEST(DetectCommand, AnEntryThatCannotBeReadSaysWhy)
{
    TempHome home;
    const QString folder = home.filePath(u"share/applications/"_s);
    FileTesting::writeFile(folder + u"garbled.desktop"_s, QByteArray("\x00\xff garbage", 10));
    FileTesting::writeFile(folder + u"bare.desktop"_s, "[Desktop Entry]\nType=Application\nName=Bare\n");
    const VantoProcessResult missing = detect({folder + u"gone.desktop"_s});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.stderrString(), u"Error: No desktop entry was found at "_s + folder + u"gone.desktop\n"_s);
    const VantoProcessResult garbled = detect({folder + u"garbled.desktop"_s});
    EXPECT_EQ(garbled.exitCode, 1);
    EXPECT_TRUE(garbled.stderrString().startsWith(u"Error: The desktop entry cannot be read: "_s + folder + u"garbled.desktop: "_s))
        << garbled.stderrString().toStdString();
    // Listed, with the reason it cannot be cloned: no empty program name.
    const VantoProcessResult bare = detect({folder + u"bare.desktop"_s});
    EXPECT_EQ(bare.exitCode, 0) << bare.stderrString().toStdString();
    EXPECT_TRUE(bare.stdoutString().contains(u"\nNote      : This entry has no program to run: it holds no Exec line.\n"_s))
        << bare.stdoutString().toStdString();
}
