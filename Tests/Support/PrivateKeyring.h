#pragma once

#include "Support/PrivateSessionBus.h"
#include "Support/TempHome.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// A Secret Service of the test's own: gnome-keyring-daemon on a private session bus, with a
// temporary home and a fresh 0700 runtime folder, its login keyring unlocked from standard
// input. No display is named while it lives, so an unlock prompt fails instead of showing.
// The daemon ends with its bus when the object goes.
class PrivateKeyring {
public:
    PrivateKeyring();
    ~PrivateKeyring();
    PrivateKeyring(const PrivateKeyring &) = delete;
    PrivateKeyring &operator=(const PrivateKeyring &) = delete;

    // The daemon answers on the bus.
    bool isRunning() const { return m_daemonPid > 0; }
    const TempHome &home() const { return m_home; }

    // Runs secret-tool on this keyring's bus with `input` on its standard input; its standard
    // output, and its exit status in `exitCode`.
    QByteArray secretTool(const QStringList &arguments, const QByteArray &input = {}, int *exitCode = nullptr) const;
    // Locks the login keyring (the default collection); reading from it then needs a prompt.
    bool lockDefaultCollection() const;

private:
    void setVariable(const char *name, const std::optional<QByteArray> &value);

    TempHome m_home;
    QTemporaryDir m_runtime;
    QMap<QByteArray, std::optional<QByteArray>> m_saved;
    std::unique_ptr<PrivateSessionBus> m_bus;
    qint64 m_daemonPid = 0;
};
