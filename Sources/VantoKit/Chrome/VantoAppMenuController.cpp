/*
 * Builds one set of menus from a description and shares it among the main windows' menu bars.
 * Actions are keys into several maps: bound items hold the application's closures, standard items
 * hold a text or window command, and further maps hold titles, hidden conditions and submenu
 * builders. Opening a menu refreshes its titles, contents and states; a key press refreshes just
 * the items with shortcuts. A triggered action has its state checked once more before it runs. Map
 * entries must be removed before their actions are deleted.
 */
#include "VantoKit/Chrome/VantoAppMenuController.h"

#include "VantoKit/Chrome/VantoAppKitLauncher.h"
#include "VantoKit/Chrome/VantoKeyEquivalent.h"
#include "VantoKit/Chrome/VantoWindows.h"
#include "VantoKit/Feedback/VantoFeedbackService.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/Logging/VantoAppLogger.h"
#include "VantoKit/Foundation/Notifications/VantoNotificationCenter.h"
#include "VantoKit/FoundationUI/Text/VantoActionText.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QThread>

using namespace Qt::StringLiterals;

VantoAppMenuController::VantoAppMenuController(VantoMainMenuDescription description, QObject *parent)
    : QObject(parent)
    , m_description(std::move(description))
{
    // The application menu must be the first entry in m_menus, because installMenuBar looks for
    // that one to tell whether a window already has the menus. The later order of appends is the
    // order in the bar.
    buildApplicationMenu();
    if (!m_description.fileMenuItems.isEmpty()) {
        QMenu *file = newMenu(kitTitle(u"File"_s, u"Dosya"_s));
        m_menus.append(file);
        appendElements(m_description.fileMenuItems, file);
    }
    QMenu *edit = newMenu(kitTitle(u"Edit"_s, u"Düzen"_s));
    m_menus.append(edit);
    populateEditMenu(edit, m_description.editOverrides);
    for (const VantoCustomMenu &custom : std::as_const(m_description.customMenus)) {
        QMenu *menu = newMenu(custom.title);
        m_menus.append(menu);
        appendElements(custom.elements, menu);
    }
    buildWindowsMenu();
    // Filtering on the application object lets eventFilter see key and show events of its widgets,
    // so a QApplication must exist before this controller is made.
    qApp->installEventFilter(this);
    // A menu bar in the window shows its titles all the time: they follow a language change
    // at once, on a later turn, once the application has taken the new language itself.
    connect(&VantoNotificationCenter::shared(), &VantoNotificationCenter::languageDidChange, this,
            [this] { QMetaObject::invokeMethod(this, &VantoAppMenuController::applyLanguage, Qt::QueuedConnection); });
}

// Only the titles in the bar are renewed here. Item texts wait until their menu is about to show,
// and the application menu has no updater, so it keeps the application's name.
void VantoAppMenuController::applyLanguage()
{
    for (QMenu *menu : std::as_const(m_menus))
        if (const auto title = m_menuTitleUpdaters.value(menu))
            menu->setTitle(vantoActionText(title()));
}

// The top-level menus have no parent and a menu bar does not take ownership of them, so they are
// deleted here. Their actions and submenus are children and go with them.
VantoAppMenuController::~VantoAppMenuController() { qDeleteAll(m_menus); }

// Returns a closure instead of a text, so the language is asked for at each call. Without a
// language function in the description, VantoLanguage::current() decides. The closure captures
// this object and must not outlive it.
VantoMenuElement::Title VantoAppMenuController::kitTitle(const QString &en, const QString &tr) const
{
    return [this, en, tr] {
        const auto &language = m_description.language;
        return vantoText(en, tr, language ? language() : VantoLanguage::current());
    };
}

QMenu *VantoAppMenuController::newMenu(const VantoMenuElement::Title &title, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    if (title) {
        menu->setTitle(vantoActionText(title()));
        m_menuTitleUpdaters.insert(menu, title);
    }
    // Showing the menu is what triggers its refresh, so text, visibility and enabled state may be
    // out of date while it is closed.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { updateMenu(menu); });
    return menu;
}

