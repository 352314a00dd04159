#pragma once

#include "Platform/Secrets/SecretStore.h"

namespace Platform {

// Secrets in the freedesktop Secret Service (gnome-keyring and the like) through libsecret:
// items of the generic schema with the attributes "service" and "account", stored in the
// default collection. Every call opens its own proxy of the service, so it may run on any
// thread; it blocks until the service answers. The process's session bus connection is told
// never to end the program when the bus goes away.
class SecretServiceStore final : public SecretStore {
public:
    bool save(const QByteArray &secret, const QString &service, const QString &account, QString *error = nullptr) override;
    std::optional<QByteArray> load(const QString &service, const QString &account) override;
    bool exists(const QString &service, const QString &account) override;
    void remove(const QString &service, const QString &account) override;
};

} // namespace Platform
