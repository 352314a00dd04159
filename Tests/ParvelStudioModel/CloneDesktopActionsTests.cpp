/*
 * Exercises the desktop-facing actions of the studio model: global hotkeys, Dock pins, folder and
 * application pickers, and showing folders in the file manager. A test builds clone records, hands
 * them to the model with setClones, calls an action through desktopActions, and then reads the
 * outcome from the action report, the toast, the settings or the fakes that recorded the call.
 * Answers for the prompts fake have to be queued before the action that asks, since they are taken
 * in order. Pin toggles, launches and saves finish later, so their results are checked after
 * finishes, eventuallyWithEvents or savesLand has waited for them.
 */
#include "StudioTesting.h"

#include "ParvelCore/Builder/DockPinService.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/FakeDock.h"
#include "Support/FileManagerProbe.h"
#include "VantoKit/Foundation/Localization/VantoFolderText.h"

#include <QDir>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// Two bits, 0x300 together. The conflict test passes 0x100 alone, which shares a bit with this
// mask and still must not match it.
constexpr quint32 cmdShift = 0x100 | 0x200;
constexpr quint32 control = 0x1000;

// The label has a default because matching goes by key code and modifiers; tests pass one where
// they show that it makes no difference.
CloneHotkeyConfig hotkey(quint32 keyCode, quint32 modifiers, const QString &label = u"label"_s)
{
    return {keyCode, modifiers, label};
}

} // namespace

// Registration and launch are separate steps: syncGlobalHotkeys takes the keys, and a later press
// looks up the clone among the records the model holds at that moment.
TEST_F(StudioTest, HotKeysLaunchTheCloneThatHasTheIdentifierWhenPressed)
{
    CloneInstance mail = cloneNamed(u"Mail"_s);
    mail.globalHotkey = hotkey(0x28, cmdShift);
    // Has no hotkey, so it must not lead to a request.
    const CloneInstance chat = cloneNamed(u"Chat"_s);
    CloneInstance notes = cloneNamed(u"Notes"_s);
    notes.globalHotkey = hotkey(0x2D, control);
    CloneInstance refused = cloneNamed(u"Refused"_s);
    refused.globalHotkey = hotkey(0x01, control);
    CloneStudioViewModel &studio = makeModel();
    // The refused clone stands first because the fake turns down the next request it gets, and
    // keys are asked for in list order.
    studio.setClones({refused, mail, chat, notes});

    hotkeys.refuseNext = true; // the first key is held by another program: skipped
    studio.desktopActions().syncGlobalHotkeys();
    // Three clones carry a key and one request was refused. The fake lists granted keys, so two
    // entries remain, and the refusal did not stop the later ones.
    ASSERT_EQ(hotkeys.grabbed.size(), 2);
    EXPECT_EQ(hotkeys.grabbed.at(0).keyCode, 0x28u);
    EXPECT_EQ(hotkeys.grabbed.at(0).modifierMask, cmdShift);
    EXPECT_EQ(hotkeys.grabbed.at(1).keyCode, 0x2Du);
    // Again: the keys held stay held, the refused one is asked for again and granted now.
    studio.desktopActions().syncGlobalHotkeys();
    EXPECT_TRUE(hotkeys.ungrabbed.isEmpty());
    // The list grows by the one key that was missing, 2 + 1 = 3; asking again for Mail or Notes
    // would make it longer.
    ASSERT_EQ(hotkeys.grabbed.size(), 3);
    EXPECT_EQ(hotkeys.grabbed.at(2).keyCode, 0x01u);

    // Renamed since: the press launches the record as it is now.
    mail.name = u"Mail Renamed"_s;
    // No sync follows, so the key is still the one registered under the old name. The new title in
    // the report shows that the press reads the current record and not a copy taken at
    // registration.
    studio.setClones({refused, mail, chat, notes});
    ASSERT_TRUE(hotkeys.press(0x28, cmdShift));
    // The launch runs on after the press returns: at first there may be no report, then one that
    // is still running, so both are waited for.
    ASSERT_TRUE(eventuallyWithEvents([&] { return studio.activeActionReport() && !studio.activeActionReport()->isRunning; }));
    EXPECT_EQ(studio.activeActionReport()->actionTitle, u"Launch Mail Renamed"_s);

    // Deleted since: the press does nothing.
    studio.setClones({refused, mail, chat});
    // Clears the report of the Mail launch, which would otherwise still be there for the last
    // check.
    studio.setActiveActionReport(std::nullopt);
    // The press is still delivered, because without a sync the key of the deleted clone stays
    // registered. It is the lookup of the record that comes up empty.
    ASSERT_TRUE(hotkeys.press(0x2D, control));
    // Gives a launch that was queued by mistake the chance to show itself before its absence is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(studio.activeActionReport());
}

