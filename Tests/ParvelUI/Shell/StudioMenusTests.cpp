/*
 * Checks the studio's menus without a user: the helpers emit aboutToShow on a menu, then read its
 * items as text or pick one to trigger. The fixture builds a delegate first and a menu controller
 * from the delegate's menus second, and the tests compare what the menus show with the state of
 * the delegate's view model. Control runs both ways: a change in the model must show in the items,
 * and a triggered item or shortcut must change the model. The chosen language is shared between
 * model, kit and stored preference, so the language tests check all three. Tests that need the
 * window launch the delegate first.
 */
#include "Parvel/Window/CloneStudioWindowController.h"
#include "Parvel/App/ParvelAppDelegate.h"
#include "Parvel/App/ParvelMain.h"
#include "Parvel/ViewModel/StudioText.h"
#include "Platform/System/UserDefaults.h"
#include "ShellTesting.h"
#include "Support/LanguageEnvironment.h"
#include "VantoKit/Chrome/VantoAppMenuController.h"
#include "VantoKit/Foundation/Notifications/VantoNotificationCenter.h"
#include "VantoKit/FoundationUI/Localization/VantoLanguagePicker.h"
#include "VantoKit/FoundationUI/Text/VantoActionText.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The menu as it is about to open: "title<TAB>shortcut", "(off)" after a disabled item, "—"
// for separators, "▸ " before a submenu.
QStringList dump(QMenu *menu)
{
    // No menu pops up in these tests, so the signal is emitted by hand; anything that refreshes
    // the items on opening runs before they are read.
    emit menu->aboutToShow();
    QStringList lines;
    for (QAction *action : menu->actions()) {
        if (!action->isVisible())
            continue;
        if (action->isSeparator()) {
            lines.append(u"—"_s);
            continue;
        }
        QString line = (action->menu() ? u"▸ "_s : QString()) + vantoShownText(action->text());
        // PortableText spells a shortcut the same on every platform and in every language, so the
        // Turkish lists can expect "Ctrl+Return" as the English ones do.
        if (!action->shortcut().isEmpty())
            line += u'\t' + action->shortcut().toString(QKeySequence::PortableText);
        // The mark has to stay at the very end of the line, after the shortcut: the selection test
        // recognises disabled items by this suffix.
        if (!action->isEnabled())
            line += u" (off)"_s;
        lines.append(line);
    }
    return lines;
}

QStringList titles(const VantoAppMenuController &controller)
{
    QStringList titles;
    for (QMenu *menu : controller.menus()) {
        emit menu->aboutToShow();
        titles.append(vantoShownText(menu->title()));
    }
    return titles;
}

// Opens the menu and returns the first item whose shown text equals the title, which must be in
// the language in force. Without a match the failure is recorded, the test runs on, and the result
// is null.
QAction *action(QMenu *menu, const QString &title)
{
    emit menu->aboutToShow();
    for (QAction *candidate : menu->actions())
        if (vantoShownText(candidate->text()) == title)
            return candidate;
    ADD_FAILURE() << "no item " << title.toStdString();
    return nullptr;
}

class StudioMenus : public StudioTest {
protected:
    StudioMenus()
    {
        delegate = std::make_unique<ParvelAppDelegate>(services(), tray);
        // Set before the controller is built, so the menus start out with English titles.
        delegate->viewModel().setLanguage(VantoLanguage::en);
        controller = std::make_unique<VantoAppMenuController>(ParvelMain::menus(*delegate));
        controller->installOnEveryMainWindow();
    }
    ~StudioMenus() override
    {
        // The controller was built from the delegate's menus, so it goes before the delegate.
        controller.reset();
        delegate.reset();
    }

    CloneStudioViewModel &vm() { return delegate->viewModel(); }
    // Positions follow the menu bar order that the first test pins: 0 Parvel, 1 File, 2 Edit, 3
    // Clones, 4 Window. Moving a menu means changing these indexes too.
    QMenu *fileMenu() const { return controller->menus().at(1); }
    QMenu *clonesMenu() const { return controller->menus().at(3); }

    // Declared ahead of the delegate and the controller, so it is in place before they are built
    // and outlasts them.
    LanguageEnvironment languages{"en"};
    // The fixture keeps its own share, which lets the language test hand the same tray to a second
    // delegate.
    std::shared_ptr<FakeTray> tray = std::make_shared<FakeTray>();
    std::unique_ptr<ParvelAppDelegate> delegate;
    std::unique_ptr<VantoAppMenuController> controller;
};

} // namespace

