#pragma once

#include "Platform/Secrets/SecretStore.h"

#include <QHash>
#include <QMutex>
#include <QPair>

namespace Platform {

// A secret store in memory, for tests: the same rules as the keyring, plus secrets that can
// be locked (they exist but do not load) and a save that can be made to fail.
class InMemorySecretStore final : public SecretStore {
public:
    bool save(const QByteArray &secret, const QString &service, const QString &account, QString *error = nullptr) override;
    std::optional<QByteArray> load(const QString &service, const QString &account) override;
    bool exists(const QString &service, const QString &account) override;
    void remove(const QString &service, const QString &account) override;

    void setLocked(bool locked);
    // Every later save fails with this reason; an empty one lets them succeed again.
    void setSaveFailure(const QString &reason);

private:
    QMutex m_lock;
    QHash<QPair<QString, QString>, QByteArray> m_secrets;
    bool m_locked = false;
    QString m_saveFailure;
};

} // namespace Platform
