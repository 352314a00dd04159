#pragma once

#include "ParvelCore/Model/CloneLaunchConfig.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// The file steps of building a bundle, each throwing Platform::FileError when it fails.
namespace BundleFileSteps {

// Something is at the path: a file, a folder or a symbolic link (even a dangling one).
bool existsAt(const QString &path);
// Removes whatever is at the path; a symbolic link is removed, never followed.
void removeItem(const QString &path);
void makeFolder(const QString &path);
// Copies one file over any file of that name.
void copyFile(const QString &source, const QString &destination);
void setMode(const QString &path, unsigned mode);
void writeFile(const QString &path, const QByteArray &bytes);
void writePropertyList(const QString &path, const QVariantMap &dictionary);
// Contents/Resources/clone-config.json, readable by its owner alone: it can carry environment
// variables, proxy credentials and tokens.
void writeCloneConfig(const QString &contents, const CloneLaunchConfig &config);

} // namespace BundleFileSteps