// The sync compares the wanted keys with the held ones and touches the difference. The fake's two
// lists, grabbed and ungrabbed, keep growing through the test, so their sizes count all requests
// and releases so far.
TEST_F(StudioTest, HotKeysAreRegisteredAgainOnlyWhereTheyChanged)
{
    // A long list with a few keys, as the studio syncs it after every launch, reload or rebuild.
    QList<CloneInstance> clones;
    for (int i = 0; i < 2000; ++i) {
        // Every 400th clone gets a key: indexes 0, 400, 800, 1200 and 1600 hold 0x10 to 0x14,
        // which makes the five grabs expected below.
        CloneInstance clone = cloneNamed(u"Clone "_s + QString::number(i));
        if (i % 400 == 0)
            clone.globalHotkey = hotkey(0x10 + i / 400, control);
        clones.append(clone);
    }
    CloneStudioViewModel &studio = makeModel();
    studio.setClones(clones);
    studio.desktopActions().syncGlobalHotkeys();
    ASSERT_EQ(hotkeys.grabbed.size(), 5);
    // Gives the identity under which a key was first granted, or 0 if it never was. A key granted
    // twice yields the older identity, as the search stops at the first match.
    const auto identityOf = [&](quint32 keyCode) {
        for (const FakeHotkeyGrabber::Grab &grab : std::as_const(hotkeys.grabbed))
            if (grab.keyCode == keyCode)
                return grab.identity.id;
        return 0u;
    };

    // Nothing changed (a launch, a star, a reload of the same keys): nothing is registered or let go.
    clones[7].isFavorite = true;
    // This clone holds key 0x11, while clone 7 has none: changes to other fields must not disturb
    // either kind.
    clones[400].lastLaunchedAt = QDateTime::currentDateTimeUtc();
    studio.setClones(clones);
    studio.desktopActions().syncGlobalHotkeys();
    studio.desktopActions().syncGlobalHotkeys();
    EXPECT_EQ(hotkeys.grabbed.size(), 5);
    EXPECT_TRUE(hotkeys.ungrabbed.isEmpty());

    // One key changed, one clone gone, one key given up and taken by another clone, one key
    // label changed alone: exactly those are let go and asked for, the freed key before it is
    // asked for again.
    const quint32 changedBefore = identityOf(0x10);
    // Releases are reported by identity and not by key code, so the identities are noted while the
    // old registrations stand.
    const quint32 goneBefore = identityOf(0x11);
    const quint32 movedBefore = identityOf(0x12);
    // From 0x10 to 0x20: the old key has to be released and the new one requested.
    clones[0].globalHotkey = hotkey(0x20, control);
    clones[800].globalHotkey.reset();
    // Takes the key that clone 800 has just given up. The same key code now belongs to another
    // clone, so it must be released and requested again under the new owner.
    clones[801].globalHotkey = hotkey(0x12, control);
    // The label is no part of the registration, so key 0x13 stays held.
    clones[1200].globalHotkey->displayLabel = u"another label"_s;
    // Removed last, since this moves every later clone down by one and the indexes used above
    // would then point at the wrong records.
    clones.removeAt(400);
    studio.setClones(clones);
    QList<quint32> asked;
    bool freedBeforeAskedAgain = false;
    // Runs at the moment of the request, which is the way to see the order between releases and
    // requests. When 0x12 is asked for, the three releases must already be in the list; a key
    // still held by the old owner could not be granted to the new one.
    hotkeys.onGrab = [&](const FakeHotkeyGrabber::Grab &grab) {
        asked.append(grab.keyCode);
        if (grab.keyCode == 0x12)
            freedBeforeAskedAgain = hotkeys.ungrabbed.size() == 3;
    };
    studio.desktopActions().syncGlobalHotkeys();
    QSet<quint32> released;
    // Collected into a set, because the order among the releases does not matter.
    for (const Platform::HotkeyGrabber::Identity &identity : std::as_const(hotkeys.ungrabbed))
        released.insert(identity.id);
    EXPECT_EQ(hotkeys.ungrabbed.size(), 3);
    EXPECT_EQ(released, (QSet<quint32>{changedBefore, goneBefore, movedBefore}));
    // Clone 0 comes before clone 801 in the list, hence 0x20 before 0x12.
    EXPECT_EQ(asked, (QList<quint32>{0x20, 0x12}));
    EXPECT_TRUE(freedBeforeAskedAgain);

    // The key taken over launches its new owner.
    studio.desktopActions().syncGlobalHotkeys();
    // Five first grabs plus 0x20 and 0x12 make seven; the extra sync just before added nothing.
    EXPECT_EQ(hotkeys.grabbed.size(), 7);
    ASSERT_TRUE(hotkeys.press(0x12, control));
    ASSERT_TRUE(eventuallyWithEvents([&] { return studio.activeActionReport() && !studio.activeActionReport()->isRunning; }));
    // The clone keeps the name from its creation, though after the removal it stands at index 800.
    EXPECT_EQ(studio.activeActionReport()->actionTitle, u"Launch Clone 801"_s);
}

