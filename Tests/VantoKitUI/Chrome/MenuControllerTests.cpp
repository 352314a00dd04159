/*
 * Checks the menus built by VantoAppMenuController and the key mapping behind their shortcuts. A
 * controller test fills in a VantoMainMenuDescription, builds the controller from it, and finds
 * menus and actions by their shown titles. The description's closures read local variables by
 * reference, so a test changes the program's state by assigning to them. opened() then stands for
 * the user opening a menu: item states and the window list are brought up to date at that moment,
 * so it has to be called before they are read.
 */
#include "Platform/Desktop/UrlOpener.h"
#include "Platform/System/ProjectVersion.h"
#include "Platform/System/UserDefaults.h"
#include "Support/LanguageEnvironment.h"
#include "Support/QtPrinters.h"
#include "Support/Screenshots.h"
#include "VantoKit/Chrome/VantoAppMenuController.h"
#include "VantoKit/Chrome/VantoKeyEquivalent.h"
#include "VantoKit/Foundation/Logging/VantoAppLogger.h"
#include "VantoKit/FoundationUI/Text/VantoActionText.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Titles are compared as vantoShownText gives them, so a caller writes a single & where the menu's
// own title holds &&. Null if no menu has the title.
QMenu *menuTitled(const VantoAppMenuController &controller, const QString &title)
{
    for (QMenu *menu : controller.menus())
        if (vantoShownText(menu->title()) == title)
            return menu;
    return nullptr;
}

// The menu as it is about to open; separators show as "—".
QStringList opened(QMenu *menu)
{
    // Emitting the signal runs the controller's handlers at once, without a popup on the screen
    // that would take the keyboard.
    emit menu->aboutToShow();
    QStringList titles;
    // Hidden actions stay in actions(), so they are left out here; a hidden item shows up as a
    // missing title.
    for (QAction *action : menu->actions())
        if (action->isVisible())
            titles.append(action->isSeparator() ? u"—"_s : vantoShownText(action->text()));
    return titles;
}

// Searches this menu only, not its submenus, and finds hidden and disabled actions too. The first
// match wins, and null means there is none.
QAction *actionTitled(QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions())
        if (vantoShownText(action->text()) == title)
            return action;
    return nullptr;
}

// A main window with a line edit and a plain text field, shown and active.
struct EditingWindow {
    // The tests declare this after the controller, so the window is destroyed before the
    // controller whose menus it shows.
    QMainWindow window;
    QLineEdit *line = new QLineEdit;
    QPlainTextEdit *plain = new QPlainTextEdit;