// Nothing is selected or running here, hence the "(off)" marks on the items that need a clone.
TEST_F(StudioMenus, TitlesOrderAndShortcutsInEnglishAndTurkish)
{
    EXPECT_EQ(titles(*controller), (QStringList{u"Parvel"_s, u"File"_s, u"Edit"_s, u"Clones"_s, u"Window"_s}));
    EXPECT_EQ(dump(controller->menus().at(0)).constFirst(), u"Settings…\tCtrl+,"_s);
    EXPECT_EQ(dump(fileMenu()), (QStringList{
                                    u"New App Clone (×1 / ×2 / ×3)…\tCtrl+N"_s,
                                    u"New Isolated Web App…\tCtrl+Shift+N"_s,
                                    u"—"_s,
                                    u"Browse Any Application to Clone…\tCtrl+O"_s,
                                    u"Open Shortcuts Folder in File Manager\tCtrl+Shift+F"_s,
                                    u"—"_s,
                                    u"Export Selected Clone Backup…\tCtrl+Shift+E (off)"_s,
                                    u"Import Clone from Backup (.zip)…\tCtrl+Shift+I"_s,
                                }));
    EXPECT_EQ(dump(clonesMenu()), (QStringList{
                                      u"Launch / Focus Selected\tCtrl+Return (off)"_s,
                                      u"Stop Selected Clone\tCtrl+. (off)"_s,
                                      u"Stop All Running Clones\tCtrl+Shift+. (off)"_s,
                                      u"Rebuild Selected Shortcut\tCtrl+B (off)"_s,
                                      u"Delete Selected Clone…\tCtrl+Backspace (off)"_s,
                                      u"—"_s,
                                      u"Run Health Check (Doctor)\tCtrl+Shift+D"_s,
                                      u"Rescan Installed Apps\tCtrl+R"_s,
                                      u"—"_s,
                                      u"▸ Language"_s,
                                  }));
    // The window is not launched in this test, and both items that act on a window are expected to
    // be off. Later entries of this menu are not compared.
    EXPECT_EQ(dump(controller->menus().at(4)).mid(0, 2), (QStringList{u"Minimize\tCtrl+M (off)"_s, u"Close Window\tCtrl+W (off)"_s}));

    // The same controller is read again, nothing is rebuilt: titles must change in place while
    // shortcuts, order and enabled states stay as they were.
    vm().setLanguage(VantoLanguage::tr);
    EXPECT_EQ(titles(*controller), (QStringList{u"Parvel"_s, u"Dosya"_s, u"Düzen"_s, u"Klonlar"_s, u"Pencere"_s}));
    EXPECT_EQ(dump(controller->menus().at(0)).constFirst(), u"Ayarlar…\tCtrl+,"_s);
    EXPECT_EQ(dump(fileMenu()), (QStringList{
                                    u"Yeni Uygulama Klonu (×1 / ×2 / ×3)…\tCtrl+N"_s,
                                    u"Yeni İzole Web Uygulaması…\tCtrl+Shift+N"_s,
                                    u"—"_s,
                                    u"Klonlanacak Uygulamayı Seç…\tCtrl+O"_s,
                                    u"Kısayollar Klasörünü Dosya Yöneticisinde Aç\tCtrl+Shift+F"_s,
                                    u"—"_s,
                                    u"Seçili Klonu Yedekle…\tCtrl+Shift+E (off)"_s,
                                    u"Yedekten Klon İçe Aktar (.zip)…\tCtrl+Shift+I"_s,
                                }));
    EXPECT_EQ(dump(clonesMenu()), (QStringList{
                                      u"Seçili Klonu Başlat / Odakla\tCtrl+Return (off)"_s,
                                      u"Seçili Klonu Durdur\tCtrl+. (off)"_s,
                                      u"Tüm Çalışan Klonları Durdur\tCtrl+Shift+. (off)"_s,
                                      u"Seçili Kısayolu Yeniden Oluştur\tCtrl+B (off)"_s,
                                      u"Seçili Klonu Sil…\tCtrl+Backspace (off)"_s,
                                      u"—"_s,
                                      u"Sağlık Denetimi Çalıştır\tCtrl+Shift+D"_s,
                                      u"Kurulu Uygulamaları Tara\tCtrl+R"_s,
                                      u"—"_s,
                                      u"▸ Dil"_s,
                                  }));
}