QAction *VantoAppMenuController::newAction(QMenu *menu, const QString &title, const QString &keyEquivalent, quint64 modifiers)
{
    auto *action = new QAction(vantoActionText(title), menu);
    if (!keyEquivalent.isEmpty()) {
        const QKeySequence shortcut = vantoShortcut(keyEquivalent, modifiers);
        // A key equivalent that gives no shortcut still yields a usable item, and the log names
        // its first UTF-16 unit in at least four hex digits: a lone character 1 is reported as
        // U+0001. An ellipsis marks a longer string.
        if (shortcut.isEmpty()) {
            VantoAppLogger::shared(m_description.appName)
                .warn(u"The menu item \""_s + title + u"\" gets no shortcut: its key equivalent names no key (U+"_s +
                          QString::number(keyEquivalent.front().unicode(), 16).toUpper().rightJustified(4, u'0') +
                          (keyEquivalent.size() > 1 ? u"…)"_s : u")"_s),
                      u"menu"_s);
        } else {
            action->setShortcut(shortcut);
            // Key equivalents work from every window of the application, as the menu bar's do.
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
    }
    menu->addAction(action);
    connect(action, &QAction::triggered, this, [this, action] { handleMenuAction(action); });
    return action;
}

// The title closure is called without a check, so a binding must have one. Visibility is set at
// once, but the enabled condition is first asked when the menu opens, a shortcut is looked up or
// the item is triggered.
void VantoAppMenuController::addBoundItem(QMenu *menu, ItemBinding binding, const QString &keyEquivalent, quint64 modifiers)
{
    QAction *action = newAction(menu, binding.title(), keyEquivalent, modifiers);
    if (binding.isHidden)
        action->setVisible(!binding.isHidden());
    m_itemBindings.insert(action, std::move(binding));
}

void VantoAppMenuController::addStandardItem(QMenu *menu, VantoMenuElement::Title title, const QString &keyEquivalent,
                                             quint64 modifiers, StandardCommand command)
{
    // The title is evaluated before it is moved into the map; the other order would call an
    // emptied closure.
    QAction *action = newAction(menu, title(), keyEquivalent, modifiers);
    m_titleUpdaters.insert(action, std::move(title));
    m_standardCommands.insert(action, command);
    action->setEnabled(command != StandardCommand(WindowCommand::hideOthers));
}

void VantoAppMenuController::addDivider(QMenu *menu, VantoMenuElement::Condition isHidden)
{
    QAction *separator = menu->addSeparator();
    // A divider without a condition is not registered, so later refreshes leave it as it is.
    if (isHidden) {
        separator->setVisible(!isHidden());
        m_hiddenChecks.insert(separator, std::move(isHidden));
    }
}

void VantoAppMenuController::buildApplicationMenu()
{
    const QString &appName = m_description.appName;
    // An empty title registers no updater, which is why the title is set by hand on the next line.
    QMenu *menu = newMenu({});
    menu->setTitle(vantoActionText(appName));
    m_menus.append(menu);
    if (m_description.onOpenSettings) {
        VantoMenuElement::Title title = m_description.settingsTitle ? m_description.settingsTitle
                                                                    : kitTitle(u"Settings…"_s, u"Ayarlar…"_s);
        // The false is skipWhenEditingText: the settings shortcut keeps working while a text field
        // has the focus. Without onOpenSettings both the item and its divider are left out.
        addBoundItem(menu, {std::move(title), {}, {}, false, m_description.onOpenSettings}, u","_s, VantoModifier::command);
        addDivider(menu);
    }
    addBoundItem(menu,
                 {kitTitle(u"Send Feedback & Ideas…"_s, u"Geri Bildirim & Fikir Gönder…"_s), {}, {}, false,
                  [this] {
                      const auto &language = m_description.language;
                      VantoFeedbackService::openInBrowser(m_description.appName, VantoAppVersion::current(),
                                                          VantoFeedbackKind::feature,
                                                          language ? language() : VantoLanguage::current());
                  }},
                 {}, 0);
    addDivider(menu);
    addStandardItem(menu, kitTitle(u"Hide "_s + appName, appName + u" Uygulamasını Gizle"_s), u"h"_s, VantoModifier::command,
                    WindowCommand::hide);
    addStandardItem(menu, kitTitle(u"Hide Others"_s, u"Diğerlerini Gizle"_s), u"h"_s,
                    VantoModifier::command | VantoModifier::option, WindowCommand::hideOthers);
    addStandardItem(menu, kitTitle(u"Show All"_s, u"Tümünü Göster"_s), {}, 0, WindowCommand::showAll);
    addDivider(menu);
    addStandardItem(menu, kitTitle(u"Quit "_s + appName, appName + u" Uygulamasından Çık"_s), u"q"_s, VantoModifier::command,
                    WindowCommand::quit);
}

// The focused field is looked up when the item is triggered, not when the menu is built. The
// fallback action is called unchecked, so callers must pass one that is set.
VantoMenuElement::Action VantoAppMenuController::textCommandOr(VantoTextInput::Command command, VantoMenuElement::Action action)
{
    // While text is being edited the command goes to the text field, as the standard item's would.
    return [command, action = std::move(action)] {
        if (QWidget *field = VantoTextInput::focused())
            VantoTextInput::send(field, command);
        else
            action();
    };
}

void VantoAppMenuController::populateEditMenu(QMenu *menu, const std::optional<VantoEditMenuOverrides> &overrides)
{
    const VantoEditMenuOverrides given = overrides.value_or(VantoEditMenuOverrides{});
    using Text = VantoTextInput::Command;
    // An override makes a bound item that prefers the focused text field; without one the entry is
    // a standard item that works on text alone. Where no condition is passed, an overridden entry
    // such as Cut stays enabled even with no field focused.
    const auto add = [&](const QString &en, const QString &tr, const QString &key, quint64 modifiers, Text command,
                         const VantoMenuElement::Action &override, VantoMenuElement::Condition isEnabled = {}) {
        if (override)
            addBoundItem(menu, {kitTitle(en, tr), std::move(isEnabled), {}, false, textCommandOr(command, override)}, key,
                         modifiers);
        else
            addStandardItem(menu, kitTitle(en, tr), key, modifiers, command);
    };
    // Text focus is tested first, so an application that reports canUndo as false still gets an
    // enabled Undo while a field is being edited, and the command then goes to that field. A
    // missing condition counts as true.
    const auto textOr = [](VantoMenuElement::Condition condition) -> VantoMenuElement::Condition {
        return [condition] { return isTextInputFocused() || !condition || condition(); };
    };
    const quint64 command = VantoModifier::command;
    add(u"Undo"_s, u"Geri Al"_s, u"z"_s, command, Text::undo, given.undo, textOr(given.canUndo));
    add(u"Redo"_s, u"Yinele"_s, u"z"_s, command | VantoModifier::shift, Text::redo, given.redo,
        textOr(given.canRedo));
    addDivider(menu);
    add(u"Cut"_s, u"Kes"_s, u"x"_s, command, Text::cut, given.cut);
    add(u"Copy"_s, u"Kopyala"_s, u"c"_s, command, Text::copy, given.copy);
    add(u"Paste"_s, u"Yapıştır"_s, u"v"_s, command, Text::paste, given.paste);
    // Duplicate has no text command behind it, so it appears only when the application supplies an
    // action.
    if (given.duplicate)
        addBoundItem(menu, {kitTitle(u"Duplicate"_s, u"Çoğalt"_s), {}, {}, false, given.duplicate}, u"d"_s, command);
    add(u"Select All"_s, u"Tümünü Seç"_s, u"a"_s, command, Text::selectAll, given.selectAll);
}

void VantoAppMenuController::buildWindowsMenu()
{
    m_windowsMenu = newMenu(kitTitle(u"Window"_s, u"Pencere"_s));
    m_menus.append(m_windowsMenu);
    addStandardItem(m_windowsMenu, kitTitle(u"Minimize"_s, u"Küçült"_s), u"m"_s, VantoModifier::command,
                    WindowCommand::minimize);
    // The description chooses the shortcut; an empty key equivalent leaves the item without one.
    addStandardItem(m_windowsMenu, kitTitle(u"Close Window"_s, u"Pencereyi Kapat"_s), m_description.closeWindowKeyEquivalent,
                    m_description.closeWindowModifiers, WindowCommand::closeWindow);
    addDivider(m_windowsMenu);
    addStandardItem(m_windowsMenu, kitTitle(u"Bring All to Front"_s, u"Tümünü Öne Getir"_s), {}, 0,
                    WindowCommand::bringAllToFront);
}

void VantoAppMenuController::appendElements(const QList<VantoMenuElement> &elements, QMenu *menu)
{
    for (const VantoMenuElement &element : elements) {
        if (const auto *item = element.asItem()) {
            addBoundItem(menu, {item->title, item->isEnabled, item->isHidden, item->skipWhenEditingText, item->action},
                         item->keyEquivalent, item->modifiers);
        } else if (const auto *divider = element.asDivider()) {
            addDivider(menu, divider->isHidden);
        } else if (const auto *submenu = element.asSubmenu()) {
            QMenu *child = newMenu(submenu->title, menu);
            // The builder is kept so updateMenu can recreate the contents at each opening. The
            // submenu is also filled right away, so that its shortcuts are registered before
            // anyone opens it. Its title is stored for the entry as well, which lets the parent
            // refresh it.
            m_dynamicSubmenuBuilders.insert(child, submenu->items);
            m_titleUpdaters.insert(child->menuAction(), submenu->title);
            appendElements(submenu->items(), child);
            menu->addMenu(child);
        }
    }
}

// The maps hold raw pointers, so this has to run before the actions are deleted; otherwise
// refreshShortcutStates would go through dead ones. It descends into submenus, but keeps the title
// and builder of the menu passed in, which stays alive and is refilled.
void VantoAppMenuController::unregisterBindings(QMenu *menu)
{
    for (QAction *action : menu->actions()) {
        m_itemBindings.remove(action);
        m_hiddenChecks.remove(action);
        m_titleUpdaters.remove(action);
        m_standardCommands.remove(action);
        if (QMenu *submenu = action->menu()) {
            unregisterBindings(submenu);
            m_menuTitleUpdaters.remove(submenu);
            m_dynamicSubmenuBuilders.remove(submenu);
        }
    }
}

void VantoAppMenuController::installMenuBar(QMainWindow *window)
{
    QMenuBar *bar = window->menuBar();
    // All windows share the same QMenu objects. Finding the first menu in the bar means the rest
    // were added with it, so repeated calls for one window add nothing twice.
    if (bar->actions().contains(m_menus.first()->menuAction()))
        return;
    for (QMenu *menu : std::as_const(m_menus))
        bar->addMenu(menu);
}

void VantoAppMenuController::installOnEveryMainWindow()
{
    // The flag makes eventFilter cover windows shown later, while the loop handles those that
    // already exist.
    m_installsOnMainWindows = true;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *main = qobject_cast<QMainWindow *>(window); main && !VantoWindows::isPanel(main))
            installMenuBar(main);
}

