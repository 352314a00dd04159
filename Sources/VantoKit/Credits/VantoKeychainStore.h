#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

// A secret that could not be stored; the message is the keyring's own.
class VantoKeychainError : public std::runtime_error {
public:
    explicit VantoKeychainError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// One text secret per pair of service and account names in the user's keyring. Keeps no
// state; safe from any thread.
class VantoKeychainStore {
public:
    VantoKeychainStore() = delete;

    // Stores the secret's UTF-8 bytes, replacing an earlier secret of the pair (which stays
    // when the save fails). A secret with no UTF-8 form, or an empty one, touches nothing.
    // Throws VantoKeychainError when the keyring refuses.
    static void save(const QString &secret, const QString &service, const QString &account);
    // The secret as text; nothing when there is none, it cannot be read, or it is not UTF-8.
    static std::optional<QString> load(const QString &service, const QString &account);
    // True for a stored secret, one that could only be read after unlocking included; never
    // asks the user anything.
    static bool exists(const QString &service, const QString &account);
    // Removes the pair's secret, if any.
    static void remove(const QString &service, const QString &account);
};
