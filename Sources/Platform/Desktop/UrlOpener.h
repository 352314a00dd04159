#pragma once

#include <QUrl>

#include <functional>

// Opens web addresses in the user's browser. Every opening in the program goes through open(),
// so tests can put a recorder in place of the desktop.
namespace Platform::UrlOpener {

using Handler = std::function<bool(const QUrl &url)>;

// http and https only: other schemes could start any program the desktop assigns to them,
// and the addresses opened come from outside (servers, settings).
bool isWebAddress(const QUrl &url);

// Hands a web address to the desktop (QDesktopServices), or to the handler in place. Main
// thread. False when nothing took it, and for anything but a web address, which neither
// sees.
bool open(const QUrl &url);

// Replaces the desktop for this process until the returned scope ends.
class ScopedHandler {
public:
    explicit ScopedHandler(Handler handler);
    ~ScopedHandler();
    ScopedHandler(const ScopedHandler &) = delete;
    ScopedHandler &operator=(const ScopedHandler &) = delete;

private:
    Handler m_previous;
};

} // namespace Platform::UrlOpener
