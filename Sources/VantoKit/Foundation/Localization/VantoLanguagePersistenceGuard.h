#pragma once

#include <QMutex>
#include <QtGlobal>

// One per process. While its depth is above zero, VantoLanguage::setCurrent() does not
// write the preference; sections that follow the system raise it around the host's code.
class VantoLanguagePersistenceGuard {
public:
    static VantoLanguagePersistenceGuard &shared();

    qint64 suppressDepth() const;
    bool isSuppressed() const { return suppressDepth() > 0; }
    void raise();
    // Never below zero, so an unbalanced lowering cannot make it negative.
    void lower();

private:
    VantoLanguagePersistenceGuard() = default;

    mutable QMutex m_lock;
    qint64 m_suppressDepth = 0;
};
