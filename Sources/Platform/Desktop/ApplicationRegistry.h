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

// Info.plist key of a bundle that stands for a desktop entry: the entry's Categories, which
// the menu entries of its clones carry.
inline constexpr const char *categoriesInfoKey = "ParvelDesktopCategories";

struct Registration {
    // Offer the bundle's document and URL types (openWithTypes) under "Open With", beside the
    // applications that open them and never as their default (MimeApps::offer).
    bool openWith = false;
    // Types never offered, whatever the bundle lists.
    QStringList reservedTypes;
    // A folder for links to executables whose own path an Exec line would have to quote
    // (execProgram).
    QString programLinkFolder;
};

// Writes (or replaces) the bundle's entry: its name without direction overrides, its program,
// the desktop categories of its Info.plist (categoriesInfoKey), its icon; with `openWith` its
// types are offered, without it any earlier offer is taken back. False when the path is no
// bundle with an executable or the entry cannot be written.
bool registerBundle(const QString &bundlePath, const Registration &registration = {});
// Removes the bundle's entry, icon, offers and program link; true when nothing of the entry
// and icon is left.
bool unregisterBundle(const QString &bundlePath, const QString &programLinkFolder = {});
// The program path an Exec line names for `executable`: the path itself when it needs no
// quotes; else a link `linkName` to it in `linkFolder` (made or replaced) when that path needs
// none, so launchers that split Exec at spaces (xdg-open in its generic mode) run it; else the
// path itself.
QString execProgram(const QString &executable, const QString &linkFolder, const QString &linkName);
// Desktop categories as a menu entry may carry them: words of letters, digits, "-" and "_",
// each once, at most 32.
QStringList desktopCategories(const QStringList &categories);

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
