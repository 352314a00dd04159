#pragma once

#include <QString>

// Stand-in for registering an application bundle with the system: a desktop entry in
// <data home>/applications names the bundle, shows its icon (exported as PNG to
// <data home>/icons/hicolor/256x256/apps) and starts its executable, so the desktop's
// launcher lists it. Entries are keyed by the bundle's path, as registrations are, so an
// entry can be removed after its bundle is gone.
namespace Platform::ApplicationRegistry {

// The entry file a bundle gets (whether or not it exists).
QString entryPath(const QString &bundlePath);
QString iconPath(const QString &bundlePath);

// Writes (or replaces) the bundle's entry. False when the path is no bundle with an
// executable or the entry cannot be written.
bool registerBundle(const QString &bundlePath);
// Removes the bundle's entry and icon; true when nothing of them is left.
bool unregisterBundle(const QString &bundlePath);

} // namespace Platform::ApplicationRegistry
