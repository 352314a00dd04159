#pragma once

#include "Platform/Formats/Json.h"

#include <QString>

#include <optional>

// The sections of the studio's sidebar. The first four list clones, the last two show the
// workspace groups and the catalogue of installed applications.
enum class CloneSidebarSection { allClones, appClones, webApps, runningNow, groups, installedApps };

// Raw values are the case names; the table's order is the order of every listing.
inline constexpr Json::EnumNames<CloneSidebarSection, 6> cloneSidebarSectionNames{{{
    {CloneSidebarSection::allClones, "allClones"},
    {CloneSidebarSection::appClones, "appClones"},
    {CloneSidebarSection::webApps, "webApps"},
    {CloneSidebarSection::runningNow, "runningNow"},
    {CloneSidebarSection::groups, "groups"},
    {CloneSidebarSection::installedApps, "installedApps"},
}}};

inline QString rawValue(CloneSidebarSection section) { return cloneSidebarSectionNames.name(section); }
// Nothing for a text that is none of the six case names.
inline std::optional<CloneSidebarSection> cloneSidebarSection(QStringView rawValue)
{
    return cloneSidebarSectionNames.parse(rawValue);
}
