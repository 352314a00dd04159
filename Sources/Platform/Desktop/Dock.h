#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The desktop's dock: the favourites it shows, a list of desktop-file ids. On GNOME Shell (and
// the docks that run in it) that is "favorite-apps" of the GSettings schema "org.gnome.shell";
// the shell follows every change by itself. Other desktops have no list to pin to.
namespace Platform {

class Dock {
public:
    virtual ~Dock() = default;

    // Whether this desktop has a list of favourites to pin to.
    virtual bool isAvailable() const = 0;
    // The favourites in their order; nothing when the dock is unavailable or the value is not
    // a list of names (which must then never be replaced).
    virtual std::optional<QStringList> favorites() const = 0;
    // Replaces the list and waits until it is stored. The error when it is refused (an id that
    // is no desktop-file id, a locked setting); nothing is written then.
    virtual std::optional<QString> setFavorites(const QStringList &ids) = 0;

    // The desktop's dock, unless a test installed its own.
    static Dock &current();
    // Tests install a stand-in; nullptr puts the desktop's back.
    static void setCurrent(Dock *dock);
};

} // namespace Platform
