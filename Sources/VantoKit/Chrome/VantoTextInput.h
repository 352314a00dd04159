#pragma once

class QWidget;

// The text field a user is typing in, and the editing commands it takes from the menus.
namespace VantoTextInput {

enum class Command { undo, redo, cut, copy, paste, selectAll };

// The active window's focus widget when it is a QLineEdit, QTextEdit or QPlainTextEdit (or
// a subclass of one); else null.
QWidget *focused();
// Whether the field can do the command now (Copy needs a selection, Undo something to undo).
bool allows(const QWidget *field, Command command);
// Calls the field's own slot for the command.
void send(QWidget *field, Command command);

} // namespace VantoTextInput
