/*
 * Finds the text widget the user is editing, says whether an editing command would do anything
 * there, and runs that command. Callers take the widget from focused(), ask allows() to enable a
 * menu item, and pass both to send(). Nothing is stored between calls, so an answer holds only
 * until the text, selection or focus changes.
 */
#include "VantoKit/Chrome/VantoTextInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

namespace VantoTextInput {

QWidget *focused()
{
    const QWidget *window = QApplication::activeWindow();
    QWidget *focus = window ? window->focusWidget() : nullptr;
    // qobject_cast passes null through, so no active window and no focus both end in the null
    // return.
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus))
        return focus;
    return nullptr;
}

bool allows(const QWidget *field, Command command)
{
    // Paste asks only whether the text can change: reading the clipboard may wait on another
    // program, and the menus ask at every key press.
    if (const auto *line = qobject_cast<const QLineEdit *>(field)) {
        const bool editable = !line->isReadOnly();
        // In every echo mode but Normal, cut and copy are refused, so a password can't reach the
        // clipboard from a menu.
        const bool revealed = line->echoMode() == QLineEdit::Normal;
        switch (command) {
        case Command::undo: return editable && line->isUndoAvailable();
        case Command::redo: return editable && line->isRedoAvailable();
        case Command::cut: return editable && revealed && line->hasSelectedText();
        case Command::copy: return revealed && line->hasSelectedText();
        case Command::paste: return editable;
        case Command::selectAll: return !line->text().isEmpty();
        }
        return false;
    }
    // Generic because QTextEdit and QPlainTextEdit share member names but no base class that
    // declares them; the body is compiled once for each.
    const auto documentAllows = [command](const auto *edit) {
        const bool editable = !edit->isReadOnly();
        const QTextDocument *document = edit->document();
        switch (command) {
        case Command::undo: return editable && document->isUndoAvailable();
        case Command::redo: return editable && document->isRedoAvailable();
        case Command::cut: return editable && edit->textCursor().hasSelection();
        case Command::copy: return edit->textCursor().hasSelection();
        case Command::paste: return editable;
        case Command::selectAll: return !document->isEmpty();
        }
        return false;
    };
    if (const auto *edit = qobject_cast<const QTextEdit *>(field))
        return documentAllows(edit);
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(field))
        return documentAllows(plain);
    // Reached for null and for widgets of other kinds.
    return false;
}

void send(QWidget *field, Command command)
{
    // The three text widgets share these slot names; a subclass's own version is the one called.
    const char *slot = "undo";
    switch (command) {
    case Command::undo: slot = "undo"; break;
    case Command::redo: slot = "redo"; break;
    case Command::cut: slot = "cut"; break;
    case Command::copy: slot = "copy"; break;
    case Command::paste: slot = "paste"; break;
    case Command::selectAll: slot = "selectAll"; break;
    }
    // The slot is looked up by name at run time. allows() isn't consulted here, so the caller must
    // ask first.
    QMetaObject::invokeMethod(field, slot);
}

} // namespace VantoTextInput
