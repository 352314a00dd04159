#pragma once

#include "Platform/Formats/Json.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

// The gateway's reply that opens a device-code sign-in. Every key is required.
struct VantoDeviceSignInStart {
    QString deviceCode = {};                 // device_code
    QString userCode = {};                   // user_code
    QString verificationURI = {};            // verification_uri
    QString verificationURIComplete = {};    // verification_uri_complete
    qint64 expiresIn = 0;                    // expires_in, seconds
    qint64 interval = 0;                     // interval, seconds between polls

    // The approval page with the code filled in, else the plain one; nothing when neither parses.
    std::optional<QUrl> approvalPage() const;

    static VantoDeviceSignInStart fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    friend bool operator==(const VantoDeviceSignInStart &, const VantoDeviceSignInStart &) = default;
};
