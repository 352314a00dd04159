#pragma once

#include <QString>
#include <QStringList>

// The desktop's choice of default applications per content type (URL schemes are the types
// "x-scheme-handler/<scheme>"): the [Default Applications] groups of the mimeapps.list files
// that the freedesktop MIME applications rules name, read in their order.
namespace Platform::MimeApps {

// The files looked at, most important first: per desktop and plain, in the configuration
// folders, then in the applications folders of the data folders.
QStringList lookupFiles();
// The desktop entry names given as the type's default in the first file that gives any.
QStringList defaultHandlers(const QString &mimeType);
// Names `desktopFileName` as the type's default in the user's own list, unless some list
// already gives a default for it. True when it was written.
bool setDefaultHandlerIfUnset(const QString &mimeType, const QString &desktopFileName);

// Offers the entry `desktopFileName` for `types` beside the applications that open them, never
// ahead of them, so no default changes: GLib takes, when no default is set, the first entry
// its lists name for a type, and it reads the user's applications folder first. The entry
// names no MimeType (xdg-mime then never finds it); it goes into [Added Associations] of
// <data home>/applications/mimeapps.list after every entry GLib lists for the type, which are
// copied there ahead of it. A type for which no installed application opens anything yet
// (GLib would make the entry its default) is left out, and so is a document type when the
// entry takes addresses (`takesAddresses`) and none of the type's openers does. What was
// copied and offered is noted in the same file, so the lines go back to the user's own
// when the last offer goes. Types the entry offered before and `types` no longer names are
// taken back. Returns the types offered; nothing on a list that cannot be read or written.
QStringList offer(const QString &desktopFileName, const QStringList &types, bool takesAddresses);
// Takes back every offer of the entry: the lines it changed hold the user's own entries again.
void withdraw(const QString &desktopFileName);
// The entries GLib lists for a content type itself (not its parent types), in GLib's order:
// added associations, defaults lists and MIME caches of the configuration folders, the user's
// applications folder and the data folders, with removals and shadowed entries left out.
QStringList associatedHandlers(const QString &mimeType);

} // namespace Platform::MimeApps