// The search walks the clones in order, skips the one whose identifier is passed, and answers with
// the name of the first that has the same key code and the same full modifier mask.
TEST_F(StudioTest, TheOwnerOfAHotKeyIsFoundByKeyAndModifiersAlone)
{
    CloneInstance first = cloneNamed(u"First"_s);
    first.globalHotkey = hotkey(0x28, cmdShift, u"⇧⌘K"_s);
    CloneInstance second = cloneNamed(u"Second"_s);
    second.globalHotkey = hotkey(0x28, cmdShift, u"something else"_s);
    // Stands first in the list, so the search has to pass over a clone without a hotkey before it
    // reaches a match.
    const CloneInstance none = cloneNamed(u"None"_s);
    CloneStudioViewModel &studio = makeModel();
    studio.setClones({none, first, second});

    // A null identifier leaves out no clone, so the first of the two equal keys is reported,
    // although all three labels differ.
    EXPECT_EQ(studio.desktopActions().conflictingHotkeyOwner(hotkey(0x28, cmdShift, u"another label"_s), QUuid()), u"First"_s);
    // Leaves First out, as when its own hotkey is being edited: a clone is not in conflict with
    // itself, and the next match is named.
    EXPECT_EQ(studio.desktopActions().conflictingHotkeyOwner(hotkey(0x28, cmdShift), first.id), u"Second"_s);
    // 0x100 against 0x300: the masks have to be equal, an overlap is not enough.
    EXPECT_EQ(studio.desktopActions().conflictingHotkeyOwner(hotkey(0x28, 0x100), QUuid()), std::nullopt);
    EXPECT_EQ(studio.desktopActions().conflictingHotkeyOwner(std::nullopt, QUuid()), std::nullopt);
}

