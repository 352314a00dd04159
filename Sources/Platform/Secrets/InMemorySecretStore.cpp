/*
 * Keeps secrets in a hash keyed by the service and account pair; every method holds the one mutex
 * for its whole body, so calls from several threads take turns.
 */
#include "Platform/Secrets/InMemorySecretStore.h"

namespace Platform {

bool InMemorySecretStore::save(const QByteArray &secret, const QString &service, const QString &account, QString *error)
{
    QMutexLocker locker(&m_lock);
    if (!m_saveFailure.isEmpty() || m_locked) {
        // When the store is locked and a failure is set too, the lock is the reason reported.
        if (error)
            *error = m_locked ? QStringLiteral("the keyring is locked") : m_saveFailure;
        return false;
    }
    m_secrets.insert({service, account}, secret);
    return true;
}

std::optional<QByteArray> InMemorySecretStore::load(const QString &service, const QString &account)
{
    QMutexLocker locker(&m_lock);
    // A locked secret looks absent here; only exists tells the two apart.
    if (m_locked || !m_secrets.contains({service, account}))
        return std::nullopt;
    return m_secrets.value({service, account});
}

bool InMemorySecretStore::exists(const QString &service, const QString &account)
{
    QMutexLocker locker(&m_lock);
    return m_secrets.contains({service, account});
}

void InMemorySecretStore::remove(const QString &service, const QString &account)
{
    QMutexLocker locker(&m_lock);
    // Works while locked too; an absent pair changes nothing.
    m_secrets.remove({service, account});
}

void InMemorySecretStore::setLocked(bool locked)
{
    QMutexLocker locker(&m_lock);
    m_locked = locked;
}

void InMemorySecretStore::setSaveFailure(const QString &reason)
{
    QMutexLocker locker(&m_lock);
    m_saveFailure = reason;
}

} // namespace Platform
