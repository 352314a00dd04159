/*
 * Checks how permissions are classified, how prompts are remembered, and how launching at login is
 * switched. The rules on text and paths are run through tables of input and expected answer. The
 * ledger and autostart tests work on stored state instead, so they create a TempHome before
 * touching the defaults or the autostart path. The ledger keeps one map of prompt key to time in
 * seconds under a single defaults key, and its tests read that map directly to see what was
 * written.
 */
#include "VantoKit/Foundation/Permissions/VantoLaunchAtLogin.h"
#include "VantoKit/Foundation/Permissions/VantoPermissionCenter.h"
#include "VantoKit/Foundation/Permissions/VantoPermissionPromptLedger.h"

#include "VantoKit/Foundation/Process/VantoProcessRunner.h"

#include "Platform/Desktop/AutostartEntry.h"
#include "Platform/System/Bundle.h"
#include "Platform/Files/Folders.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using FolderCategory = VantoProtectedFolderCategory;
using Status = VantoCodeSignatureStatus;

// A `codesign` stand-in on PATH that runs what the test tells it to.
class FakeCodesign {
public:
    // Writes the script to an executable file named codesign and puts its folder first on PATH, so
    // a lookup by bare name finds it before a real tool. The old PATH is read in the initializer
    // list, before the body changes the variable.
    FakeCodesign(const QByteArray &script)
        : m_oldPath(qgetenv("PATH"))
    {
        const QString tool = m_dir.filePath(QStringLiteral("codesign"));
        QFile file(tool);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script);
        // Closing flushes the script and gives up write access; Linux refuses to execute a file
        // that is still open for writing.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", m_dir.path().toUtf8() + ":" + m_oldPath);
    }
    // The body runs before the members are destroyed, so PATH stops naming the temporary folder
    // before that folder is removed.
    ~FakeCodesign() { qputenv("PATH", m_oldPath); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};

} // namespace

