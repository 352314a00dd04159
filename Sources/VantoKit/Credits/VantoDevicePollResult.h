#pragma once

#include <QString>

// The outcome of one poll of a device-code sign-in; `token` is set for `approved` only.
struct VantoDevicePollResult {
    enum class Kind { approved, pending, slowDown, denied, expired };

    Kind kind = Kind::pending;
    QString token = {};

    static VantoDevicePollResult approved(const QString &token) { return {Kind::approved, token}; }
    static VantoDevicePollResult of(Kind kind) { return {kind, {}}; }

    friend bool operator==(const VantoDevicePollResult &, const VantoDevicePollResult &) = default;
};
