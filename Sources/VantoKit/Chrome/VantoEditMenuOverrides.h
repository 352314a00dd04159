#pragma once

#include "VantoKit/Chrome/VantoMenuElement.h"

// Replacements for the Edit menu's commands. A command whose field is set runs it, except
// while a text field has the focus: then the text field does what it always does. canUndo
// and canRedo count only together with undo and redo; duplicate adds an item of its own.
struct VantoEditMenuOverrides {
    VantoMenuElement::Action undo{};
    VantoMenuElement::Condition canUndo{};
    VantoMenuElement::Action redo{};
    VantoMenuElement::Condition canRedo{};
    VantoMenuElement::Action cut{};
    VantoMenuElement::Action copy{};
    VantoMenuElement::Action paste{};
    VantoMenuElement::Action duplicate{};
    VantoMenuElement::Action selectAll{};
};
