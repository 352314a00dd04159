#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// Stand-in for registering an application bundle with the system: a desktop entry in
// <data home>/applications names the bundle, shows its icon (exported as PNG to
// <data home>/icons/hicolor/256x256/apps) and starts its executable, so the desktop's
// launcher lists it. Entries are keyed by the bundle's path, as registrations are, so an
// entry can be removed after its bundle is gone.
namespace Platform::ApplicationRegistry {

// The entry file a bundle gets (whether or not it exists).
QString entryPath(const QString &bundlePath);
QString iconPath(const QString &bundlePath);

// A bundle's entry as it lies in the applications folder: its file and the bundle it names
// (empty when the entry names none).
struct RegisteredEntry {
    QString entryPath;
    QString bundlePath;
};
// Every entry of a registered bundle, whether or not its bundle is still there, in name order.
QList<RegisteredEntry> registeredEntries();

// Writes (or replaces) the bundle's entry. With `openWith`, the entry names the content types
// of the bundle's document and URL types (openWithTypes) and takes documents, so file managers
// offer it under "Open With"; the MIME cache of the applications folder is refreshed then, and
// whenever one is there. False when the path is no bundle with an executable or the entry cannot be written.
bool registerBundle(const QString &bundlePath, bool openWith = false);
// Removes the bundle's entry and icon; true when nothing of them is left.
bool unregisterBundle(const QString &bundlePath);

// The content types a bundle opens: the MIME types of its CFBundleDocumentTypes
// (CFBundleTypeMIMETypes) and "x-scheme-handler/<scheme>" for its CFBundleURLTypes, valid
// ones only, each once, in their order.
QStringList openWithTypes(const QVariantMap &info);
// Whether a text is a content type a desktop entry may name ("type/subtype").
bool isContentType(const QString &text);
// Rebuilds mimeinfo.cache of an applications folder: with update-desktop-database when it is
// installed, else written the same way from the entries' MimeType lists.
void refreshMimeCache(const QString &applicationsFolder);

} // namespace Platform::ApplicationRegistry
