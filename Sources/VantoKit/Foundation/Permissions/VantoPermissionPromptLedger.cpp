/*
 * Keeps the record of shown prompts as one map under a single defaults key. Nothing is cached
 * between calls: apart from resetAll, which drops the stored value unread, each operation takes
 * the lock and works on a fresh copy from entries(), and those that change it write the whole map
 * back before the lock is released.
 */
#include "VantoKit/Foundation/Permissions/VantoPermissionPromptLedger.h"

namespace {

double secondsSince1970(const QDateTime &moment)
{
    // Dividing as a double keeps the fraction: 1500 ms becomes 1.5.
    return double(moment.toMSecsSinceEpoch()) / 1000.0;
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return true;
    default: return false;
    }
}

} // namespace

VantoPermissionPromptLedger::VantoPermissionPromptLedger(QString storageKey, Platform::UserDefaults defaults)
    : m_storageKey(std::move(storageKey))
    , m_defaults(std::move(defaults))
{
}

// Called with the lock held. A value of any other shape reads as an empty ledger.
QVariantMap VantoPermissionPromptLedger::entries() const
{
    // Takes no lock itself: QMutex is not recursive by default, so locking again here would
    // deadlock the callers.
    const QVariant value = m_defaults.value(m_storageKey);
    if (value.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap map = value.toMap();
    for (const QVariant &moment : map)
        if (!isNumber(moment))
            return {};
    return map;
}

bool VantoPermissionPromptLedger::hasPrompted(const QString &key) const
{
    QMutexLocker locker(&m_lock);
    return entries().contains(key);
}

void VantoPermissionPromptLedger::markPrompted(const QString &key, const QDateTime &moment)
{
    QMutexLocker locker(&m_lock);
    QVariantMap map = entries();
    map.insert(key, secondsSince1970(moment));
    m_defaults.setValue(m_storageKey, map);
}

bool VantoPermissionPromptLedger::claimOneTimePrompt(const QString &key, const QDateTime &moment)
{
    // The check and the insert share one hold of the lock; hasPrompted followed by markPrompted
    // would let two threads both find the key absent. A refused claim leaves the first moment
    // unchanged.
    QMutexLocker locker(&m_lock);
    QVariantMap map = entries();
    if (map.contains(key))
        return false;
    map.insert(key, secondsSince1970(moment));
    m_defaults.setValue(m_storageKey, map);
    return true;
}

void VantoPermissionPromptLedger::reset(const QString &key)
{
    QMutexLocker locker(&m_lock);
    QVariantMap map = entries();
    map.remove(key);
    m_defaults.setValue(m_storageKey, map);
}

void VantoPermissionPromptLedger::resetAll()
{
    QMutexLocker locker(&m_lock);
    m_defaults.remove(m_storageKey);
}