// Whether a toggle adds or removes is decided by the set of pinned clones in the model, not by the
// Dock. If the two disagree, the request is still carried out in the direction the user saw, and
// the summary tells that the Dock was already there.
TEST_F(StudioTest, DockTogglesFollowTheRequestAndSayWhatTheDockDid)
{
    CloneInstance mail = cloneNamed(u"Mail"_s);
    mail.shortcutBundlePath = home.filePath(u"Apps/Mail.app"_s);
    mail.shortcutBundleIdentifier = u"com.tavenmoor.parvel.instance.mail-1234abcd"_s;
    CloneStudioViewModel &studio = makeModel();
    studio.setClones({mail});
    // Asks the Dock itself, so that the model's own set is not checked against itself.
    const auto inDock = [&] { return DockPinService::isPinned(mail.shortcutBundlePath); };
    // Runs one toggle and checks that report, toast and pinned set tell the same story. The word
    // for a pinned step is a parameter because it changes with the language.
    const auto toggle = [&](const QString &summary, bool pinned, const QString &pinnedWord = u"Pinned"_s) {
        ASSERT_TRUE(finishes(studio.desktopActions().toggleDockPin(mail)));
        // Copied out of the optional, so the checks do not depend on the model keeping this
        // report.
        const CloneActionReport report = *studio.activeActionReport();
        EXPECT_EQ(report.summary, summary);
        EXPECT_EQ(report.outcome, CloneStepOutcome::success);
        EXPECT_EQ(studio.toastMessage(), summary);
        EXPECT_FALSE(studio.toastIsError());
        EXPECT_EQ(studio.dockPinnedCloneIDs().contains(mail.id), pinned);
        EXPECT_EQ(report.steps.first().detail, pinned ? pinnedWord : u"Unpinned"_s);
    };

    toggle(u"✓ Added \"Mail\" to the Dock"_s, true);
    EXPECT_EQ(studio.activeActionReport()->actionTitle, u"Add to Dock: Mail"_s);
    EXPECT_EQ(studio.activeActionReport()->steps.first().title, u"Adding Mail.app to Dock…"_s);
    EXPECT_TRUE(inDock());
    toggle(u"✓ Removed \"Mail\" from the Dock"_s, false);
    EXPECT_EQ(studio.activeActionReport()->actionTitle, u"Remove from Dock: Mail"_s);
    EXPECT_EQ(studio.activeActionReport()->steps.first().title, u"Updating favorite-apps & refreshing Dock…"_s);
    EXPECT_FALSE(inDock());

    // The Dock changed behind the model's back.
    DockPinService::addToDock(mail.shortcutBundlePath);
    // The model still holds Mail as unpinned, so this is a request to add. The Dock has it
    // already, the set catches up, and the outcome counts as a success.
    toggle(u"✓ \"Mail\" is already pinned in the Dock"_s, true);
    DockPinService::removeFromDock(mail.shortcutBundlePath);
    // The reverse case: the set says pinned, so the toggle removes and finds nothing to remove.
    toggle(u"✓ \"Mail\" was not in the Dock"_s, false);
    studio.setLanguage(VantoLanguage::tr);
    toggle(u"✓ \"Mail\" Dock'a eklendi"_s, true, u"Sabitlendi"_s);
    EXPECT_EQ(studio.activeActionReport()->actionTitle, u"Dock'a Ekle: Mail"_s);

    // A refresh brings the set in line with the Dock.
    CloneInstance chat = cloneNamed(u"Chat"_s);
    chat.shortcutBundlePath = home.filePath(u"Apps/Chat.app"_s);
    // The previous toggle pinned Mail, so the model's set now holds Mail while the Dock holds
    // Chat.
    DockPinService::removeFromDock(mail.shortcutBundlePath);
    DockPinService::addToDock(chat.shortcutBundlePath);
    studio.setClones({mail, chat});
    ASSERT_TRUE(finishes(studio.backgroundRefresh().refreshDockPinStates()));
    // Mail has left the set and Chat has entered it, so the refresh replaces the set instead of
    // adding to it.
    EXPECT_EQ(studio.dockPinnedCloneIDs(), CloneIDSet{chat.id});
}