TEST_F(StudioMenus, SelectedCloneItemsFollowTheSelectionAndTheRunningState)
{
    const CloneInstance idle = cloneNamed(u"Idle"_s);
    const CloneInstance busy = cloneNamed(u"Busy"_s);
    vm().setClones({idle, busy});
    // Reopens the Clones menu at each call and reduces its first five items, those before the
    // separator, to "on" or "off".
    const auto states = [&] {
        QStringList off;
        for (const QString &line : dump(clonesMenu()).mid(0, 5))
            off.append(line.endsWith(u" (off)"_s) ? u"off"_s : u"on"_s);
        return off.join(u' ');
    };
    // Launch, stop selected, stop all, rebuild, delete.
    EXPECT_EQ(states(), u"off off off off off"_s);
    vm().setSelectedCloneID(idle.id);
    // Idle is selected but not running, so launch, rebuild and delete are on and both stop items
    // stay off.
    EXPECT_EQ(states(), u"on off off on on"_s);

    const auto process = runAs(busy);
    ASSERT_TRUE(finishes(vm().refreshRuntimeStatuses()));
    // Asserted apart from the menu, so that a process that was not detected is told from a menu
    // that did not follow.
    ASSERT_TRUE(vm().isRunning(busy.id));
    // Busy runs while Idle is still selected: "Stop All" turns on, "Stop Selected" does not.
    EXPECT_EQ(states(), u"on off on on on"_s);
    vm().setSelectedCloneID(busy.id);
    EXPECT_EQ(states(), u"on on on on on"_s);
}

TEST_F(StudioMenus, AnItemThatIsNoLongerEnabledDoesNothingWhenTriggered)
{
    const CloneInstance clone = cloneNamed(u"Mail"_s);
    vm().setClones({clone});
    vm().setSelectedCloneID(clone.id);
    QAction *remove = action(clonesMenu(), u"Delete Selected Clone…"_s);
    // Fetching this item opens the menu a second time while the first pointer is still held, so
    // the test relies on items surviving a reopening.
    QAction *stopAll = action(clonesMenu(), u"Stop All Running Clones"_s);
    ASSERT_TRUE(remove && stopAll);
    ASSERT_TRUE(remove->isEnabled());

    // The selection goes while the menu still shows the item enabled.
    vm().setSelectedCloneID({});
    // No aboutToShow is emitted between clearing the selection and this call, so refusing the
    // deletion cannot rest on the state set when the menu opened.
    remove->trigger();
    stopAll->trigger();
    settle();
    EXPECT_FALSE(vm().pendingDeleteClone());
    EXPECT_FALSE(vm().activeActionReport());

    // The counterpart: with the selection back, the same item does ask for the deletion, so the
    // silence above was not a dead item.
    vm().setSelectedCloneID(clone.id);
    action(clonesMenu(), u"Delete Selected Clone…"_s)->trigger();
    ASSERT_TRUE(vm().pendingDeleteClone());
    EXPECT_EQ(vm().pendingDeleteClone()->id, clone.id);
}

TEST_F(StudioMenus, ItemsThatOpenSomethingShowTheWindowFirstAndTheOthersDoNot)
{
    delegate->applicationDidFinishLaunching();
    QMainWindow *window = delegate->windowController()->window();
    ASSERT_TRUE(window);
    window->close();
    ASSERT_FALSE(window->isVisible());

    // Comes first because it must leave the closed window closed; the next item brings the window
    // up.
    action(fileMenu(), u"Open Shortcuts Folder in File Manager"_s)->trigger();
    EXPECT_FALSE(window->isVisible());
    action(fileMenu(), u"New Isolated Web App…"_s)->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(vm().showCreateWizard());
    EXPECT_EQ(vm().wizardInitialKind(), CloneKind::webApp);
    EXPECT_FALSE(vm().wizardPreselectedAppPath());

    // Back to a closed window and no wizard, so that the window showing again can be put down to
    // the Settings item.
    vm().setShowCreateWizard(false);
    window->close();
    action(controller->menus().at(0), u"Settings…"_s)->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(vm().showSettingsSheet());
}