bool VantoAppMenuController::eventFilter(QObject *watched, QEvent *event)
{
    // Qt looks a shortcut up only after the focus widget has seen this event: the items are
    // asked here, so a shortcut acts exactly when its item is enabled now.
    if (event->type() == QEvent::ShortcutOverride) {
        refreshShortcutStates();
    } else if (m_installsOnMainWindows && event->type() == QEvent::Show) {
        // A QMainWindow nested inside another widget is passed over by isWindow(). Showing the
        // same window again is harmless, since installMenuBar stops at a bar it has already
        // filled.
        if (auto *window = qobject_cast<QMainWindow *>(watched); window && window->isWindow() && !VantoWindows::isPanel(window))
            installMenuBar(window);
    }
    // The event is only observed; it goes on to its receiver unless the base class says otherwise.
    return QObject::eventFilter(watched, event);
}

bool VantoAppMenuController::isOnMainThread() const
{
    if (QThread::currentThread() == thread())
        return true;
    VantoAppLogger::shared(m_description.appName).error(u"A menu was used off the main thread; the call is ignored"_s, u"menu"_s);
    return false;
}

void VantoAppMenuController::updateMenu(QMenu *menu)
{
    if (!isOnMainThread())
        return;
    if (const auto title = m_menuTitleUpdaters.value(menu))
        menu->setTitle(vantoActionText(title()));
    if (const auto builder = m_dynamicSubmenuBuilders.value(menu)) {
        // Order matters: bindings go first, while the actions can still be read. Submenus are then
        // deleted explicitly, because each owns its own menu action and clear() would leave the
        // child menus alive. Only then is the menu emptied and refilled.
        unregisterBindings(menu);
        for (QAction *action : menu->actions())
            delete action->menu();
        menu->clear();
        appendElements(builder(), menu);
    }
    // This runs after a rebuild, so new items get their enabled state before they are seen; adding
    // them set only text and visibility.
    for (QAction *action : menu->actions())
        updateItem(action, true);
    if (menu == m_windowsMenu)
        updateWindowList();
}