// Without a dock the model says why, in its language; nothing is pinned, and a toggle only says
// so. A change the desktop refuses ends in a failure, not a success.
TEST_F(StudioTest, WithoutADockNothingClaimsToBePinned)
{
    CloneInstance mail = cloneNamed(u"Mail"_s);
    mail.shortcutBundlePath = home.filePath(u"Apps/Mail.app"_s);
    FakeDock dock;
    dock.available = false;
    CloneStudioViewModel &studio = makeModel();
    studio.setClones({mail});
    // Watches from before the first refresh, to prove that one refresh announces the reason once.
    QSignalSpy reasons(&studio, &CloneStudioViewModel::dockUnavailableReasonChanged);
    EXPECT_TRUE(studio.dockUnavailableReason().isEmpty()) << "known after the first refresh";
    ASSERT_TRUE(finishes(studio.backgroundRefresh().refreshDockPinStates()));
    EXPECT_EQ(reasons.size(), 1);
    EXPECT_EQ(studio.dockUnavailableReason(), u"This desktop has no dock to pin to."_s);
    studio.setLanguage(VantoLanguage::tr);
    // No refresh took place in between, so the reason follows the language without asking the
    // desktop again.
    EXPECT_EQ(studio.dockUnavailableReason(), u"Bu masaüstünde sabitlenecek bir dock yok."_s);

    ASSERT_TRUE(finishes(studio.desktopActions().toggleDockPin(mail)));
    EXPECT_EQ(studio.toastMessage(), u"Bu masaüstünde sabitlenecek bir dock yok."_s);
    EXPECT_TRUE(studio.toastIsError());
    EXPECT_TRUE(studio.dockPinnedCloneIDs().isEmpty());
    // The toggle stops before it tries to change the dock, rather than trying and failing.
    EXPECT_EQ(dock.writes, 0);

    // Now there is a dock, but it rejects changes. Availability and refusal are separate: the
    // first shows up as a reason after a refresh, the second as a failed report after a toggle.
    dock.available = true;
    dock.refusal = u"\"favorite-apps\" of org.gnome.shell is locked"_s;
    ASSERT_TRUE(finishes(studio.backgroundRefresh().refreshDockPinStates()));
    EXPECT_TRUE(studio.dockUnavailableReason().isEmpty());
    ASSERT_TRUE(finishes(studio.desktopActions().toggleDockPin(mail)));
    EXPECT_EQ(studio.activeActionReport()->outcome, CloneStepOutcome::failure);
    EXPECT_TRUE(studio.toastIsError());
    // The set changes with what the dock accepted, so a refused pin leaves it empty.
    EXPECT_TRUE(studio.dockPinnedCloneIDs().isEmpty());
}

// A chosen folder is normalised, checked and then stored. Refused and cancelled choices must leave
// the settings, the settings file and the menu bar callback untouched, which is why a copy of the
// settings is taken first.
TEST_F(StudioTest, TheDataRootRefusesProtectedAndRelativeFoldersAndStoresTheNormalisedOne)
{
    CloneStudioViewModel &studio = makeModel();
    QList<bool> menuBarCalls;
    studio.setOnMenuBarVisibilityChanged([&](bool visible) { menuBarCalls.append(visible); });
    const ParvelSettings before = studio.settings();
    const QString settingsFile = ParvelPaths::appSupportRoot() + u"/settings.json"_s;

    // The same protected area, once written with a tilde and once as a full path: the check has to
    // work on the expanded path.
    prompts->answers = {u"~/.local/share/Other"_s, home.dataHome() + u"/Data"_s};
    for (int i = 0; i < 2; ++i) {
        // Cleared on each pass, or the second refusal could be satisfied by the toast of the
        // first.
        studio.setToastMessage(std::nullopt);
        studio.desktopActions().chooseDefaultProfilesDirectory();
        EXPECT_EQ(studio.toastMessage(), u"Avoid ~/.local/share/ — applications keep their own data there."_s);
        EXPECT_TRUE(studio.toastIsError());
    }
    ASSERT_EQ(prompts->asked.size(), 2);
    // A reference into the list of questions, used up before the next question is asked, since
    // adding to the list may move its elements.
    const Prompts::OpenPanel &panel = prompts->asked.first();
    EXPECT_EQ(panel.choose, Prompts::OpenPanel::Choose::folder);
    EXPECT_EQ(panel.title, u"Choose Default Root Folder for Clone Data Profiles"_s);
    EXPECT_TRUE(panel.message.startsWith(u"Choose a folder outside ~/.local/share/"_s));
    EXPECT_EQ(panel.startDirectory, before.defaultProfilesDirectoryPath);

    // Cancelled, or a relative answer: nothing happens.
    studio.setToastMessage(std::nullopt);
    prompts->answers = {std::nullopt, u"Relative/Data"_s};
    studio.desktopActions().chooseDefaultProfilesDirectory();
    studio.desktopActions().chooseDefaultProfilesDirectory();
    EXPECT_EQ(studio.toastMessage(), std::nullopt);
    EXPECT_EQ(studio.settings(), before);
    EXPECT_FALSE(QFileInfo::exists(settingsFile));
    EXPECT_TRUE(menuBarCalls.isEmpty());

    QDir().mkpath(home.filePath(u"Clone Data"_s));
    // Becomes the folder Clone Data in the home folder: the tilde is expanded, Work/.. cancels out
    // and the trailing slash is dropped.
    prompts->answers = {u"~/Work/../Clone Data/"_s};
    studio.desktopActions().chooseDefaultProfilesDirectory();
    const QString chosen = home.filePath(u"Clone Data"_s);
    EXPECT_EQ(studio.settings().defaultProfilesDirectoryPath, chosen);
    // Settings are written after the action returns, so the file is read once the save has landed.
    ASSERT_TRUE(savesLand());
    // A new store reads from disk, which proves the value was saved and not just kept in memory.
    EXPECT_EQ(ParvelStore(ParvelPaths::appSupportRoot()).loadSettings().defaultProfilesDirectoryPath, chosen);
    EXPECT_EQ(studio.toastMessage(), u"New clones keep their data in Clone Data; existing profiles stay where they are. "
                                     u"To move one, use Browse / Move… in its inspector."_s);
    EXPECT_FALSE(studio.toastIsError());
    // Exactly one call for the single accepted choice; the refused and cancelled ones added none.
    EXPECT_EQ(menuBarCalls, QList<bool>{true});
    // The bookmark is looked up by the normalised path, the same text that the settings hold.
    EXPECT_TRUE(studio.bookmarkStore().hasBookmark(chosen));
}

