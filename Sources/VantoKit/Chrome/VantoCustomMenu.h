#pragma once

#include "VantoKit/Chrome/VantoMenuElement.h"

// A top-level menu of the application's own, placed between Edit and Window. Its contents are
// built once; dynamic contents come from submenu elements inside it.
struct VantoCustomMenu {
    VantoCustomMenu(VantoMenuElement::Title title, QList<VantoMenuElement> elements)
        : title(std::move(title)), elements(std::move(elements))
    {
    }
    // A title that is the same in every language.
    VantoCustomMenu(const QString &title, QList<VantoMenuElement> elements)
        : title([title] { return title; }), elements(std::move(elements))
    {
    }

    VantoMenuElement::Title title; // re-read before the menu opens
    QList<VantoMenuElement> elements;
};
