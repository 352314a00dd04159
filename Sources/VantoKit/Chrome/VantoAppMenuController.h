#pragma once

#include "VantoKit/Chrome/VantoMainMenuDescription.h"
#include "VantoKit/Chrome/VantoTextInput.h"

#include <QHash>
#include <QObject>

#include <variant>

class QAction;
class QMainWindow;
class QMenu;
class QWidget;

// Builds the application's menus from its description (the application menu, File, Edit,
// the custom menus and Window) and keeps them current: each menu re-reads its titles in the
// current language and asks the application's closures for enabled and hidden states when it
// is about to open, submenu elements are rebuilt at every opening, and at every key press the
// items with a shortcut are asked again, so a shortcut acts exactly when its item is enabled
// at that moment. The menus are shared: every main window's menu bar shows the same ones.
class VantoAppMenuController : public QObject {
    Q_OBJECT
public:
    explicit VantoAppMenuController(VantoMainMenuDescription description, QObject *parent = nullptr);
    ~VantoAppMenuController() override;

    // In menu-bar order.
    const QList<QMenu *> &menus() const { return m_menus; }
    QMenu *windowsMenu() const { return m_windowsMenu; }

    // Puts the menus into the window's menu bar, once.
    void installMenuBar(QMainWindow *window);
    // From now on every ordinary main window gets the menus when it is shown.
    void installOnEveryMainWindow();

    // A QLineEdit, QTextEdit or QPlainTextEdit has the active window's focus.
    static bool isTextInputFocused() { return VantoTextInput::focused() != nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The kit's own items: the application's and windows' commands, and the editing commands
    // that go to the focused text field.
    enum class WindowCommand { hide, hideOthers, showAll, quit, minimize, closeWindow, bringAllToFront };
    using StandardCommand = std::variant<WindowCommand, VantoTextInput::Command>;
    struct ItemBinding {
        VantoMenuElement::Title title;
        VantoMenuElement::Condition isEnabled;
        VantoMenuElement::Condition isHidden;
        bool skipWhenEditingText = false;
        VantoMenuElement::Action action;
    };

    VantoMenuElement::Title kitTitle(const QString &en, const QString &tr) const;
    QMenu *newMenu(const VantoMenuElement::Title &title, QWidget *parent = nullptr);
    QAction *newAction(QMenu *menu, const QString &title, const QString &keyEquivalent, quint64 modifiers);
    void addBoundItem(QMenu *menu, ItemBinding binding, const QString &keyEquivalent, quint64 modifiers);
    void addStandardItem(QMenu *menu, VantoMenuElement::Title title, const QString &keyEquivalent, quint64 modifiers,
                         StandardCommand command);
    void addDivider(QMenu *menu, VantoMenuElement::Condition isHidden = {});
    void buildApplicationMenu();
    void populateEditMenu(QMenu *menu, const std::optional<VantoEditMenuOverrides> &overrides);
    void buildWindowsMenu();
    void appendElements(const QList<VantoMenuElement> &elements, QMenu *menu);
    void unregisterBindings(QMenu *menu);

    void updateMenu(QMenu *menu);
    void applyLanguage();
    void updateItem(QAction *action, bool withTitle);
    void updateWindowList();
    void refreshShortcutStates();
    static bool isBindingEnabled(const ItemBinding &binding, bool hidden);
    static bool isStandardCommandEnabled(const StandardCommand &command);
    static VantoMenuElement::Action textCommandOr(VantoTextInput::Command command, VantoMenuElement::Action action);
    void handleMenuAction(QAction *action);
    static void perform(const StandardCommand &command);
    bool isOnMainThread() const;

    VantoMainMenuDescription m_description;
    QList<QMenu *> m_menus;
    QMenu *m_windowsMenu = nullptr;
    bool m_installsOnMainWindows = false;

    QHash<QAction *, ItemBinding> m_itemBindings;
    QHash<QAction *, VantoMenuElement::Condition> m_hiddenChecks;
    QHash<QAction *, VantoMenuElement::Title> m_titleUpdaters;
    QHash<QMenu *, VantoMenuElement::Title> m_menuTitleUpdaters;
    QHash<QMenu *, VantoMenuElement::Elements> m_dynamicSubmenuBuilders;
    QHash<QAction *, StandardCommand> m_standardCommands;
    QList<QAction *> m_windowEntries; // the open windows listed at the end of the Window menu
};
