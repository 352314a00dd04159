/*
 * Counts, under a mutex, how many sections currently want the language preference left unwritten.
 */
#include "VantoKit/Foundation/Localization/VantoLanguagePersistenceGuard.h"

VantoLanguagePersistenceGuard &VantoLanguagePersistenceGuard::shared()
{
    // Allocated once and not deleted, so it stays usable by code that runs during static
    // destruction.
    static VantoLanguagePersistenceGuard *guard = new VantoLanguagePersistenceGuard;
    return *guard;
}

qint64 VantoLanguagePersistenceGuard::suppressDepth() const
{
    QMutexLocker locker(&m_lock);
    return m_suppressDepth;
}

void VantoLanguagePersistenceGuard::raise()
{
    QMutexLocker locker(&m_lock);
    ++m_suppressDepth;
}

void VantoLanguagePersistenceGuard::lower()
{
    QMutexLocker locker(&m_lock);
    m_suppressDepth = qMax<qint64>(0, m_suppressDepth - 1);
}
