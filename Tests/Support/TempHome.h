#pragma once

#include "Support/TestFolder.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

// A temporary home for one test (a TestFolder, so its path is fixed where pictures are
// compared): HOME and the XDG folders point into it while the object lives, and are restored
// afterwards, as are the desktop's data and configuration folders (XDG_DATA_DIRS,
// XDG_CONFIG_DIRS) and XDG_CURRENT_DESKTOP, which a test may change.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &relative) const { return m_dir.filePath(relative); }
    QString dataHome() const { return filePath(QStringLiteral(".local/share")); }
    QString configHome() const { return filePath(QStringLiteral(".config")); }
    QString cacheHome() const { return filePath(QStringLiteral(".cache")); }

private:
    TestFolder m_dir{QStringLiteral("home")};
    QMap<QByteArray, std::optional<QByteArray>> m_saved;
};
