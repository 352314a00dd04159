/*
 * Converts the gateway's opening reply to and from JSON and picks the page the user approves on.
 * Reading and writing share one key table, so the two directions cannot drift apart.
 */
#include "VantoKit/Credits/VantoDeviceSignInStart.h"

using namespace Qt::StringLiterals;

namespace {

const auto signInStartKeys = [](auto &s, auto &&field) {
    field(u"device_code"_s, s.deviceCode);
    field(u"user_code"_s, s.userCode);
    field(u"verification_uri"_s, s.verificationURI);
    field(u"verification_uri_complete"_s, s.verificationURIComplete);
    field(u"expires_in"_s, s.expiresIn);
    field(u"interval"_s, s.interval);
};

} // namespace

std::optional<QUrl> VantoDeviceSignInStart::approvalPage() const
{
    // The address with the code filled in is tried first, which spares the user typing it; an
    // empty or malformed one falls back to the plain address.
    for (const QString &text : {verificationURIComplete, verificationURI})
        if (const QUrl url(text, QUrl::StrictMode); !text.isEmpty() && url.isValid())
            return url;
    return std::nullopt;
}

VantoDeviceSignInStart VantoDeviceSignInStart::fromJson(const Json::Reader &reader)
{
    // This list is separate from the key table, so a new required key goes into both.
    reader.require({u"device_code", u"user_code", u"verification_uri", u"verification_uri_complete", u"expires_in",
                    u"interval"});
    return Json::readFields<VantoDeviceSignInStart>(reader, signInStartKeys);
}

QJsonObject VantoDeviceSignInStart::toJson() const { return Json::writeFields(*this, signInStartKeys); }
