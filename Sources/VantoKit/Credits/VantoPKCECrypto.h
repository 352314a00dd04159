#pragma once

#include <QString>

#include <optional>

// The PKCE values of the browser sign-in (S256): random texts and the challenge of a verifier,
// all as unpadded Base64url.
namespace VantoPKCECrypto {

// `byteCount` secure random bytes; nothing when the system cannot give them (there is no
// weaker fallback).
std::optional<QString> randomBase64URL(qsizetype byteCount);
// The SHA-256 digest of the text's UTF-8 bytes (43 characters).
QString sha256Base64URL(const QString &text);

} // namespace VantoPKCECrypto