void VantoAppMenuController::updateItem(QAction *action, bool withTitle)
{
    // Bound items carry their title and conditions in one binding and finish here. Standard items,
    // submenu entries and conditional dividers fall through to the separate maps, where a missing
    // entry means that property is left unchanged.
    if (const auto binding = m_itemBindings.constFind(action); binding != m_itemBindings.constEnd()) {
        if (withTitle)
            action->setText(vantoActionText(binding->title()));
        const bool hidden = binding->isHidden && binding->isHidden();
        action->setVisible(!hidden);
        action->setEnabled(isBindingEnabled(*binding, hidden));
        return;
    }
    if (const auto title = m_titleUpdaters.value(action); title && withTitle)
        action->setText(vantoActionText(title()));
    if (const auto isHidden = m_hiddenChecks.value(action))
        action->setVisible(!isHidden());
    if (const auto command = m_standardCommands.constFind(action); command != m_standardCommands.constEnd())
        action->setEnabled(isStandardCommandEnabled(*command));
}

// Runs on each shortcut lookup, so titles are skipped and so are items without a shortcut, which
// can wait until their menu opens.
void VantoAppMenuController::refreshShortcutStates()
{
    const QList<QAction *> bound = m_itemBindings.keys();
    const QList<QAction *> standard = m_standardCommands.keys();
    for (const QList<QAction *> *actions : {&bound, &standard})
        for (QAction *action : *actions)
            if (!action->shortcut().isEmpty())
                updateItem(action, false);
}

