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
// An address the browser may be sent to: https, or http to this machine, with a host.
bool isBrowsablePage(const QUrl &url);

} // namespace VantoServiceAddress
