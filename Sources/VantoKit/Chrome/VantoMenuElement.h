#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QList>
#include <QString>

#include <functional>
#include <variant>

// AppKit's raw modifier masks, as menu values carry them. Command acts as Ctrl here, Option
// as Alt and Control as Meta.
namespace VantoModifier {
inline constexpr quint64 command = 0x100000;
inline constexpr quint64 shift = 0x20000;
inline constexpr quint64 option = 0x80000;
inline constexpr quint64 control = 0x40000;
} // namespace VantoModifier

// One entry of a menu an application describes: an action item, a divider or a submenu.
// Titles, states and contents are closures, asked again whenever the menu is refreshed, so a
// menu follows the application's state and interface language. Main thread only.
class VantoMenuElement {
public:
    using Title = std::function<QString()>;
    using Condition = std::function<bool()>;
    using Action = std::function<void()>;
    using Elements = std::function<QList<VantoMenuElement>()>;

    struct Item {
        Title title{};
        // The shortcut's character ("n", ",", "\r", U+0008); empty: no shortcut, and then
        // `modifiers` is ignored.
        QString keyEquivalent{};
        quint64 modifiers = VantoModifier::command;
        Condition isEnabled{};             // none: always enabled
        Condition isHidden{};              // none: always shown
        bool skipWhenEditingText = false;  // disabled while a text field has the focus
        Action action{};
    };
    struct Divider {
        Condition isHidden{};
    };
    struct Submenu {
        Title title{};
        Elements items{}; // asked when the submenu is built and every time it opens
    };

    VantoMenuElement(Item item) : m_value(std::move(item)) {}
    VantoMenuElement(Divider divider) : m_value(std::move(divider)) {}
    VantoMenuElement(Submenu submenu) : m_value(std::move(submenu)) {}

    static VantoMenuElement item(Title title, const QString &keyEquivalent, quint64 modifiers, Condition isEnabled,
                                 Condition isHidden, bool skipWhenEditingText, Action action);
    static VantoMenuElement divider(Condition isHidden = {});
    static VantoMenuElement submenu(Title title, Elements items);

    // "Language": "System Language (…)", a divider, then every language by English name. The
    // entry in force carries "✓ "; choosing one stores it and hands it to `onSelect`.
    static VantoMenuElement languageSubmenu(std::function<VantoLanguage()> current,
                                            std::function<void(VantoLanguage)> onSelect);

    const Item *asItem() const { return std::get_if<Item>(&m_value); }
    const Divider *asDivider() const { return std::get_if<Divider>(&m_value); }
    const Submenu *asSubmenu() const { return std::get_if<Submenu>(&m_value); }

private:
    std::variant<Item, Divider, Submenu> m_value;
};