void VantoAppMenuController::updateWindowList()
{
    // Deleting an action also takes it out of the menu. The old separator is in the list too, and
    // none of these entries is in the binding maps, so there is nothing to unregister. Two titled,
    // visible windows give three entries: a separator and one for each window.
    qDeleteAll(m_windowEntries);
    m_windowEntries.clear();
    QList<QWidget *> windows;
    for (QWidget *window : VantoWindows::applicationWindows())
        if (!VantoWindows::isPanel(window) && window->isVisible() && !window->windowTitle().isEmpty())
            windows.append(window);
    if (windows.isEmpty())
        return;
    m_windowEntries.append(m_windowsMenu->addSeparator());
    for (QWidget *window : windows) {
        QAction *entry = m_windowsMenu->addAction(vantoActionText(window->windowTitle()));
        entry->setCheckable(true);
        entry->setChecked(window->isActiveWindow());
        // The window may be destroyed while its entry still exists; the QPointer then turns null
        // and the click does nothing.
        connect(entry, &QAction::triggered, this, [target = QPointer<QWidget>(window)] {
            if (target)
                VantoWindows::bringForward(target);
        });
        m_windowEntries.append(entry);
    }
}

bool VantoAppMenuController::isBindingEnabled(const ItemBinding &binding, bool hidden)
{
    // A hidden item counts as disabled, so its shortcut does not fire. An item with
    // skipWhenEditingText gives way whenever a text input has the focus, whatever its own
    // condition says; a missing condition means enabled.
    if (hidden || (binding.skipWhenEditingText && isTextInputFocused()))
        return false;
    return !binding.isEnabled || binding.isEnabled();
}

