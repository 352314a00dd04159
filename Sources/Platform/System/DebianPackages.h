#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What dpkg's database says about installed packages. Read once per object, lazily.
namespace Platform {

class DebianPackages {
public:
    // The version of the installed package that ships `path`, when the package is named after
    // the file ("chromium.desktop" is chromium's) and lists it; nothing otherwise.
    std::optional<QString> versionOfOwner(const QString &path);

private:
    std::optional<QString> version(const QString &package);

    std::optional<QByteArray> m_status;
};

} // namespace Platform
