#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Where one of the maker's services lives: an override, an environment variable or a user
// default may name another address than the built-in one.
namespace VantoServiceAddress {

// The text without "/" at either end; nothing else is removed.
QString withoutOuterSlashes(const QString &text);
// Trimmed of white space and line breaks, then without outer "/"; nothing when blank.
std::optional<QString> usableBase(const QString &candidate);
// The first usable base of the override, the environment variable and the text under the
// standard user-defaults key (a value that is not text counts as missing); else `builtIn`
// as it is. Read afresh on every call.
QString resolve(const std::optional<QString> &override, const char *environmentVariable, const QString &defaultsKey,
                const QString &builtIn);
// This machine and nothing else: an IPv4 address of 127.0.0.0/8 written in four decimal
// parts, ::1, or the name "localhost" (with or without its final dot). Names that merely
// begin or end like one, other spellings of an address and IPv4-mapped ones are not.
bool isLoopbackHost(const QString &host);
// An address that keeps what is sent to it off the network in the clear: https, or http to
// this machine, with a host.
bool isSecureOrLocal(const QUrl &url);

} // namespace VantoServiceAddress