TEST_F(StudioMenus, TheLanguageSubmenuMarksTheLanguageInForceAndSwitchesEveryTitle)
{
    QMenu *languages = action(clonesMenu(), u"Language"_s)->menu();
    ASSERT_TRUE(languages);
    QStringList entries = dump(languages);
    // The system entry is the one ticked even though the fixture has called setLanguage with
    // English. The name in brackets comes from the "en" environment.
    EXPECT_EQ(entries.constFirst(), u"✓ System Language (English)"_s);
    EXPECT_EQ(entries.filter(u"✓ "_s).size(), 1);

    QAction *turkish = nullptr;
    // An unticked entry begins with the language's own name, so a prefix is enough; once ticked,
    // the text would begin with "✓ " instead.
    for (QAction *entry : languages->actions())
        if (vantoShownText(entry->text()).startsWith(u"Türkçe"_s))
            turkish = entry;
    ASSERT_TRUE(turkish);
    turkish->trigger();
    EXPECT_EQ(vm().language(), VantoLanguage::tr);
    EXPECT_EQ(VantoLanguage::storedPreferenceCode(), u"tr"_s);
    EXPECT_EQ(titles(*controller).at(3), u"Klonlar"_s);
    // Looked up afresh under its Turkish title, since action() compares the text shown now.
    languages = action(clonesMenu(), u"Dil"_s)->menu();
    entries = dump(languages);
    EXPECT_EQ(entries.filter(u"✓ "_s), QStringList{u"✓ Türkçe (Turkish)"_s});
    EXPECT_TRUE(entries.constFirst().startsWith(u"Sistem Dili ("_s)) << entries.constFirst().toStdString();
}

// Wherever the language is chosen, the studio shows the one the kit holds and stores, and a
// choice is announced and taken once.
TEST_F(StudioMenus, TheStudioShowsTheKitsLanguageWhereverItIsChosen)
{
    // Greek is the system language for this test. No explicit choice below uses it, so a shown
    // "el" can come only from a system entry.
    languages.set("LANGUAGE", "el");
    // At start: the stored preference.
    Platform::UserDefaults::standard().setValue(VantoLanguage::defaultsKey(), u"de"_s);
    // The fixture's delegate was built before the preference was stored, so both objects are built
    // anew to exercise the start with "de".
    controller.reset();
    delegate.reset();
    delegate = std::make_unique<ParvelAppDelegate>(services(), tray);
    controller = std::make_unique<VantoAppMenuController>(ParvelMain::menus(*delegate));
    EXPECT_EQ(vm().language(), VantoLanguage::de);
    EXPECT_EQ(VantoLanguage::current(), VantoLanguage::de);

    delegate->applicationDidFinishLaunching();
    // The picker is looked up inside the window, so the settings sheet has to be up first.
    vm().setShowSettingsSheet(true);
    settle();
    QMainWindow *window = delegate->windowController()->window();
    ASSERT_TRUE(window);
    auto *picker = window->findChild<VantoLanguagePicker *>(u"languagePicker"_s);
    ASSERT_TRUE(picker);
    QComboBox *entries = picker->comboBox();

    // The system entry comes first in the picker and in the submenu (the submenu is the last
    // item of the Clones menu, titled in the language in force).
    const auto pick = [entries](const QString &code) {
        // An empty code stands for the system entry at index 0. findData gives -1 for an unknown
        // code, which the assertion catches; it leaves this lambda, not the whole test.
        const int index = code.isEmpty() ? 0 : entries->findData(code);
        ASSERT_GE(index, 0);
        entries->setCurrentIndex(index);
        // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the test
        // has to emit it itself.
        emit entries->activated(index);
    };
    const auto fromSubmenu = [this](const QString &code) {
        emit clonesMenu()->aboutToShow();
        QMenu *submenu = clonesMenu()->actions().constLast()->menu();
        ASSERT_TRUE(submenu);
        emit submenu->aboutToShow();
        const QList<QAction *> items = submenu->actions();
        QAction *chosen = code.isEmpty() ? items.constFirst() : nullptr;
        const QString name = code.isEmpty() ? QString() : VantoLanguage::fromRawValue(code)->displayName();
        // Takes the first entry that ends with the language's display name; matching at the end
        // keeps a tick in front from mattering. With an empty code the first entry is already
        // chosen and the loop changes nothing.
        for (QAction *item : items)
            if (!chosen && !item->isSeparator() && vantoShownText(item->text()).endsWith(name))
                chosen = item;
        ASSERT_TRUE(chosen);
        chosen->trigger();
    };
    // The language shown and the code stored are kept apart because they differ for a system
    // entry: "el" is shown while "system" is stored.
    struct Choice {
        const char *where;
        std::function<void()> choose;
        VantoLanguage shown;
        QString stored;
    };
    // Order matters: starting from de, the languages run tr, el, fr, el, ja, it. Each differs from
    // the one before, so each choice is a real change and must be announced exactly once.
    const QList<Choice> choices{
        {"the settings picker", [&] { pick(u"tr"_s); }, VantoLanguage::tr, u"tr"_s},
        {"the settings picker's system entry", [&] { pick({}); }, VantoLanguage::el, u"system"_s},
        {"the Language submenu", [&] { fromSubmenu(u"fr"_s); }, VantoLanguage::fr, u"fr"_s},
        {"the Language submenu's system entry", [&] { fromSubmenu({}); }, VantoLanguage::el, u"system"_s},
        {"the model", [&] { vm().setLanguage(VantoLanguage::ja); }, VantoLanguage::ja, u"ja"_s},
        {"another control of the kit", [] { VantoLanguage::setCurrent(VantoLanguage::it); }, VantoLanguage::it, u"it"_s},
    };
    for (const Choice &choice : choices) {
        // The spies are made anew for each choice, before it is made, so their counts start at
        // zero.
        QSignalSpy announced(&VantoNotificationCenter::shared(), &VantoNotificationCenter::languageDidChange);
        QSignalSpy taken(&vm(), &CloneStudioViewModel::languageChanged);
        choice.choose();
        // Lets pending work finish before counting, so a second announcement that arrives late is
        // counted too.
        settle();
        const std::string shown = choice.shown.rawValue().toStdString();
        EXPECT_EQ(vm().language().rawValue().toStdString(), shown) << choice.where;
        EXPECT_EQ(VantoLanguage::current().rawValue().toStdString(), shown) << choice.where;
        EXPECT_EQ(VantoLanguage::storedPreferenceCode().toStdString(), choice.stored.toStdString()) << choice.where;
        EXPECT_EQ(announced.count(), 1) << choice.where;
        EXPECT_EQ(taken.count(), 1) << choice.where;
        EXPECT_EQ(window->windowTitle().toStdString(), StudioText::windowTitle(choice.shown).toStdString()) << choice.where;
        // The open picker must follow choices made elsewhere as well: index 0 for "system",
        // otherwise the entry that holds the stored code.
        EXPECT_EQ(entries->currentIndex(), choice.stored == u"system"_s ? 0 : entries->findData(choice.stored))
            << choice.where;
    }
}

