#pragma once

#include "Platform/System/UserDefaults.h"

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QVariantMap>

// Remembers which permission prompts were shown: one dictionary in the user defaults from
// prompt key to the moment of the prompt (seconds since 1970). Any thread may use it; each
// operation reads, changes and writes the dictionary under one hold of the lock. Two
// processes sharing the key are not coordinated.
class VantoPermissionPromptLedger {
public:
    VantoPermissionPromptLedger(QString storageKey, Platform::UserDefaults defaults);

    bool hasPrompted(const QString &key) const;
    void markPrompted(const QString &key, const QDateTime &moment);
    // True for exactly one caller per key until the key is reset.
    bool claimOneTimePrompt(const QString &key, const QDateTime &moment);
    void reset(const QString &key);
    void resetAll();

private:
    QVariantMap entries() const;

    const QString m_storageKey;
    Platform::UserDefaults m_defaults;
    mutable QMutex m_lock;
};
