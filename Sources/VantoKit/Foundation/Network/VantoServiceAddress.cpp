/*
 * Chooses the base address of a service and judges whether an address may be used without
 * encryption. resolve() tries its sources in a fixed order and passes each through usableBase();
 * isSecureOrLocal() accepts plain http only for a host that isLoopbackHost() recognises from its
 * spelling, without looking the name up.
 */
#include "VantoKit/Foundation/Network/VantoServiceAddress.h"

#include "Platform/System/UserDefaults.h"

#include <QHostAddress>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace VantoServiceAddress {

QString withoutOuterSlashes(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    // For "//" this loop stops at the end and the next one does not run, so the length below is 0
    // and never negative.
    while (from < to && text.at(from) == u'/')
        ++from;
    while (to > from && text.at(to - 1) == u'/')
        --to;
    return text.sliced(from, to - from);
}

std::optional<QString> usableBase(const QString &candidate)
{
    const QString text = candidate.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return withoutOuterSlashes(text);
}

QString resolve(const std::optional<QString> &override, const char *environmentVariable, const QString &defaultsKey,
                const QString &builtIn)
{
    if (override)
        if (auto base = usableBase(*override))
            return *base;
    if (auto base = usableBase(qEnvironmentVariable(environmentVariable)))
        return *base;
    const QVariant stored = Platform::UserDefaults::standard().value(defaultsKey);
    if (stored.typeId() == QMetaType::QString)
        if (auto base = usableBase(stored.toString()))
            return *base;
    return builtIn;
}

bool isLoopbackHost(const QString &host)
{
    const QString name = host.toLower();
    if (name == u"localhost"_s || name == u"localhost."_s)
        return true;
    if (name.contains(u':')) {
        // Brackets, as in "[::1]", are removed before parsing. Parsed addresses are compared, so
        // "0:0:0:0:0:0:0:1" matches as well.
        const QString bare = name.startsWith(u'[') && name.endsWith(u']') ? name.sliced(1, name.size() - 2) : name;
        const QHostAddress address(bare);
        return address.protocol() == QAbstractSocket::IPv6Protocol && address == QHostAddress(QHostAddress::LocalHostIPv6);
    }
    // Four decimal parts of at most three digits, no leading zero (which some readers take
    // as octal), each up to 255.
    const QStringList parts = name.split(u'.');
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        const bool digitsOnly = std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!ok || !digitsOnly || part.isEmpty() || part.size() > 3 || (part.size() > 1 && part.startsWith(u'0')) ||
            value > 255)
            return false;
    }
    return parts.first() == u"127"_s;
}

bool isSecureOrLocal(const QUrl &url)
{
    if (url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"https"_s || (scheme == u"http"_s && isLoopbackHost(url.host()));
}

} // namespace VantoServiceAddress