TEST_F(StudioMenus, ShortcutsActOnlyWhileTheirItemIsEnabledAndLeaveTextEditingAlone)
{
    const CloneInstance clone = cloneNamed(u"Mail"_s);
    vm().setClones({clone});
    vm().setSelectedCloneID(clone.id);
    delegate->applicationDidFinishLaunching();
    QMainWindow *window = delegate->windowController()->window();
    window->activateWindow();
    // Focus and shortcuts depend on the window being active, so the test stops here if it does not
    // become so.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    settle();

    // The first focus is the window's invisible sink, not the search field with its caret.
    auto *search = window->findChild<QLineEdit *>(u"searchText"_s);
    ASSERT_TRUE(search);
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), u"vantoInitialFocusSink"_s);

    // In the search field Ctrl+Backspace deletes a word; the clone stays.
    search->setFocus();
    QTest::keyClicks(search, u"slack work"_s);
    // The field and the Delete item share this key. With the focus in the field the text wins:
    // "slack work" becomes "slack ".
    QTest::keyClick(search, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(search->text(), u"slack "_s);
    EXPECT_FALSE(vm().pendingDeleteClone());

    // A clone the search hides is not acted on: nothing to delete.
    window->setFocus();
    // "Mail" is still the selected clone but does not match the search "slack ". The focus has
    // left the field, so this time the key is not taken as text editing.
    settle();
    QTest::keyClick(window, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_FALSE(vm().pendingDeleteClone());

    // Elsewhere it asks to delete the selected clone (listed again once the search is cleared).
    vm().setSearchQuery({});
    search->clear();
    search->clearFocus();
    window->setFocus();
    settle();
    QTest::keyClick(window, Qt::Key_Backspace, Qt::ControlModifier);
    ASSERT_TRUE(vm().pendingDeleteClone());
    // The delete sheet came up over the window; it goes and the window is active again.
    vm().setPendingDeleteClone(std::nullopt);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    // Stop all: nothing while nothing runs.
    QTest::keyClick(window, Qt::Key_Period, Qt::ControlModifier | Qt::ShiftModifier);
    // Settling first gives an unwanted report time to appear before its absence is checked.
    settle();
    EXPECT_FALSE(vm().activeActionReport());
    const auto process = runAs(clone);
    ASSERT_TRUE(finishes(vm().refreshRuntimeStatuses()));
    // No menu is opened between the refresh and this key press, so the item must have become
    // enabled from the running state alone, without aboutToShow.
    QTest::keyClick(window, Qt::Key_Period, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(vm().activeActionReport());
    // The title carries the number of clones being stopped, here the one started above.
    EXPECT_EQ(vm().activeActionReport()->actionTitle, u"Stop All Running Clones (1)"_s);
}
