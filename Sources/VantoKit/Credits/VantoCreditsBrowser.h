#pragma once

#include <QUrl>

// Opens addresses that came from the gateway (sign-in and approval pages, portal pages) in
// the user's browser.
namespace VantoCreditsBrowser {

// From any thread; the opening itself happens on the main thread. Anything but an http or
// https address is refused and logged.
void open(const QUrl &url);

} // namespace VantoCreditsBrowser