// Shortcuts are not held to the rule for data folders: a place below .local/share, refused in the
// previous test, is stored here.
TEST_F(StudioTest, TheShortcutsFolderAcceptsAnyFolder)
{
    CloneStudioViewModel &studio = makeModel();
    QList<bool> menuBarCalls;
    studio.setOnMenuBarVisibilityChanged([&](bool visible) { menuBarCalls.append(visible); });
    const QString protectedFolder = home.filePath(u".local/share/Shortcuts"_s);
    prompts->answers = {protectedFolder};
    // Set before the question is asked, because the panel's title is worded in the language of
    // that moment.
    studio.setLanguage(VantoLanguage::tr);
    studio.desktopActions().chooseOutputDirectory();
    ASSERT_EQ(prompts->asked.size(), 1);
    EXPECT_EQ(prompts->asked.first().title, u"Klon Kısayolları İçin Varsayılan Klasörü Seçin"_s);
    EXPECT_TRUE(prompts->asked.first().message.isEmpty());
    EXPECT_EQ(studio.settings().defaultOutputDirectoryPath, protectedFolder);
    ASSERT_TRUE(savesLand());
    EXPECT_EQ(ParvelStore(ParvelPaths::appSupportRoot()).loadSettings().defaultOutputDirectoryPath, protectedFolder);
    EXPECT_EQ(studio.toastMessage(), u"Kısayol klasörü güncellendi: Shortcuts"_s);
    EXPECT_EQ(menuBarCalls, QList<bool>{true});
}

