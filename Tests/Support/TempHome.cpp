#include "Support/TempHome.h"

#include <QDir>

TempHome::TempHome()
{
    const QMap<QByteArray, QString> variables{
        {"HOME", path()},
        {"XDG_DATA_HOME", dataHome()},
        {"XDG_CONFIG_HOME", configHome()},
        {"XDG_CACHE_HOME", cacheHome()},
    };
    for (auto it = variables.begin(); it != variables.end(); ++it) {
        m_saved.insert(it.key(), qEnvironmentVariableIsSet(it.key().constData())
                                     ? std::optional<QByteArray>(qgetenv(it.key().constData()))
                                     : std::nullopt);
        QDir().mkpath(it.value());
        qputenv(it.key().constData(), it.value().toUtf8());
    }
    // Kept as they are, but restored afterwards: a test that points them at a desktop of its
    // own and unsets them when done would leave the rest of the process on the machine's.
    for (const char *name : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP"})
        m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
}

TempHome::~TempHome()
{
    for (auto it = m_saved.begin(); it != m_saved.end(); ++it) {
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
}
