/*
 * Only a valid http or https address with a host gets past open(), which gives it to one
 * process-wide handler or, without one, to the desktop. ScopedHandler swaps that shared handler
 * and restores the previous one, so nested scopes must end in reverse order.
 */
#include "Platform/Desktop/UrlOpener.h"

#include <QDesktopServices>

using namespace Qt::StringLiterals;

namespace Platform::UrlOpener {
namespace {

Handler &handler()
{
    static Handler installed;
    return installed;
}

} // namespace

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http"_s || scheme == u"https"_s);
}

bool open(const QUrl &url)
{
    if (!isWebAddress(url))
        return false;
    if (const Handler &installed = handler())
        return installed(url);
    return QDesktopServices::openUrl(url);
}

ScopedHandler::ScopedHandler(Handler replacement) : m_previous(std::exchange(handler(), std::move(replacement))) {}

ScopedHandler::~ScopedHandler() { handler() = std::move(m_previous); }

} // namespace Platform::UrlOpener
