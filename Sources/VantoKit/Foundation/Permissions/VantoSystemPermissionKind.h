/*
 * Defines the permission kinds, the text name of each and the lookup of its settings page. A new
 * kind has to be added in three places together: the enumeration, the name table and the switch
 * behind settingsURL.
 */
#pragma once

#include "Platform/Formats/Json.h"

#include <QList>
#include <QUrl>

// The privacy permissions an application may need, each with its System Settings page.
enum class VantoSystemPermissionKind {
    accessibility,
    screenRecording,
    systemAudio,
    fullDiskAccess,
    filesAndFolders,
    automation,
    camera,
    microphone,
    localNetwork,
};

// The 9 counts the rows, one for each enumerator, and has to change with them.
inline constexpr Json::EnumNames<VantoSystemPermissionKind, 9> vantoSystemPermissionKindNames{{{
    {VantoSystemPermissionKind::accessibility, "accessibility"},
    {VantoSystemPermissionKind::screenRecording, "screenRecording"},
    {VantoSystemPermissionKind::systemAudio, "systemAudio"},
    {VantoSystemPermissionKind::fullDiskAccess, "fullDiskAccess"},
    {VantoSystemPermissionKind::filesAndFolders, "filesAndFolders"},
    {VantoSystemPermissionKind::automation, "automation"},
    {VantoSystemPermissionKind::camera, "camera"},
    {VantoSystemPermissionKind::microphone, "microphone"},
    {VantoSystemPermissionKind::localNetwork, "localNetwork"},
}}};

QUrl settingsURL(VantoSystemPermissionKind kind);
