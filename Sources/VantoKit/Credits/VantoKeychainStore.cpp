/*
 * Keeps text secrets in the system's secret store as UTF-8 bytes. Saving encodes and loading
 * decodes, both strictly, so text is never stored or returned with replacement characters.
 */
#include "VantoKit/Credits/VantoKeychainStore.h"

#include "Platform/Secrets/SecretStore.h"

#include <QStringDecoder>
#include <QStringEncoder>

void VantoKeychainStore::save(const QString &secret, const QString &service, const QString &account)
{
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(secret);
    // An unpaired surrogate, for instance, has no UTF-8 form. The return is silent, so a caller
    // cannot tell this case from a completed save.
    if (encoder.hasError() || bytes.isEmpty())
        return;
    QString error;
    if (!Platform::SecretStore::system().save(bytes, service, account, &error))
        throw VantoKeychainError(error);
}

std::optional<QString> VantoKeychainStore::load(const QString &service, const QString &account)
{
    const std::optional<QByteArray> bytes = Platform::SecretStore::system().load(service, account);
    if (!bytes)
        return std::nullopt;
    // A leading byte order mark stays part of the text instead of being dropped, so a secret comes
    // back just as it was saved.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString secret = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return secret;
}

bool VantoKeychainStore::exists(const QString &service, const QString &account)
{
    return Platform::SecretStore::system().exists(service, account);
}

void VantoKeychainStore::remove(const QString &service, const QString &account)
{
    Platform::SecretStore::system().remove(service, account);
}
