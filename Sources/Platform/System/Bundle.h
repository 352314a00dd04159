#pragma once

#include "Platform/Files/FileError.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// An application bundle: a folder "X.app" with Contents/Info.plist,
// Contents/MacOS/<CFBundleExecutable> and Contents/Resources.
namespace Platform {

class Bundle {
public:
    // Opens a folder as a bundle; nothing when the folder does not exist. The Info.plist
    // may be missing or broken: the bundle then has an empty info dictionary. One that is not
    // a small regular file is not read, and infoError() says why.
    static std::optional<Bundle> open(const QString &path);
    // The running program's bundle: the ".app" folder that holds its executable, else the
    // executable's own folder.
    static Bundle main();
    // Path of the running executable, symbolic links resolved.
    static QString executablePathOfProcess();

    QString path() const { return m_path; }
    QString contentsPath() const { return m_path + QStringLiteral("/Contents"); }
    QString infoPlistPath() const { return contentsPath() + QStringLiteral("/Info.plist"); }
    QString resourcesPath() const;
    // True for an "X.app" folder; false for the bare folder of a loose executable.
    bool isApplicationBundle() const;

    const QVariantMap &info() const { return m_info; }
    // Why the Info.plist in place was not read: a pipe, a device or an oversized file.
    const std::optional<FileError> &infoError() const { return m_infoError; }
    QVariant infoValue(const QString &key) const { return m_info.value(key); }
    // The value when it is text, else nothing.
    std::optional<QString> infoString(const QString &key) const;
    QString identifier() const { return infoString(QStringLiteral("CFBundleIdentifier")).value_or(QString()); }
    // The name people see: CFBundleDisplayName, else CFBundleName, else the folder's name
    // without ".app".
    QString displayName() const;
    // CFBundleExecutable when it is a plain name (isPlainExecutableName), else empty.
    QString executableName() const;
    // A name that stays inside Contents/MacOS: not empty, no "/" and no "..".
    static bool isPlainExecutableName(const QString &name);
    // Contents/MacOS/<executableName()>; empty when there is no usable name.
    QString executablePath() const;
    // "<resources>/<name>.<extension>" when that file exists.
    std::optional<QString> resourcePath(const QString &name, const QString &extension) const;

private:
    QString m_path;
    QVariantMap m_info;
    std::optional<FileError> m_infoError;
};

} // namespace Platform
