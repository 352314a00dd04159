/*
 * Turns secure random bytes, or the SHA-256 digest of a text, into unpadded Base64url through one
 * shared helper.
 */
#include "VantoKit/Credits/VantoPKCECrypto.h"

#include "Platform/System/SecureRandom.h"

#include <QCryptographicHash>

namespace VantoPKCECrypto {
namespace {

QString base64URL(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

std::optional<QString> randomBase64URL(qsizetype byteCount)
{
    if (const std::optional<QByteArray> bytes = Platform::secureRandomBytes(byteCount))
        return base64URL(*bytes);
    return std::nullopt;
}

QString sha256Base64URL(const QString &text)
{
    // The digest has 32 bytes: 44 Base64 characters, of which the one trailing "=" is left out.
    return base64URL(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256));
}

} // namespace VantoPKCECrypto
