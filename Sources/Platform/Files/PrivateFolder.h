#pragma once

#include <QString>

namespace Platform {

// A folder that no other user can have put anything into: a real folder (not a symbolic
// link), owned by this process's user, with permissions 0700.
struct PrivateFolderCheck {
    bool exists = false;
    bool isPrivate = false;
    // Why an existing folder is not private; empty otherwise.
    QString problem;
    // Of what is at the path, as "0755"; empty when nothing is there.
    QString permissions;
};

PrivateFolderCheck checkPrivateFolder(const QString &path);
// Creates the folder (and missing parents) with permissions 0700 when nothing is at the path,
// then checks what is there; an existing folder is checked, never changed.
PrivateFolderCheck makePrivateFolder(const QString &path);
// The same for a folder that belongs to the caller: an existing real folder of this user
// (not a link) is set to 0700 first.
PrivateFolderCheck tightenPrivateFolder(const QString &path);

} // namespace Platform
