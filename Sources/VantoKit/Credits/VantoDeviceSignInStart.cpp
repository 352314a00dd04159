#include "VantoKit/Credits/VantoDeviceSignInStart.h"

using namespace Qt::StringLiterals;

std::optional<QUrl> VantoDeviceSignInStart::approvalPage() const
{
    for (const QString &text : {verificationURIComplete, verificationURI})
        if (const QUrl url(text, QUrl::StrictMode); !text.isEmpty() && url.isValid())
            return url;
    return std::nullopt;
}

VantoDeviceSignInStart VantoDeviceSignInStart::fromJson(const Json::Reader &reader)
{
    reader.require({u"device_code", u"user_code", u"verification_uri", u"verification_uri_complete", u"expires_in",
                    u"interval"});
    return {
        .deviceCode = reader.string(u"device_code"),
        .userCode = reader.string(u"user_code"),
        .verificationURI = reader.string(u"verification_uri"),
        .verificationURIComplete = reader.string(u"verification_uri_complete"),
        .expiresIn = reader.integer(u"expires_in"),
        .interval = reader.integer(u"interval"),
    };
}

QJsonObject VantoDeviceSignInStart::toJson() const
{
    return Json::Writer()
        .set(u"device_code"_s, deviceCode)
        .set(u"user_code"_s, userCode)
        .set(u"verification_uri"_s, verificationURI)
        .set(u"verification_uri_complete"_s, verificationURIComplete)
        .set(u"expires_in"_s, expiresIn)
        .set(u"interval"_s, interval)
        .object();
}
