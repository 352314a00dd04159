#pragma once

#include "VantoKit/Chrome/VantoCustomMenu.h"
#include "VantoKit/Chrome/VantoEditMenuOverrides.h"
#include "VantoKit/Chrome/VantoMenuElement.h"

#include <optional>

// What an application tells the kit about its menus; the kit adds the application, Edit and
// Window menus around them.
struct VantoMainMenuDescription {
    QString appName{}; // the application menu's title, in Hide and Quit
    std::function<VantoLanguage()> language{}; // asked for every kit title; none: the interface language
    VantoMenuElement::Title settingsTitle{}; // none: "Settings…" in the language
    VantoMenuElement::Action onOpenSettings{}; // none: no Settings item
    QList<VantoMenuElement> fileMenuItems{}; // empty: no File menu
    std::optional<VantoEditMenuOverrides> editOverrides{};
    QList<VantoCustomMenu> customMenus{}; // between Edit and Window, in this order
    QString closeWindowKeyEquivalent{}; // empty: Close Window has no shortcut
    quint64 closeWindowModifiers = VantoModifier::command;
};
