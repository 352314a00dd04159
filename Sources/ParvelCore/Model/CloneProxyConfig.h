#pragma once

#include "Platform/Formats/Json.h"

#include <QString>

#include <optional>

// The protocol spoken to a clone's proxy.
enum class CloneProxyScheme { http, https, socks5 };

inline constexpr Json::EnumNames<CloneProxyScheme, 3> cloneProxySchemeNames{{{
    {CloneProxyScheme::http, "http"},
    {CloneProxyScheme::https, "https"},
    {CloneProxyScheme::socks5, "socks5"},
}}};

// The same in every interface language.
QString displayName(CloneProxyScheme scheme);

// A clone's own proxy. The port range is applied by the full constructor and by decoding
// only; isActiveAndValid() checks it again.
struct CloneProxyConfig {
    // The default proxy settings: off, http, no host, port 8080.
    CloneProxyConfig() = default;
    CloneProxyConfig(bool isEnabled, CloneProxyScheme scheme, QString host, qint64 port, QString bypassList);

    bool isEnabled = false;
    CloneProxyScheme scheme = CloneProxyScheme::http;
    // As entered; it may carry white space at its ends.
    QString host;
    qint64 port = 8080;
    // Comma-separated destinations reached directly, handed on as one text.
    QString bypassList = QStringLiteral("localhost,127.0.0.1,::1");

    QString cleanHost() const;
    bool isActiveAndValid() const;
    // "scheme://host:port" when active; an IPv6 address is put in brackets.
    std::optional<QString> proxyURLString() const;
    // The value that follows "--proxy-server=".
    std::optional<QString> chromiumProxyServerArg() const { return proxyURLString(); }

    // A port typed by the user: the trimmed text as a whole decimal number with an optional
    // sign, within 1…65535; nothing for anything else.
    static std::optional<int> parsePort(const QString &text);

    static CloneProxyConfig fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    bool operator==(const CloneProxyConfig &) const = default;

private:
    static qint64 portInRange(qint64 port);
};
