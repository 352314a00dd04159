#pragma once

#include "VantoKit/Foundation/Permissions/VantoCodeSignatureStatus.h"
#include "VantoKit/Foundation/Permissions/VantoProtectedFolderCategory.h"
#include "VantoKit/Foundation/Permissions/VantoSystemPermissionKind.h"

#include <QString>

#include <optional>

// What the kit knows about privacy permissions and code signatures. Paths are compared after
// expanding "~" and resolving "." and ".." (links are not followed, letter case is kept).
namespace VantoPermissionCenter {

// Linux has no privacy settings pages: nothing opens.
void openSystemSettings(VantoSystemPermissionKind kind);

// Linux puts no consent between a program and these abilities: always granted, and there
// is no prompt to show.
bool isAccessibilityGranted(bool prompt);
bool isScreenRecordingGranted();
bool isFullDiskAccessGranted(const QString &homeDirectory, bool includeSystemTCCProbe);

// Nothing is code-signed on Linux: an existing bundle or executable is unsigned (no signing
// tool is started), and a path that does not exist is unknown.
VantoCodeSignatureStatus codeSignatureStatus(const QString &path);
// A designated requirement's text: a certificate anchor makes it stable, a code hash alone
// ad hoc; anything else, and an empty text, is unknown.
VantoCodeSignatureStatus classifyCodeRequirement(const QString &requirement);

std::optional<VantoProtectedFolderCategory> classifyProtectedFolder(const QString &path, const QString &homeDirectory);

// Whether a folder scan should leave `path` alone so that it raises no consent prompt. The
// root the user chose, and every folder on the way to it, is always entered.
bool shouldSkipSubdirectoryToAvoidTCCPrompts(const QString &path, const QString &explicitRootPath,
                                             bool hasFullDiskAccess, const QString &homeDirectory);

} // namespace VantoPermissionCenter
