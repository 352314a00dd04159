// The kit's application start: the menus as the studio has them, and a kit application.
#include "ProbeCommands.h"

#include "VantoKit/Chrome/VantoAppActivationDelegate.h"
#include "VantoKit/Chrome/VantoAppKitLauncher.h"
#include "VantoKit/Chrome/VantoAppMenuController.h"
#include "VantoKit/Feedback/VantoFeedbackService.h"
#include "VantoKit/Foundation/Notifications/VantoNotificationCenter.h"
#include "VantoKit/FoundationUI/Text/VantoActionText.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QThread>

namespace ProbeCommands {
using namespace Qt::StringLiterals;

namespace {

// Prints a menu depth first, each line led by the path of titles down to it. A submenu gets its
// own line under its parent, then its items follow under the longer path: "File: Recent", then
// "File/Recent: Item 1".
void dumpMenu(QMenu *menu, const QString &path)
{
    // Menus may fill or update themselves on this signal, so it is sent by hand before the actions
    // are read; nothing is shown on screen.
    emit menu->aboutToShow();
    for (QAction *action : menu->actions()) {
        if (!action->isVisible())
            continue;
        if (action->isSeparator()) {
            print(path + u": —"_s);
            continue;
        }
        const QString title = vantoShownText(action->text());
        const QKeySequence shortcut = action->shortcut();
        // A disabled action with a shortcut reads "File: Close [Ctrl+W] (disabled)". PortableText
        // keeps the shortcut's spelling the same in every locale.
        print(path + u": "_s + title +
              (shortcut.isEmpty() ? QString() : u" ["_s + shortcut.toString(QKeySequence::PortableText) + u']') +
              (action->isEnabled() ? QString() : u" (disabled)"_s));
        if (QMenu *submenu = action->menu())
            dumpMenu(submenu, path + u'/' + title);
    }
}

// Builds the main menu from the options without running an application, and prints the titles on
// one line, then the items of each menu. Returns 2 for an unknown language and 0 otherwise.
int menuDump(const QStringList &arguments)
{
    const auto language = VantoLanguage::fromRawValue(option(arguments, u"--lang"_s, u"en"_s));
    if (!language) {
        fail(u"unknown language"_s);
        return 2;
    }
    VantoMainMenuDescription description;
    description.appName = option(arguments, u"--app"_s, u"Parvel"_s);
    description.language = [language] { return *language; };
    // The handler does nothing; the flag only decides whether the description has one.
    if (flag(arguments, u"--settings"_s))
        description.onOpenSettings = [] {};
    // Text that is not a number becomes 0, which adds no items; "--file-items 2" adds "Item 1" and
    // "Item 2".
    const int fileItems = option(arguments, u"--file-items"_s, u"0"_s).toInt();
    for (int number = 1; number <= fileItems; ++number)
        description.fileMenuItems.append(VantoMenuElement::Item{[number] { return u"Item %1"_s.arg(number); }});
    for (const QString &title : options(arguments, u"--custom"_s))
        description.customMenus.append(VantoCustomMenu(title, {}));
    // The submenu goes into the last --custom menu, so the flag has no effect without one.
    if (flag(arguments, u"--language-submenu"_s) && !description.customMenus.isEmpty())
        description.customMenus.last().elements.append(
            VantoMenuElement::languageSubmenu([language] { return *language; }, [](VantoLanguage) {}));
    description.closeWindowKeyEquivalent = u"w"_s;
    description.closeWindowModifiers = VantoModifier::command;

    VantoAppMenuController controller(std::move(description));
    QStringList titles;
    for (QMenu *menu : controller.menus()) {
        // The titles are read after this signal too, so they are as current as the items printed
        // below.
        emit menu->aboutToShow();
        titles.append(vantoShownText(menu->title()));
    }
    print(u"menus: "_s + titles.join(u", "_s));
    for (QMenu *menu : controller.menus())
        dumpMenu(menu, vantoShownText(menu->title()));
    return 0;
}

// The probe's delegate: the kit's activation delegate, saying what happens.
class ProbeDelegate : public VantoAppActivationDelegate {
public:
    explicit ProbeDelegate(int busySeconds) : m_busySeconds(busySeconds) {}

    // The kit's own launch work runs first, so "launched" is printed after it is done.
    void applicationDidFinishLaunching() override
    {
        VantoAppActivationDelegate::applicationDidFinishLaunching();
        print(u"launched"_s);
        if (m_busySeconds <= 0)
            return;
        // The main thread does nothing else for that long, as a studio deep in work would.
        print(u"busy"_s);
        // This blocks the event loop: events that arrive meanwhile wait until after "free", which
        // lets a test see how a busy application is treated.
        QThread::sleep(m_busySeconds);
        print(u"free"_s);
    }
    void applicationOpenURLs(const QList<QUrl> &urls) override
    {
        // One line per address, in encoded form, so a space prints as %20.
        for (const QUrl &url : urls)
            print(u"open "_s + url.toString(QUrl::FullyEncoded));
    }

private:
    int m_busySeconds;
};

// Starts a real kit application whose window, delegate and notifications report to standard
// output, and returns the launcher's result. The window is owned here and so outlives the run.
int kitApp(const QStringList &arguments)
{
    std::unique_ptr<QMainWindow> window;
    if (!flag(arguments, u"--no-window"_s)) {
        window = std::make_unique<QMainWindow>();
        window->setWindowTitle(u"Probe"_s);
        window->resize(320, 200);
        window->show();
    }
    auto delegate = std::make_unique<ProbeDelegate>(option(arguments, u"--busy-seconds"_s, u"0"_s).toInt());
    // Connected before the delegate is handed over below; moving the pointer does not move the
    // object, so the connection holds.
    QObject::connect(delegate.get(), &VantoAppActivationDelegate::broughtToFront,
                     [](QWidget *shown) { print(u"raised "_s + shown->windowTitle()); });
    QObject::connect(&VantoNotificationCenter::shared(), &VantoNotificationCenter::reopenStudioWindow,
                     [] { print(u"reopen-notification"_s); });
    VantoMainMenuDescription menus;
    menus.appName = VantoFeedbackService::resolvedCurrentAppName(Platform::Bundle::main(), u"kit-probe"_s);
    menus.closeWindowKeyEquivalent = u"w"_s;
    QStringList items;
    // What remains after the options are the items to open. The value of --busy-seconds has no
    // dashes of its own and must be left out by comparison: "--busy-seconds 5 notes.txt" leaves
    // only "notes.txt".
    for (const QString &argument : arguments)
        if (!argument.startsWith(u"--"_s) && !options(arguments, u"--busy-seconds"_s).contains(argument))
            items.append(argument);
    return VantoAppKitLauncher::run(*qApp, std::move(delegate), std::move(menus), items);
}

// Runs during static initialisation, so both commands are known before main begins.
const bool chromeCommandsRegistered = [] {
    add(u"menu-dump"_s, Needs::Widgets,
        u"menu-dump --app NAME --lang CODE [--settings] [--file-items N] [--custom TITLE]... [--language-submenu]   "
        u"the main menu, one line per item"_s,
        menuDump);
    add(u"kit-app"_s, Needs::Widgets,
        u"kit-app [--no-window] [--busy-seconds N] [ITEM]...   a kit application with one main window \"Probe\"; prints what its delegate does"_s,
        kitApp);
    return true;
}();

} // namespace

} // namespace ProbeCommands
