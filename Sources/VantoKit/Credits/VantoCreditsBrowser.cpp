/*
 * Checks an address, then opens it directly on the application's own thread or queues the opening
 * there from another thread, in which case the caller does not wait for it.
 */
#include "VantoKit/Credits/VantoCreditsBrowser.h"

#include "Platform/Desktop/UrlOpener.h"
#include "VantoKit/Credits/VantoCreditsLog.h"

#include <QCoreApplication>
#include <QThread>

using namespace Qt::StringLiterals;

namespace VantoCreditsBrowser {

void open(const QUrl &url)
{
    if (!Platform::UrlOpener::isWebAddress(url)) {
        // Just the scheme is logged, cut to 32 characters, so the rest of the address stays out of
        // the log.
        VantoCreditsLog::warn(u"An address of the scheme \"%1\" from the gateway was not opened: only web pages are."_s.arg(
            url.scheme().left(32)));
        return;
    }
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    if (QThread::currentThread() == application->thread())
        Platform::UrlOpener::open(url);
    else
        QMetaObject::invokeMethod(application, [url] { Platform::UrlOpener::open(url); }, Qt::QueuedConnection);
}

} // namespace VantoCreditsBrowser
