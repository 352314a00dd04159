#include "ParvelCore/Model/CloneProxyConfig.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString displayName(CloneProxyScheme scheme)
{
    switch (scheme) {
    case CloneProxyScheme::http: return u"HTTP"_s;
    case CloneProxyScheme::https: return u"HTTPS"_s;
    case CloneProxyScheme::socks5: return u"SOCKS5"_s;
    }
    return {};
}

CloneProxyConfig::CloneProxyConfig(bool isEnabled, CloneProxyScheme scheme, QString host, qint64 port,
                                   QString bypassList)
    : isEnabled(isEnabled)
    , scheme(scheme)
    , host(std::move(host))
    , port(portInRange(port))
    , bypassList(std::move(bypassList))
{
}

qint64 CloneProxyConfig::portInRange(qint64 port)
{
    return std::min<qint64>(std::max<qint64>(port, 1), 65535);
}

QString CloneProxyConfig::cleanHost() const
{
    return host.trimmed();
}

bool CloneProxyConfig::isActiveAndValid() const
{
    return isEnabled && !cleanHost().isEmpty() && port >= 1 && port <= 65535;
}

std::optional<QString> CloneProxyConfig::proxyURLString() const
{
    if (!isActiveAndValid())
        return std::nullopt;
    QString hostPart = cleanHost();
    // Without brackets the colons of an IPv6 address would read as the port separator.
    if (hostPart.contains(u':') && !hostPart.startsWith(u'['))
        hostPart = u'[' + hostPart + u']';
    return cloneProxySchemeNames.name(scheme) + u"://"_s + hostPart + u':' + QString::number(port);
}

CloneProxyConfig CloneProxyConfig::fromJson(const Json::Reader &r)
{
    const CloneProxyConfig d;
    CloneProxyConfig c;
    c.isEnabled = r.boolean(u"isEnabled", d.isEnabled);
    c.scheme = r.enumeration(u"scheme", d.scheme, cloneProxySchemeNames);
    c.host = r.string(u"host", d.host);
    if (const std::optional<qint64> port = r.optionalInteger(u"port"))
        c.port = portInRange(*port);
    c.bypassList = r.string(u"bypassList", d.bypassList);
    return c;
}

QJsonObject CloneProxyConfig::toJson() const
{
    return Json::Writer()
        .set(u"isEnabled"_s, isEnabled)
        .setEnum(u"scheme"_s, scheme, cloneProxySchemeNames)
        .set(u"host"_s, host)
        .set(u"port"_s, port)
        .set(u"bypassList"_s, bypassList)
        .object();
}

std::optional<int> CloneProxyConfig::parsePort(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype digitsFrom = trimmed.startsWith(u'+') || trimmed.startsWith(u'-') ? 1 : 0;
    if (trimmed.size() == digitsFrom)
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < trimmed.size(); ++i)
        if (trimmed.at(i) < u'0' || trimmed.at(i) > u'9')
            return std::nullopt;
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    if (!ok || value < 1 || value > 65535)
        return std::nullopt;
    return int(value);
}