// A choice is accepted by its suffix and by its kind on disk together: a .app has to be a folder
// and a .desktop has to be a file. An accepted one opens the create wizard with its path filled
// in.
TEST_F(StudioTest, BrowsingTakesOnlyAnApplicationBundle)
{
    // The capital suffix shows that case is ignored when the bundle is recognised.
    ASSERT_TRUE(QDir().rename(FixtureApps::make(home.path(), FixtureApps::plain(u"Loud"_s)), home.filePath(u"Loud.APP"_s)));
    QDir().mkpath(home.filePath(u"Folder"_s));
    FileTesting::writeFile(home.filePath(u"File.app"_s), "not a folder");
    CloneStudioViewModel &studio = makeModel();

    // A folder without the suffix, a file with it, and a cancelled panel, taken in this order by
    // the three calls.
    prompts->answers = {home.filePath(u"Folder"_s), home.filePath(u"File.app"_s), std::nullopt};
    for (int i = 0; i < 3; ++i)
        studio.desktopActions().presentBrowseAppPanel();
    EXPECT_FALSE(studio.showCreateWizard());
    const Prompts::OpenPanel &panel = prompts->asked.first();
    EXPECT_EQ(panel.choose, Prompts::OpenPanel::Choose::applicationBundle);
    EXPECT_EQ(panel.title, u"Select an Application (.desktop or .app) to Clone"_s);
    // Each refused choice says why; the cancelled panel says nothing.
    ASSERT_EQ(prompts->alerts.size(), 2);
    for (const Prompts::Alert &alert : std::as_const(prompts->alerts))
        EXPECT_EQ(alert.message, u"Not an Application"_s);
    EXPECT_EQ(prompts->alerts.first().informativeText,
              home.filePath(u"Folder"_s) +
                  u" is neither an application bundle (a folder named “Name.app”) nor a desktop entry (“name.desktop”). Choose the application itself."_s);
    // Compares just as many characters as the path has: the alert must begin with the refused
    // path, whatever follows.
    EXPECT_EQ(prompts->alerts.last().informativeText.left(home.filePath(u"File.app"_s).size()), home.filePath(u"File.app"_s));
    // No folder of applications: the dialog opens at home or where the last choice was made.
    EXPECT_TRUE(panel.startDirectory.isEmpty()) << panel.startDirectory.toStdString();

    prompts->answers = {home.filePath(u"Loud.APP"_s)};
    studio.desktopActions().presentBrowseAppPanel();
    EXPECT_TRUE(studio.showCreateWizard());
    EXPECT_EQ(studio.wizardInitialKind(), CloneKind::appInstance);
    EXPECT_EQ(studio.wizardPreselectedAppPath(), home.filePath(u"Loud.APP"_s));

    // A desktop entry file is an application too; a folder named like one is not.
    FileTesting::writeFile(home.filePath(u"viewer.desktop"_s), "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true\n");
    QDir().mkpath(home.filePath(u"folder.desktop"_s));
    // Closed again, so that an open wizard afterwards can come only from the choices below.
    studio.setShowCreateWizard(false);
    prompts->answers = {home.filePath(u"folder.desktop"_s)};
    studio.desktopActions().presentBrowseAppPanel();
    EXPECT_FALSE(studio.showCreateWizard());
    prompts->answers = {home.filePath(u"viewer.desktop"_s)};
    studio.desktopActions().presentBrowseAppPanel();
    EXPECT_TRUE(studio.showCreateWizard());
    EXPECT_EQ(studio.wizardPreselectedAppPath(), home.filePath(u"viewer.desktop"_s));
}

