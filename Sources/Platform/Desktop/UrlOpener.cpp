#include "Platform/Desktop/UrlOpener.h"

#include <QDesktopServices>

namespace Platform::UrlOpener {
namespace {

Handler &handler()
{
    static Handler installed;
    return installed;
}

} // namespace

bool open(const QUrl &url)
{
    if (const Handler &installed = handler())
        return installed(url);
    return QDesktopServices::openUrl(url);
}

ScopedHandler::ScopedHandler(Handler replacement) : m_previous(std::exchange(handler(), std::move(replacement))) {}

ScopedHandler::~ScopedHandler() { handler() = std::move(m_previous); }

} // namespace Platform::UrlOpener