    explicit EditingWindow(VantoAppMenuController &controller)
    {
        // The two fields are made without a parent; the layout gives them to the content and the
        // window deletes them with it.
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        layout->addWidget(line);
        layout->addWidget(plain);
        window.setCentralWidget(content);
        window.setWindowTitle(u"Editing"_s);
        controller.installMenuBar(&window);
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window, and the tests below depend on it. An ASSERT
        // cannot be used here, as it returns from the function and a constructor does not allow
        // that.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

void saveGrab(QWidget &widget, const QString &name)
{
    EXPECT_FALSE(Screenshots::save(widget.grab().toImage(), u"VantoKitUI"_s, name).isEmpty());
}

// A fixed English starting point. The tests change fields of the returned value before they build
// a controller from it, and "Parvel" comes back in titles such as "Hide Parvel".
VantoMainMenuDescription described(const QString &appName = u"Parvel"_s)
{
    VantoMainMenuDescription description;
    description.appName = appName;
    description.language = [] { return VantoLanguage(VantoLanguage::en); };
    description.closeWindowKeyEquivalent = u"w"_s;
    return description;
}

} // namespace

TEST(VantoKeyEquivalent, MapsAppKitKeysAndMasksToQtShortcuts)
{
    using M = quint64;
    const M command = VantoModifier::command;
    // Command comes out as Ctrl, control as Meta and option as Alt. A capital letter counts as
    // Shift, so "N" with command alone gives Ctrl+Shift+N. The last three rows, an empty key, two
    // characters and a control character that names no key, all give an empty shortcut.
    const struct {
        QString key;
        M modifiers;
        QString expected;
    } cases[] = {
        {u"n"_s, command, u"Ctrl+N"_s},
        {u"n"_s, command | VantoModifier::shift, u"Ctrl+Shift+N"_s},
        {u"N"_s, command, u"Ctrl+Shift+N"_s},
        {u"h"_s, command | VantoModifier::option, u"Ctrl+Alt+H"_s},
        {u"k"_s, command | VantoModifier::control, u"Meta+Ctrl+K"_s},
        {u","_s, command, u"Ctrl+,"_s},
        {u"."_s, command | VantoModifier::shift, u"Ctrl+Shift+."_s},
        {u"\r"_s, command, u"Ctrl+Return"_s},
        {QString(QChar(0x08)), command, u"Ctrl+Backspace"_s},
        {QString(QChar(0xf704)), 0, u"F1"_s},
        {u"ü"_s, command, u"Ctrl+Ü"_s},
        {u""_s, command, u""_s},
        {u"ab"_s, command, u""_s},
        {QString(QChar(0x01)), command, u""_s},
    };
    // The portable form is the same on every platform and in every language, unlike the native
    // one.
    for (const auto &c : cases)
        EXPECT_EQ(vantoShortcut(c.key, c.modifiers).toString(QKeySequence::PortableText), c.expected)
            << qPrintable(c.key) << " " << c.modifiers;
}

TEST(VantoAppMenuController, AKeyThatNamesNoKeyGivesNoShortcutAndALogLine)
{
    LanguageEnvironment environment("en");
    // The log is looked up by application name; a name that no other test here uses keeps their
    // entries out of the count.
    VantoMainMenuDescription description = described(u"MenuLogProbe"_s);
    description.fileMenuItems = {VantoMenuElement::Item{.title = [] { return u"Odd"_s; }, .keyEquivalent = u"\x01"_s},
                                 VantoMenuElement::Item{.title = [] { return u"Plain"_s; }, .keyEquivalent = u""_s}};
    VantoAppMenuController controller(description);
    QMenu *file = menuTitled(controller, u"File"_s);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(actionTitled(file, u"Odd"_s)->shortcut().isEmpty());
    EXPECT_TRUE(actionTitled(file, u"Plain"_s)->shortcut().isEmpty());
    const auto entries = VantoAppLogger::shared(u"MenuLogProbe"_s).recentEntries(10, VantoLogLevel::debug);
    // Both items end up without a shortcut, but only "\x01" is worth a log line: an empty key is
    // the normal way to ask for none.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().category, u"menu"_s);
    EXPECT_TRUE(entries.first().message.contains(u"\"Odd\""_s)) << qPrintable(entries.first().message);
}

TEST(VantoAppMenuController, OverriddenUndoGoesToTheFocusedTextFieldAndDuplicateAlwaysRuns)
{
    LanguageEnvironment environment("en");
    int undos = 0;
    int duplicates = 0;
    VantoMainMenuDescription description = described();
    // canUndo answers false throughout, so when Undo is enabled below, that can only come from the
    // focused text field.
    description.editOverrides = VantoEditMenuOverrides{.undo = [&] { ++undos; },
                                                       .canUndo = [] { return false; },
                                                       .duplicate = [&] { ++duplicates; }};
    VantoAppMenuController controller(description);
    QMenu *edit = menuTitled(controller, u"Edit"_s);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(opened(edit), (QStringList{u"Undo"_s, u"Redo"_s, u"—"_s, u"Cut"_s, u"Copy"_s, u"Paste"_s, u"Duplicate"_s,
                                         u"Select All"_s}));
    QAction *undo = actionTitled(edit, u"Undo"_s);
    QAction *duplicate = actionTitled(edit, u"Duplicate"_s);
    EXPECT_EQ(duplicate->shortcut(), QKeySequence(u"Ctrl+D"_s));

    EditingWindow window(controller);
    // A plain widget takes the focus, so that neither text field has it.
    window.window.centralWidget()->setFocus();
    opened(edit);
    EXPECT_FALSE(undo->isEnabled()); // canUndo answers false and no text field has the focus

    window.line->setFocus();
    QTest::keyClicks(window.line, u"typed"_s);
    ASSERT_EQ(window.line->text(), u"typed"_s);
    // Opened again because the states read before belong to the earlier focus.
    opened(edit);
    EXPECT_TRUE(undo->isEnabled());
    // The typed letters make up a single undo step, so one trigger empties the field. The
    // override's counter stays at zero, since the field took the command.
    undo->trigger();
    EXPECT_EQ(window.line->text(), QString());
    EXPECT_EQ(undos, 0);

    // Duplicate runs whether or not text is being edited, from the menu and from its key.
    duplicate->trigger();
    // The second of the two runs counted below. The field stays empty, so the key press did not
    // reach it as text.
    QTest::keyClick(window.line, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(duplicates, 2);
    EXPECT_EQ(window.line->text(), QString());

    // Without a text field in focus the override runs.
    window.window.centralWidget()->setFocus();
    window.line->clearFocus();
    ASSERT_FALSE(VantoAppMenuController::isTextInputFocused());
    undo->trigger();
    EXPECT_EQ(undos, 0); // still disabled: canUndo says no
    saveGrab(window.window, u"menu-bar-with-edit-overrides"_s);
}

TEST(VantoAppMenuController, StandardEditItemsActOnTheFocusedTextField)
{
    LanguageEnvironment environment("en");
    VantoAppMenuController controller(described());
    QMenu *edit = menuTitled(controller, u"Edit"_s);
    EditingWindow window(controller);
    QAction *selectAll = actionTitled(edit, u"Select All"_s);
    QAction *copy = actionTitled(edit, u"Copy"_s);
    QAction *undo = actionTitled(edit, u"Undo"_s);

    window.plain->setFocus();
    opened(edit);
    EXPECT_FALSE(selectAll->isEnabled()); // nothing to select
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(actionTitled(edit, u"Paste"_s)->isEnabled());

    QTest::keyClicks(window.plain, u"some words"_s);
    // Undo and Select All follow the document: typing has given them something to act on, while
    // Copy still waits for a selection.
    opened(edit);
    EXPECT_TRUE(selectAll->isEnabled());
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(copy->isEnabled()); // no selection yet
    selectAll->trigger();
    EXPECT_EQ(window.plain->textCursor().selectedText(), u"some words"_s);
    opened(edit);
    EXPECT_TRUE(copy->isEnabled());

    // The selection from Select All is still there, so it is the read-only state alone that turns
    // Cut off.
    window.plain->setReadOnly(true);
    opened(edit);
    EXPECT_FALSE(actionTitled(edit, u"Cut"_s)->isEnabled());
    EXPECT_FALSE(actionTitled(edit, u"Paste"_s)->isEnabled());

    // A password field gives nothing away.
    window.line->setEchoMode(QLineEdit::Password);
    window.line->setText(u"secret"_s);
    window.line->setFocus();
    // With the text selected, only the echo mode can hold Copy back. Select All reveals nothing
    // and stays enabled.
    window.line->selectAll();
    opened(edit);
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_TRUE(selectAll->isEnabled());
}

// Qt does not ask a closed menu's items again before their shortcut fires: the controller
// asks them at the key press.
TEST(VantoAppMenuController, AShortcutActsExactlyWhenItsItemIsEnabledAtTheKeyPress)
{
    LanguageEnvironment environment("en");
    bool enabled = true;
    bool hidden = false;
    int runs = 0;
    int deletes = 0;
    VantoMainMenuDescription description = described();
    // The arguments of item() run: title, key, modifiers, enabled, hidden, skip while editing
    // text, action. Delete passes empty closures for enabled and hidden and counts as enabled and
    // visible; its true is what leaves the key to a text field.
    description.customMenus = {VantoCustomMenu(
        u"Clones"_s, {VantoMenuElement::item([] { return u"Rebuild Selected Shortcut"_s; }, u"b"_s, VantoModifier::command,
                                             [&] { return enabled; }, [&] { return hidden; }, false, [&] { ++runs; }),
                      VantoMenuElement::item([] { return u"Delete Selected Clone…"_s; }, QString(QChar(0x08)),
                                             VantoModifier::command, {}, {}, true, [&] { ++deletes; })})};
    VantoAppMenuController controller(description);
    QMenu *clones = menuTitled(controller, u"Clones"_s);
    EditingWindow window(controller);
    window.window.centralWidget()->setFocus();

    opened(clones);
    enabled = false; // since the menu last opened
    QTest::keyClick(&window.window, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(runs, 0);
    enabled = true; // the menu is not opened again
    QTest::keyClick(&window.window, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);
    // enabled is still true here, so being hidden is enough to stop the shortcut.
    hidden = true;
    QTest::keyClick(&window.window, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(opened(clones), QStringList{u"Delete Selected Clone…"_s});
    hidden = false;
    EXPECT_EQ(opened(clones).size(), 2);

    // Skipped while editing text: the key stays with the text field (it deletes a word).
    QTest::keyClick(&window.window, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(deletes, 1);
    window.line->setFocus();
    QTest::keyClicks(window.line, u"two words"_s);
    // The field handles this key itself and deletes the word before the cursor: "two words"
    // becomes "two ".
    QTest::keyClick(window.line, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(window.line->text(), u"two "_s);
    opened(clones);
    // No enabled closure was given, so the item is off only because a text field has the focus.
    EXPECT_FALSE(actionTitled(clones, u"Delete Selected Clone…"_s)->isEnabled());
    // A disabled item chosen anyway does nothing.
    actionTitled(clones, u"Delete Selected Clone…"_s)->trigger();
    EXPECT_EQ(deletes, 1);
}

TEST(VantoAppMenuController, LanguageSubmenuIsRebuiltAtEveryOpening)
{
    LanguageEnvironment environment("en_US.UTF-8");
    // Serves both as the menus' language and as the submenu's current choice. The selection
    // handler writes to it, so the next opening sees the new language.
    VantoLanguage shown = VantoLanguage::en;
    QList<VantoLanguage> selected;
    VantoMainMenuDescription description = described();
    description.language = [&] { return shown; };
    description.customMenus = {VantoCustomMenu(
        [&] { return shown == VantoLanguage::tr ? u"Klonlar"_s : u"Clones"_s; },
        {VantoMenuElement::languageSubmenu([&] { return shown; }, [&](VantoLanguage language) {
            selected.append(language);
            shown = language;
        })})};
    VantoAppMenuController controller(description);
    QMenu *clones = menuTitled(controller, u"Clones"_s);
    ASSERT_NE(clones, nullptr);
    QAction *languageItem = clones->actions().value(0);
    ASSERT_NE(languageItem->menu(), nullptr);
    QMenu *language = languageItem->menu();
    EXPECT_EQ(vantoShownText(language->title()), u"Language"_s);

    const QStringList entries = opened(language);
    // The count includes separators, such as the one at index 1.
    ASSERT_EQ(entries.size(), 39);
    EXPECT_EQ(entries.first(), u"✓ System Language (English)"_s);
    EXPECT_EQ(entries.filter(u"✓"_s).size(), 1);
    EXPECT_EQ(entries.at(1), u"—"_s);

    // Kept for its address only, to compare with the first action after the rebuild; it must not
    // be used once the list has been made anew.
    QAction *first = language->actions().first();
    // One trigger has two effects: the callback receives the language, and its code is stored in
    // the user defaults.
    actionTitled(language, u"Türkçe (Turkish)"_s)->trigger();
    EXPECT_EQ(selected, QList<VantoLanguage>{VantoLanguage::tr});
    EXPECT_EQ(Platform::UserDefaults::standard().value(VantoLanguage::defaultsKey()).toString(), u"tr"_s);

    // A new list at the next opening, with the mark on the chosen language and the titles in it.
    const QStringList turkish = opened(language);
    EXPECT_NE(language->actions().first(), first);
    // The words turn Turkish, but the name in brackets stays English, as it names the system's
    // language and not the chosen one.
    EXPECT_EQ(turkish.first(), u"Sistem Dili (English)"_s);
    EXPECT_EQ(turkish.filter(u"✓"_s), QStringList{u"✓ Türkçe (Turkish)"_s});
    EXPECT_EQ(vantoShownText(language->title()), u"Dil"_s);
    // A menu bar in a window shows every title at once in the new language, none opened.
    QCoreApplication::processEvents();
    QStringList titles;
    for (QMenu *menu : controller.menus())
        titles.append(vantoShownText(menu->title()));
    EXPECT_EQ(titles, (QStringList{u"Parvel"_s, u"Düzen"_s, u"Klonlar"_s, u"Pencere"_s}));
    opened(clones);
    EXPECT_EQ(vantoShownText(languageItem->text()), u"Dil"_s);

    // The system entry: "system" stays stored while the application takes English.
    language->actions().first()->trigger();
    // The callback gets the language that "system" stands for here, English from the environment,
    // while the defaults keep the word itself.
    EXPECT_EQ(selected.last(), VantoLanguage(VantoLanguage::en));
    EXPECT_EQ(Platform::UserDefaults::standard().value(VantoLanguage::defaultsKey()).toString(), u"system"_s);
    EXPECT_EQ(opened(language).first(), u"✓ System Language (English)"_s);
}

TEST(VantoAppMenuController, SendFeedbackOpensTheFeatureRequestPage)
{
    LanguageEnvironment environment("en");
    environment.set("TAVENMOOR_FEEDBACK_BASE_URL", "http://127.0.0.1:9");
    // This list hides the helper function opened() for the rest of the test.
    QList<QUrl> opened;
    // Receives the address instead of a browser, for as long as the recorder lives; returning true
    // reports it as opened.
    Platform::UrlOpener::ScopedHandler recorder([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    VantoMainMenuDescription description = described(u"Kit & Co"_s);
    description.language = [] { return VantoLanguage(VantoLanguage::tr); };
    VantoAppMenuController controller(description);
    QMenu *application = controller.menus().first();
    // Qt reads a single & in a menu title as the mark of a mnemonic, so one in a name has to be
    // doubled to be shown.
    EXPECT_EQ(application->title(), u"Kit && Co"_s);
    QAction *feedback = actionTitled(application, u"Geri Bildirim & Fikir Gönder…"_s);
    ASSERT_NE(feedback, nullptr);
    feedback->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().path(), u"/tr/geri-bildirim"_s);
    const QUrlQuery query(opened.first());
    EXPECT_EQ(query.queryItemValue(u"type"_s), u"feature"_s);
    // The name is reduced for the query: "Kit & Co" loses its capitals, its spaces and the &, and
    // becomes "kitco".
    EXPECT_EQ(query.queryItemValue(u"app"_s), u"kitco"_s);
    // The test program has no bundle, so no version keys: the project's own version.
    EXPECT_EQ(query.queryItemValue(u"version"_s), QLatin1String(Platform::ProjectVersion::shortVersion));
}

TEST(VantoAppMenuController, WindowMenuListsTheWindowsAndHideMinimisesThem)
{
    LanguageEnvironment environment("en");
    VantoAppMenuController controller(described());
    QMenu *window = controller.windowsMenu();
    QMainWindow first;
    first.setWindowTitle(u"First & Best"_s);
    QMainWindow second;
    second.setWindowTitle(u"Second"_s);
    // A tool window is shown beside the two main windows to prove that the list and Hide both pass
    // over it.
    QWidget tool(nullptr, Qt::Tool);
    tool.setWindowTitle(u"Tool"_s);
    // The casts give the braced list one element type, without which the loop would not compile.
    for (QWidget *shown : {static_cast<QWidget *>(&first), static_cast<QWidget *>(&second), &tool})
        shown->show();
    controller.installMenuBar(&first);
    controller.installMenuBar(&second);
    controller.installMenuBar(&second); // once per window
    // If the second installation had added the menus again, the bar would hold twice as many
    // actions as there are menus.
    EXPECT_EQ(second.menuBar()->actions().size(), controller.menus().size());
    // One set of menus, shown in every main window.
    EXPECT_EQ(first.menuBar()->actions().first()->menu(), second.menuBar()->actions().first()->menu());
    // The check mark in the window list follows the active window, so the second has to be active
    // before the menu opens.
    second.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));

    EXPECT_EQ(opened(window), (QStringList{u"Minimize"_s, u"Close Window"_s, u"—"_s, u"Bring All to Front"_s, u"—"_s,
                                           u"First & Best"_s, u"Second"_s}));
    EXPECT_TRUE(actionTitled(window, u"Second"_s)->isChecked());
    EXPECT_FALSE(actionTitled(window, u"First & Best"_s)->isChecked());
    // Five fixed rows, separators included, and two windows make 7; a list that was added to would
    // be longer.
    EXPECT_EQ(opened(window).size(), 7); // the list is made anew, not added to
    saveGrab(second, u"main-window-menu-bar"_s);
    QMenu *application = controller.menus().first();
    // popup() returns at once, where exec() would block the test until the menu closed.
    application->popup(second.mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(application));
    saveGrab(*application, u"application-menu"_s);
    application->hide();

    actionTitled(controller.menus().first(), u"Hide Parvel"_s)->trigger();
    EXPECT_TRUE(first.isMinimized());
    EXPECT_TRUE(second.isMinimized());
    EXPECT_FALSE(tool.isMinimized());
    QAction *hideOthers = actionTitled(controller.menus().first(), u"Hide Others"_s);
    // Refreshes the application menu, so that the state of Hide Others is the one shown at
    // opening.
    opened(controller.menus().first());
    EXPECT_FALSE(hideOthers->isEnabled());
    actionTitled(controller.menus().first(), u"Show All"_s)->trigger();
    EXPECT_FALSE(first.isMinimized());
    EXPECT_FALSE(second.isMinimized());

    // The entry comes from the last opening of the window menu, and choosing it has to activate
    // that window.
    actionTitled(window, u"First & Best"_s)->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
    // Close Window acts on the active window, so the menu is opened again now that the first
    // window is in front. The second must stay visible.
    opened(window);
    actionTitled(window, u"Close Window"_s)->trigger();
    EXPECT_FALSE(first.isVisible());
    EXPECT_TRUE(second.isVisible());
}