TEST_F(StudioTest, RevealingTheShortcutsFolderMakesItFirst)
{
    // The request to the file manager travels over D-Bus, so without a running bus there is
    // nothing to observe.
    if (!bus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    FileManagerProbe fileManager;
    // The probe has to be in place before the reveal, or the request would have no receiver.
    ASSERT_TRUE(fileManager.isReady());

    CloneStudioViewModel &studio = makeModel();
    ParvelSettings settings = studio.settings();
    // A nested folder with a space in its name, so that creation and the path sent over the bus
    // are both put to the test.
    settings.defaultOutputDirectoryPath = home.filePath(u"Parvel Apps/New"_s);
    studio.setSettings(settings);
    studio.desktopActions().revealOutputFolder();
    EXPECT_TRUE(QFileInfo(settings.defaultOutputDirectoryPath).isDir());
    EXPECT_EQ(fileManager.nextRequest(), FileManagerProbe::request(u"ShowItems"_s, settings.defaultOutputDirectoryPath));
}

// Both questions fall back to the harmless answer: askForLocation gives no value unless it gets a
// usable path, and confirmDiscardingWizardInput gives true for an explicit discard alone.
TEST_F(StudioTest, PanelsAnswerFullNormalisedPathsAndTypedInputGoesOnlyWhenTheUserSaysSo)
{
    CloneStudioViewModel &studio = makeModel();
    CloneDesktopActions &desktop = studio.desktopActions();
    const Prompts::OpenPanel folderPanel{Prompts::OpenPanel::Choose::folder, u"Folder"_s, {}, {}};
    // One answer for each call below: dots to resolve, a relative path to refuse, a tilde to
    // expand, and a cancelled panel.
    prompts->answers = {home.filePath(u"a/../b/./c"_s), u"relative/c"_s, u"~/d"_s, std::nullopt};
    EXPECT_EQ(desktop.askForLocation(folderPanel), home.filePath(u"b/c"_s));
    EXPECT_EQ(desktop.askForLocation(folderPanel), std::nullopt);
    EXPECT_EQ(desktop.askForLocation(folderPanel), QDir::homePath() + u"/d"_s);
    EXPECT_EQ(desktop.askForLocation(folderPanel), std::nullopt);

    // Discard, keep editing, and a question closed without an answer.
    prompts->alertAnswers = {0, 1};
    EXPECT_TRUE(desktop.confirmDiscardingWizardInput());
    EXPECT_FALSE(desktop.confirmDiscardingWizardInput());
    EXPECT_FALSE(desktop.confirmDiscardingWizardInput());
    ASSERT_EQ(prompts->alerts.size(), 3);
    EXPECT_EQ(prompts->alerts.first().message, u"Discard what you typed?"_s);

    // With nothing to ask through, nothing is chosen and nothing thrown away.
    model.reset();
    CloneStudioServices silent = services();
    silent.prompts = nullptr;
    // The earlier reference to the desktop actions belonged to the model that was reset, so the
    // calls below go through the new one.
    model = std::make_unique<CloneStudioViewModel>(std::move(silent));
    EXPECT_EQ(model->desktopActions().askForLocation(folderPanel), std::nullopt);
    EXPECT_FALSE(model->desktopActions().confirmDiscardingWizardInput());
}

TEST_F(StudioTest, ADataFolderIsMadeAndShownOnlyForAFullPathAndOneNotShownIsAnError)
{
    QStringList shown;
    bool opens = true;
    CloneStudioServices revealing = services();
    // Stands in for the file manager: it records each path, and the flag decides whether opening
    // is reported as successful.
    revealing.revealInFileManager = [&](const QString &path) {
        shown.append(path);
        return opens;
    };
    model = std::make_unique<CloneStudioViewModel>(std::move(revealing));
    CloneDesktopActions &desktop = model->desktopActions();

    CloneInstance mail = cloneNamed(u"Mail"_s);
    // The trailing slash is there to be dropped: the path shown below comes without it.
    mail.profileDirectoryPath = home.filePath(u"Data/Mail/"_s);
    ASSERT_TRUE(finishes(desktop.showDataFolder(mail)));
    EXPECT_TRUE(QFileInfo(home.filePath(u"Data/Mail"_s)).isDir());
    EXPECT_EQ(shown, QStringList{home.filePath(u"Data/Mail"_s)});
    EXPECT_FALSE(model->toastMessage().has_value());

    // A blank or relative record would land in the working folder: nothing is made or shown.
    const QString workingFolder = QDir::currentPath();
    // Moved to the test's home, so that a relative path resolved by mistake would create its
    // folder where the check below looks for it. The old folder is put back afterwards, because
    // the setting belongs to the whole process.
    QDir::setCurrent(home.path());
    for (const QString &path : {QString(), u"Relative/Mail"_s}) {
        mail.profileDirectoryPath = path;
        ASSERT_TRUE(finishes(desktop.showDataFolder(mail)));
    }
    QDir::setCurrent(workingFolder);
    EXPECT_FALSE(QFileInfo::exists(home.filePath(u"Relative"_s)));
    // Still the single entry from the full path above.
    EXPECT_EQ(shown.size(), 1);

    // Nothing on the desktop could open it: an error toast names the folder.
    opens = false;
    desktop.revealInFileManager(home.filePath(u"Data"_s));
    EXPECT_EQ(shown.last(), home.filePath(u"Data"_s));
    // Built by the same function and language as the model's text, so the check follows the
    // wording when it changes.
    EXPECT_EQ(model->toastMessage(), vantoFolderNotOpenedText(home.filePath(u"Data"_s), model->language()));
    EXPECT_TRUE(model->toastIsError());
}
