#pragma once

#include "Platform/Formats/Json.h"

// Folders the system guards behind consent. The folder classification never yields the two
// volume cases; they name what a caller may learn elsewhere.
enum class VantoProtectedFolderCategory {
    desktop,
    documents,
    downloads,
    removableVolume,
    networkVolume,
    libraryAppData,
    photosLibrary,
    mediaLibrary,
};

inline constexpr Json::EnumNames<VantoProtectedFolderCategory, 8> vantoProtectedFolderCategoryNames{{{
    {VantoProtectedFolderCategory::desktop, "desktop"},
    {VantoProtectedFolderCategory::documents, "documents"},
    {VantoProtectedFolderCategory::downloads, "downloads"},
    {VantoProtectedFolderCategory::removableVolume, "removableVolume"},
    {VantoProtectedFolderCategory::networkVolume, "networkVolume"},
    {VantoProtectedFolderCategory::libraryAppData, "libraryAppData"},
    {VantoProtectedFolderCategory::photosLibrary, "photosLibrary"},
    {VantoProtectedFolderCategory::mediaLibrary, "mediaLibrary"},
}}};
