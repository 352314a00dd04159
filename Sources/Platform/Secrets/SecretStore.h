#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The user's secrets, one per pair of service and account names, in the desktop's keyring.
namespace Platform {

class SecretStore {
public:
    virtual ~SecretStore() = default;

    // Stores the secret for the pair, replacing an earlier one in the same step, so a failed
    // save leaves the earlier secret in place. False, with the reason in `error`, on failure.
    virtual bool save(const QByteArray &secret, const QString &service, const QString &account,
                      QString *error = nullptr) = 0;
    // The pair's secret; nothing when there is none or it cannot be read.
    virtual std::optional<QByteArray> load(const QString &service, const QString &account) = 0;
    // Whether the pair has a secret, one in a locked keyring included. Never unlocks anything
    // and never asks the user.
    virtual bool exists(const QString &service, const QString &account) = 0;
    // Removes the pair's secret; nothing happens when there is none.
    virtual void remove(const QString &service, const QString &account) = 0;

    // The store of this process: the Secret Service, unless a scope below put another in place.
    static SecretStore &system();

    // Puts `store` in place of the system's store until the scope ends.
    class ScopedReplacement {
    public:
        explicit ScopedReplacement(SecretStore &store);
        ~ScopedReplacement();
        ScopedReplacement(const ScopedReplacement &) = delete;
        ScopedReplacement &operator=(const ScopedReplacement &) = delete;

    private:
        SecretStore *m_previous;
    };
};

} // namespace Platform
