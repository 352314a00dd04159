#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QByteArray>
#include <QString>

#include <exception>

// A profile folder that cannot take a clone's data: it already holds other files and no
// marker of that clone, or it is a symbolic link. Moving data there could mix it with, or
// later erase, data that belongs to someone else.
class ProfileFolderInUseError : public std::exception {
public:
    explicit ProfileFolderInUseError(const QString &path);

    QString path() const { return m_path; }
    QString localizedDescription(VantoLanguage language) const;
    // In the interface language at the time the error was made.
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_path;
    QByteArray m_what;
};
