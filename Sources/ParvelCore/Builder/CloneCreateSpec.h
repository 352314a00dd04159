#pragma once

#include "ParvelCore/Model/CloneInstance.h"

#include <QString>

#include <optional>

// One request to create a clone. The name is taken as typed; creation trims it and derives
// the file-safe names itself.
struct CloneCreateSpec : CloneLaunchOptions {
    CloneKind kind = CloneKind::appInstance;
    QString name;
    // Checked for existence for application clones only; stored unchanged in every case.
    QString sourceAppPath;
    std::optional<QString> webURL;
    IsolationStrategy strategy = IsolationStrategy::autoDetect;
    QString outputDirectory;
    // A profile folder of the caller's choosing; none: a new folder under the profiles root.
    std::optional<QString> customProfileDirectory;
    // True when the caller derived customProfileDirectory from a root it shares between
    // clones: a folder already in use then gets the clone's identifier appended instead of
    // being refused.
    bool customProfileDirectoryIsDerived = false;
    QString notes;
    bool withDesktopEntry = true;
    // Read by the caller (pinning), never by creation.
    bool addToDock = false;
    // Shortcut paths that stored clones name: a new shortcut never takes one of them, even
    // when nothing is there any more, so two clones never share one bundle.
    QStringList reservedShortcutPaths;
};