bool VantoAppMenuController::isStandardCommandEnabled(const StandardCommand &command)
{
    // Text commands need a focused field that currently allows them, so Copy is disabled when no
    // field has the focus.
    if (const auto *text = std::get_if<VantoTextInput::Command>(&command)) {
        const QWidget *field = VantoTextInput::focused();
        return field && VantoTextInput::allows(field, *text);
    }
    const QWidget *active = QApplication::activeWindow();
    switch (std::get<WindowCommand>(command)) {
    case WindowCommand::hide:
    case WindowCommand::showAll:
    case WindowCommand::quit:
        return true;
    case WindowCommand::hideOthers:
        return false; // other applications' windows are not ours to hide here
    case WindowCommand::minimize:
        return active && !VantoWindows::isPanel(active);
    // Close works on any active window, panels included, while Minimize leaves panels out.
    case WindowCommand::closeWindow:
        return active;
    case WindowCommand::bringAllToFront:
        return VantoWindows::hasVisibleWindows();
    }
    return false;
}

void VantoAppMenuController::handleMenuAction(QAction *action)
{
    if (!isOnMainThread())
        return;
    // Asked again here: the item may have changed since it was last shown or pressed.
    if (const auto binding = m_itemBindings.constFind(action); binding != m_itemBindings.constEnd()) {
        const bool hidden = binding->isHidden && binding->isHidden();
        if (!isBindingEnabled(*binding, hidden))
            return;
        // The action is copied before it runs, because it may cause the menu to be rebuilt and its
        // own binding to be removed from the map.
        const VantoMenuElement::Action run = binding->action;
        if (run)
            run();
    } else if (const auto command = m_standardCommands.constFind(action); command != m_standardCommands.constEnd()) {
        if (isStandardCommandEnabled(*command))
            perform(*command);
    }
}

// Must be called only after isStandardCommandEnabled has agreed, as handleMenuAction does:
// Minimize and Close Window use the active window without testing it for null.
void VantoAppMenuController::perform(const StandardCommand &command)
{
    if (const auto *text = std::get_if<VantoTextInput::Command>(&command)) {
        if (QWidget *field = VantoTextInput::focused())
            VantoTextInput::send(field, *text);
        return;
    }
    QWidget *active = QApplication::activeWindow();
    switch (std::get<WindowCommand>(command)) {
    // Hiding is done by minimising each visible ordinary window; panels are left as they are.
    case WindowCommand::hide:
        for (QWidget *window : VantoWindows::applicationWindows())
            if (!VantoWindows::isPanel(window) && window->isVisible() && !window->isMinimized())
                window->showMinimized();
        break;
    // Clearing only the minimised bit keeps the other state bits, so a window that was maximised
    // before returns maximised.
    case WindowCommand::showAll:
        for (QWidget *window : VantoWindows::applicationWindows())
            if (window->isMinimized())
                window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        break;
    case WindowCommand::hideOthers:
        break;
    case WindowCommand::quit:
        VantoAppKitLauncher::terminate();
        break;
    case WindowCommand::minimize:
        active->showMinimized();
        break;
    case WindowCommand::closeWindow:
        active->close();
        break;
    case WindowCommand::bringAllToFront:
        for (QWidget *window : VantoWindows::applicationWindows())
            if (window->isVisible() && !window->isMinimized())
                window->raise();
        // The active window is raised last so that it ends up above the others raised in the loop.
        if (active) {
            active->raise();
            active->activateWindow();
        }
        break;
    }
}
