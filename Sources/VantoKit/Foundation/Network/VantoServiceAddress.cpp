#include "VantoKit/Foundation/Network/VantoServiceAddress.h"

#include "Platform/System/UserDefaults.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace VantoServiceAddress {

namespace {

bool isLoopbackHost(const QString &host)
{
    const QString lowered = host.toLower();
    if (lowered == u"localhost"_s || lowered == u"::1"_s)
        return true;
    const QStringList parts = lowered.split(u'.');
    return parts.size() == 4 && parts.first() == u"127"_s;
}

} // namespace

QString withoutOuterSlashes(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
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

bool isBrowsablePage(const QUrl &url)
{
    if (url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"https"_s || (scheme == u"http"_s && isLoopbackHost(url.host()));
}

} // namespace VantoServiceAddress
