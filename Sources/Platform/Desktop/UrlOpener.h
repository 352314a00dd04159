#pragma once

#include <QUrl>

#include <functional>

// Opens addresses in the user's browser or the application the desktop assigns to them.
// Every opening in the program goes through open(), so tests can put a recorder in place
// of the desktop.
namespace Platform::UrlOpener {

using Handler = std::function<bool(const QUrl &url)>;

// Hands the address to the desktop (QDesktopServices), or to the handler in place. Main
// thread. False when nothing took it.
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
