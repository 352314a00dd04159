#pragma once

#include "Platform/Formats/Json.h"

#include <QString>

// Application-wide preferences. Default-constructed: the default settings, with paths from
// the current home folder.
struct ParvelSettings {
    QString defaultOutputDirectoryPath;
    QString defaultProfilesDirectoryPath;
    bool defaultKeepDockProxy = true;
    bool defaultAddToDock = true;
    bool showMenuBarController = true;
    bool confirmBeforeDeletingData = true;
    bool addDesktopEntries = true;

    ParvelSettings();

    // A profiles folder inside a protected folder is replaced by the default one, so clone
    // data never lands where the system guards other applications' data.
    static ParvelSettings fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    bool operator==(const ParvelSettings &) const = default;
};
