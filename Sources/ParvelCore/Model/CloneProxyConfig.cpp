/*
 * Keeps a clone's proxy settings within range, builds the proxy URL and maps the settings to and
 * from JSON. A port out of range is treated in two ways: portInRange moves a number to the nearest
 * bound, while parsePort refuses typed text. proxyURLString gives nothing unless isActiveAndValid
 * holds.
 */
#include "ParvelCore/Model/CloneProxyConfig.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString displayName(CloneProxyScheme scheme)
{
    // With no default label, a compiler can warn about a scheme added to the enum but not handled
    // here.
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
    // 0 becomes 1 and 70000 becomes 65535.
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

namespace {

const auto proxyKeys = [](auto &c, auto &&field) {
    field(u"isEnabled"_s, c.isEnabled);
    field(u"scheme"_s, c.scheme, cloneProxySchemeNames);
    field(u"host"_s, c.host);
    field(u"port"_s, c.port);
    field(u"bypassList"_s, c.bypassList);
};

} // namespace

CloneProxyConfig CloneProxyConfig::fromJson(const Json::Reader &r)
{
    CloneProxyConfig c = Json::readFields<CloneProxyConfig>(r, proxyKeys);
    // Decoding fills the member directly, past the constructor's clamping, so the range is applied
    // here.
    c.port = portInRange(c.port);
    return c;
}

QJsonObject CloneProxyConfig::toJson() const
{
    return Json::writeFields(*this, proxyKeys);
}

std::optional<int> CloneProxyConfig::parsePort(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype digitsFrom = trimmed.startsWith(u'+') || trimmed.startsWith(u'-') ? 1 : 0;
    // Refuses both empty text and a sign alone.
    if (trimmed.size() == digitsFrom)
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < trimmed.size(); ++i)
        if (trimmed.at(i) < u'0' || trimmed.at(i) > u'9')
            return std::nullopt;
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    // Digits alone can still overflow, which clears ok; "-5" passes the digit check and is refused
    // by the range.
    if (!ok || value < 1 || value > 65535)
        return std::nullopt;
    return int(value);
}
