#pragma once

#include <QList>
#include <QString>

#include <optional>

// Pins shortcuts in the Dock and unpins them: the tiles of "persistent-apps" in a defaults
// domain. Every call reads the whole list afresh and writes it at most once; there is no lock
// between processes, so the last writer wins. Nothing here reports an error.
namespace DockPinService {

inline constexpr const char *dockDomain = "com.apple.dock";

struct DockPinItem {
    QString appPath;
    std::optional<QString> label;
    std::optional<QString> bundleIdentifier;

    bool operator==(const DockPinItem &) const = default;
};

// True when a tile names the bundle identifier (any letter case) or the same location.
bool isPinned(const QString &appPath, const std::optional<QString> &bundleIdentifier,
              const QString &domain = QLatin1String(dockDomain));
// True when a tile was added.
bool addToDock(const QString &appPath, const std::optional<QString> &label,
               const std::optional<QString> &bundleIdentifier, bool restartDock,
               const QString &domain = QLatin1String(dockDomain));
// Appends one tile per item not pinned yet and restarts the Dock at most once. Returns the
// number of tiles added.
int addBatchToDock(const QList<DockPinItem> &items, bool restartDock,
                   const QString &domain = QLatin1String(dockDomain));
// Removes every tile of the location or the bundle identifier. True when one went.
bool removeFromDock(const QString &appPath, const std::optional<QString> &bundleIdentifier, bool restartDock,
                    const QString &domain = QLatin1String(dockDomain));
// False when "persistent-apps" is there but is no list: then nothing can be added to it or
// taken from it (and nothing is, rather than lose what could not be read).
bool hasReadablePinnedList(const QString &domain = QLatin1String(dockDomain));
// Restarts the Dock, for its own domain only.
void refreshDockIfNeeded(const QString &domain);

} // namespace DockPinService
