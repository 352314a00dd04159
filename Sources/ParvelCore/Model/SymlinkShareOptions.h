#pragma once

#include "Platform/Formats/Json.h"

#include <QStringList>

// Which items of the real home folder are linked into a clone's virtual home.
struct SymlinkShareOptions {
    bool shareDesktop = true;
    bool shareDocuments = true;
    bool shareDownloads = true;
    bool shareSSH = false;
    bool shareGitConfig = false;
    bool shareDocker = false;
    // Covers ".zshrc" only.
    bool shareShellRC = false;

    // Home-relative items of the switches that are on, in a fixed order.
    QStringList relativePathsToLink() const;

    static SymlinkShareOptions fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    bool operator==(const SymlinkShareOptions &) const = default;
};