TEST(PermissionCenter, ClassifiesRequirementTexts)
{
    const QString stable = QStringLiteral("anchor apple generic and certificate leaf[subject.OU] = \"ABCDE12345\"");
    const QString adHoc = QStringLiteral("cdhash H\"0123456789abcdef\"");
    // Matching ignores case, but the status keeps the text as it was written, trimmed at both
    // ends: two spaces, the requirement and a newline give just the requirement. An identifier
    // alone names no signer and stays unknown, as does blank or empty text.
    const struct {
        QString text;
        Status expected;
    } cases[] = {
        {QStringLiteral("  ") + stable + QStringLiteral("\n"), Status::stableCertificate(stable)},
        {QStringLiteral("identifier x and CERTIFICATE ROOT = H\"ab\""), Status::stableCertificate(QStringLiteral("identifier x and CERTIFICATE ROOT = H\"ab\""))},
        {QStringLiteral("identifier x and anchor apple"), Status::stableCertificate(QStringLiteral("identifier x and anchor apple"))},
        {adHoc, Status::adHocCDHash(adHoc)},
        // A certificate wins over a code hash.
        {QStringLiteral("cdhash H\"00\" or certificate leaf = H\"11\""), Status::stableCertificate(QStringLiteral("cdhash H\"00\" or certificate leaf = H\"11\""))},
        {QStringLiteral("identifier com.example.app"), Status::unknown()},
        {QStringLiteral(" \n\t "), Status::unknown()},
        {QString(), Status::unknown()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VantoPermissionCenter::classifyCodeRequirement(c.text), c.expected) << c.text.toStdString();

    // A certificate requirement still holds after a rebuild, while a code hash fits one exact
    // build, so just the former counts as stable.
    EXPECT_TRUE(Status::stableCertificate(stable).isStableForTCC());
    EXPECT_EQ(Status::stableCertificate(stable).requirementSummary(), stable);
    EXPECT_FALSE(Status::adHocCDHash(adHoc).isStableForTCC());
    EXPECT_EQ(Status::adHocCDHash(adHoc).requirementSummary(), adHoc);
    EXPECT_FALSE(Status::unsignedCode().isStableForTCC());
    EXPECT_EQ(Status::unsignedCode().requirementSummary(), QStringLiteral("unsigned"));
    EXPECT_EQ(Status::unknown().requirementSummary(), QStringLiteral("unknown"));
    // The requirement text is part of the comparison: one trailing space is enough to make two ad
    // hoc values differ.
    EXPECT_NE(Status::adHocCDHash(adHoc), Status::adHocCDHash(adHoc + QStringLiteral(" ")));
}

TEST(PermissionCenter, NoSigningToolIsStartedEvenWhenOneIsOnPath)
{
    TempHome home;
    const QString bundle = home.filePath(QStringLiteral("-Odd App.app"));
    ASSERT_TRUE(QDir().mkpath(bundle));
    const QString ran = home.filePath(QStringLiteral("codesign-ran"));

    // A tool that would claim a stable signature, and leaves a mark when started.
    FakeCodesign codesign("touch '" + ran.toUtf8() + "'\n"
                          "echo 'designated => anchor apple generic and certificate leaf = H\"aa\"'\n");
    // A bundle that exists but has no signature is unsigned, with or without a trailing slash. A
    // missing or empty path is unknown, so callers can tell the two situations apart.
    EXPECT_EQ(VantoPermissionCenter::codeSignatureStatus(bundle), Status::unsignedCode());
    EXPECT_EQ(VantoPermissionCenter::codeSignatureStatus(bundle + QStringLiteral("/")), Status::unsignedCode());
    EXPECT_EQ(VantoPermissionCenter::codeSignatureStatus(home.filePath(QStringLiteral("missing.app"))), Status::unknown());
    EXPECT_EQ(VantoPermissionCenter::codeSignatureStatus(QString()), Status::unknown());
    // Checked after the four lookups, so a start by one of them would have left the mark by now.
    EXPECT_FALSE(QFileInfo::exists(ran));
}

TEST(PermissionCenter, ClassifiesProtectedFolders)
{
    const QString home = QStringLiteral("/home/ada");
    // Photo and media libraries are recognised by the ending of a path component, wherever they
    // lie and whatever lies below them; Lib.PhotosLibrary on another volume counts too. The other
    // categories hang on the home folder and match whole components with exact case, so
    // DesktopFiles and desktop match nothing. Library itself is not protected, only certain
    // folders inside it.
    const struct {
        QString path;
        std::optional<FolderCategory> expected;
    } cases[] = {
        {home + QStringLiteral("/Pictures/Photos Library.photoslibrary/resources"), FolderCategory::photosLibrary},
        {QStringLiteral("/Volumes/X/Lib.PhotosLibrary"), FolderCategory::photosLibrary},
        {home + QStringLiteral("/Music/Music Library.musiclibrary"), FolderCategory::mediaLibrary},
        {QStringLiteral("/srv/TV.tvlibrary/x"), FolderCategory::mediaLibrary},
        {home + QStringLiteral("/Desktop/"), FolderCategory::desktop},
        {home + QStringLiteral("/Desktop/a/b"), FolderCategory::desktop},
        {home + QStringLiteral("/DesktopFiles"), std::nullopt},
        {home + QStringLiteral("/desktop"), std::nullopt},
        {home + QStringLiteral("/Documents"), FolderCategory::documents},
        {home + QStringLiteral("/x/../Downloads/file"), FolderCategory::downloads},
        {home + QStringLiteral("/Library"), std::nullopt},
        {home + QStringLiteral("/Library/Containers/x"), FolderCategory::libraryAppData},
        {home + QStringLiteral("/Library/Application Support/com.apple.TCC"), FolderCategory::libraryAppData},
        {home + QStringLiteral("/Library/Application Support/Other"), std::nullopt},
        {home + QStringLiteral("/Library/Preferences"), std::nullopt},
        {home + QStringLiteral("/Library/MailBox"), std::nullopt},
        {QStringLiteral("/tmp/Desktop"), std::nullopt},
    };
    // The home folder is passed with a trailing slash on purpose: /home/ada/ must work like
    // /home/ada. Paths are normalised as well, so /home/ada/x/../Downloads/file counts as
    // Downloads.
    for (const auto &c : cases)
        EXPECT_EQ(VantoPermissionCenter::classifyProtectedFolder(c.path, home + QStringLiteral("/")), c.expected)
            << c.path.toStdString();

    TempHome temp;
    EXPECT_EQ(VantoPermissionCenter::classifyProtectedFolder(QStringLiteral("~/Desktop"), QStringLiteral("~")),
              FolderCategory::desktop);
}

TEST(PermissionCenter, TellsAScanWhichFoldersToLeaveAlone)
{
    const QString h = QStringLiteral("/home/ada");
    // A folder is skipped when it is itself protected and lies strictly below the root. If the
    // root is that folder, lies inside it or is somewhere else, the answer is false, so a scan can
    // still reach the place it was started on. From / or /home, Library is skipped as a whole.
    // From Library itself, Mail and com.apple.TCC are skipped one by one, while Application
    // Support is still entered.
    const struct {
        QString path;
        QString root;
        bool skip;
    } cases[] = {
        {h + QStringLiteral("/Desktop"), h, true},
        {h + QStringLiteral("/.Trash"), h, true},
        {h + QStringLiteral("/Pictures"), h, false},
        {h + QStringLiteral("/Desktop"), h + QStringLiteral("/Desktop"), false},  // the chosen root
        {h, h + QStringLiteral("/Desktop"), false},                               // on the way to it
        {QStringLiteral("/home"), h + QStringLiteral("/Desktop/"), false},
        {h + QStringLiteral("/Library"), QStringLiteral("/"), true},
        {h + QStringLiteral("/Desktop"), QStringLiteral("/"), true},
        {h + QStringLiteral("/Documents"), QStringLiteral("/"), true},
        {h + QStringLiteral("/Downloads"), QStringLiteral("/"), true},
        {h + QStringLiteral("/.Trash"), QStringLiteral("/"), true},
        {h + QStringLiteral("/Desktop"), QStringLiteral("/home"), true},
        {h + QStringLiteral("/Downloads"), QStringLiteral("/home/"), true},
        {h + QStringLiteral("/Library"), QStringLiteral("/home"), true},
        {h + QStringLiteral("/Desktop/inner"), QStringLiteral("/"), false},        // only the folder itself
        {h + QStringLiteral("/Desktop"), QStringLiteral("/srv"), false},
        {h + QStringLiteral("/Library"), h + QStringLiteral("/Library"), false},
        {h + QStringLiteral("/Library/Mail"), h + QStringLiteral("/Library"), true},
        {h + QStringLiteral("/Library/Application Support/com.apple.TCC"), h + QStringLiteral("/Library"), true},
        {h + QStringLiteral("/Library/Application Support"), h + QStringLiteral("/Library"), false},
        {h + QStringLiteral("/Library/Mail"), h + QStringLiteral("/Library/Mail"), false},
        {h + QStringLiteral("/Library/Mail/V10"), h + QStringLiteral("/Library/Mail"), false},
        {h + QStringLiteral("/Library/Mail"), h + QStringLiteral("/Library/Mail/V10"), false},
        {QStringLiteral("/Volumes/Disk/My.PhotosLibrary"), QStringLiteral("/Volumes"), true},
        {QStringLiteral("/Volumes/Disk/My.photoslibrary"), QStringLiteral("/Volumes/Disk/My.photoslibrary"), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(VantoPermissionCenter::shouldSkipSubdirectoryToAvoidTCCPrompts(c.path, c.root, false, h), c.skip)
            << c.path.toStdString() << " under " << c.root.toStdString();
        // Passing true as the third argument turns the rule off, even for the rows that are
        // skipped above.
        EXPECT_FALSE(VantoPermissionCenter::shouldSkipSubdirectoryToAvoidTCCPrompts(c.path, c.root, true, h));
    }
}

TEST(PermissionCenter, LinuxAsksNoConsentAndHasNoSettingsPages)
{
    TempHome home;
    // Both flag values give the same answer, so callers need no platform check before they go on.
    EXPECT_TRUE(VantoPermissionCenter::isAccessibilityGranted(true));
    EXPECT_TRUE(VantoPermissionCenter::isAccessibilityGranted(false));
    EXPECT_TRUE(VantoPermissionCenter::isScreenRecordingGranted());
    EXPECT_TRUE(VantoPermissionCenter::isFullDiskAccessGranted(home.path(), true));
    // These calls have no assertion; they pass by returning for each kind.
    for (VantoSystemPermissionKind kind : vantoSystemPermissionKindNames.allCases())
        VantoPermissionCenter::openSystemSettings(kind); // does nothing, and does not fail
}

TEST(PermissionCenter, PermissionKindsNameTheirSettingsPages)
{
    const QString prefix = QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_");
    // Pages are matched to kinds by position. Adding or moving a kind in the enum's name table
    // means changing this list at the same place.
    const QStringList pages{QStringLiteral("Accessibility"), QStringLiteral("ScreenCapture"), QStringLiteral("AudioCapture"),
                            QStringLiteral("AllFiles"), QStringLiteral("FilesAndFolders"), QStringLiteral("Automation"),
                            QStringLiteral("Camera"), QStringLiteral("Microphone"), QStringLiteral("LocalNetwork")};
    const auto kinds = vantoSystemPermissionKindNames.allCases();
    // An ASSERT, because the loop below indexes pages by the number of kinds and would run past
    // the end of the list if there were more kinds than pages.
    ASSERT_EQ(kinds.size(), std::size_t(pages.size()));
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(settingsURL(kinds[i]).toString(), prefix + pages.at(qsizetype(i)));
    // The name table gives the enumerator's own spelling, which need not be the page suffix:
    // screenRecording does not occur in the list above.
    EXPECT_EQ(vantoSystemPermissionKindNames.name(VantoSystemPermissionKind::screenRecording), QStringLiteral("screenRecording"));
    EXPECT_EQ(vantoProtectedFolderCategoryNames.name(FolderCategory::mediaLibrary), QStringLiteral("mediaLibrary"));
}

// Follows a key through claim, refusal, reset and a new claim. The ledger is built on the same
// defaults object the test reads from, so what the ledger writes can be checked without going
// through the ledger.
TEST(PermissionPromptLedger, ClaimsOncePerKeyUntilReset)
{
    TempHome home;
    const Platform::UserDefaults defaults(QStringLiteral("com.example.ledger"));
    const QString key = QStringLiteral("com.example.prompts");
    VantoPermissionPromptLedger ledger(key, defaults);
    // The 250 milliseconds show that fractions survive: 1700000000250 ms is stored as
    // 1700000000.25 s. A quarter is exact in binary, so the doubles can be compared with plain
    // equality.
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(1700000000250, Qt::UTC);

    EXPECT_FALSE(ledger.hasPrompted(QStringLiteral("camera")));
    EXPECT_TRUE(ledger.claimOneTimePrompt(QStringLiteral("camera"), moment));
    EXPECT_FALSE(ledger.claimOneTimePrompt(QStringLiteral("camera"), moment.addSecs(5)));
    EXPECT_TRUE(ledger.hasPrompted(QStringLiteral("camera")));
    // Still the first moment: the refused claim five seconds later must not overwrite the recorded
    // time.
    EXPECT_EQ(defaults.value(key).toMap().value(QStringLiteral("camera")).toDouble(), 1700000000.25);

    // Records a prompt without asking whether it may be shown; 60 seconds later than the camera
    // claim gives 1700000060.25.
    ledger.markPrompted(QStringLiteral("microphone"), moment.addSecs(60));
    EXPECT_EQ(defaults.value(key).toMap().value(QStringLiteral("microphone")).toDouble(), 1700000060.25);
    // Removes one entry and leaves its neighbours, so the microphone stays recorded.
    ledger.reset(QStringLiteral("camera"));
    EXPECT_FALSE(ledger.hasPrompted(QStringLiteral("camera")));
    EXPECT_TRUE(ledger.hasPrompted(QStringLiteral("microphone")));
    // Resetting a key that has no entry is allowed and does not disturb later claims.
    ledger.reset(QStringLiteral("never"));
    EXPECT_TRUE(ledger.claimOneTimePrompt(QStringLiteral("camera"), moment));
    ledger.resetAll();
    // The whole value is removed from the defaults; an empty map left behind would still be a
    // valid QVariant. Afterwards both keys can be claimed again, including the one set by
    // markPrompted.
    EXPECT_FALSE(defaults.value(key).isValid());
    EXPECT_TRUE(ledger.claimOneTimePrompt(QStringLiteral("camera"), moment));
    EXPECT_TRUE(ledger.claimOneTimePrompt(QStringLiteral("microphone"), moment));
}

TEST(PermissionPromptLedger, ValuesOfTheWrongShapeReadAsEmpty)
{
    TempHome home;
    Platform::UserDefaults defaults(QStringLiteral("com.example.ledger"));
    const QString key = QStringLiteral("ledger");
    VantoPermissionPromptLedger ledger(key, defaults);
    // The third value matters most: its camera entry is a proper number, but the text under "bad"
    // makes the whole map count as empty.
    const QVariant wrong[] = {
        QStringLiteral("text"),
        QVariantList{1.0},
        QVariantMap{{QStringLiteral("camera"), 1.0}, {QStringLiteral("bad"), QStringLiteral("x")}},
    };
    for (const QVariant &value : wrong) {
        ASSERT_TRUE(defaults.setValue(key, value));
        EXPECT_FALSE(ledger.hasPrompted(QStringLiteral("camera")));
        EXPECT_TRUE(ledger.claimOneTimePrompt(QStringLiteral("camera"), QDateTime::currentDateTimeUtc()));
        // The claim starts from an empty map instead of adding to the old one, so "bad" is gone
        // and just the new entry remains.
        EXPECT_EQ(defaults.value(key).toMap().keys(), QStringList{QStringLiteral("camera")});
    }
    // Whole seconds stored as integers count as numbers.
    defaults.setValue(key, QVariantMap{{QStringLiteral("camera"), qint64(1700000000)}});
    EXPECT_TRUE(ledger.hasPrompted(QStringLiteral("camera")));
}

// Looking a key up and recording it must be one indivisible step. If two threads could both find
// the key absent before either wrote it, both would show the prompt and the count would exceed
// one.
TEST(PermissionPromptLedger, ConcurrentClaimsLetExactlyOneThrough)
{
    TempHome home;
    VantoPermissionPromptLedger ledger(QStringLiteral("ledger"), Platform::UserDefaults(QStringLiteral("com.example.ledger")));
    std::atomic<int> granted = 0;
    QList<QThread *> threads;
    for (int i = 0; i < 8; ++i)
        threads << QThread::create([&] {
            if (ledger.claimOneTimePrompt(QStringLiteral("screenRecording"), QDateTime::currentDateTimeUtc()))
                ++granted;
        });
    // Starting the threads in a loop of their own, after they have been created, keeps the starts
    // close together so that the claims are more likely to overlap.
    for (QThread *thread : threads)
        thread->start();
    for (QThread *thread : threads) {
        // Deleting a QThread that still runs aborts the program, so each is waited for first. This
        // also means the count is final when it is read below.
        thread->wait();
        delete thread;
    }
    EXPECT_EQ(granted, 1);
}

// Takes the switch from off to on and back, then makes writing impossible. The state is checked
// both through isEnabled and by looking at the entry file itself.
TEST(LaunchAtLogin, SwitchWritesAndRemovesAValidAutostartEntry)
{
    TempHome home;
    const QString entry = Platform::AutostartEntry::forRunningProgram().filePath();
    EXPECT_TRUE(entry.startsWith(home.configHome() + QStringLiteral("/autostart/")));
    EXPECT_FALSE(VantoLaunchAtLogin::isEnabled());
    // Switching off what is already off counts as success, so callers need not ask isEnabled
    // first.
    EXPECT_TRUE(VantoLaunchAtLogin::setEnabled(false)); // nothing to remove

    ASSERT_TRUE(VantoLaunchAtLogin::setEnabled(true));
    EXPECT_TRUE(VantoLaunchAtLogin::isEnabled());
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    // The file must hold exactly what AutostartEntry builds for the running program; the next
    // check ties that text to the real executable's name.
    EXPECT_EQ(contents, Platform::AutostartEntry::forRunningProgram().contents());
    EXPECT_TRUE(contents.contains(QFileInfo(Platform::Bundle::executablePathOfProcess()).fileName().toUtf8()));
    // Needs desktop-file-validate on the machine. If it is not found, findExecutable gives an
    // empty string, and run throws for an empty program instead of returning a result.
    const VantoProcessResult check =
        VantoProcessRunner::run(QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")), {entry});
    EXPECT_EQ(check.exitCode, 0) << check.stdoutString().toStdString() << check.stderrString().toStdString();

    // Off means that the file is deleted, not that it is kept and marked as disabled.
    ASSERT_TRUE(VantoLaunchAtLogin::setEnabled(false));
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(VantoLaunchAtLogin::isEnabled());

    // Unwritable autostart folder: the switch reports failure.
    ASSERT_TRUE(QDir(home.configHome() + QStringLiteral("/autostart")).removeRecursively());
    // A plain file takes the folder's name, so neither the folder nor an entry in it can be
    // created. This holds for root too, whom permission bits would not stop.
    QFile blocker(home.configHome() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(VantoLaunchAtLogin::setEnabled(true));
    EXPECT_FALSE(VantoLaunchAtLogin::isEnabled());
}
