#pragma once

#include <QList>
#include <QUrl>

// What a kit application answers to the kit's launcher (VantoAppKitLauncher::run). Every
// call comes on the main thread; a method not overridden keeps the default shown.
class VantoApplicationDelegate {
public:
    virtual ~VantoApplicationDelegate() = default;

    // Once, when the event loop has started.
    virtual void applicationDidFinishLaunching() {}
    // Files (as file URLs) and addresses the program was opened with: its own start's right
    // after launching has finished, and every later start's.
    virtual void applicationOpenURLs(const QList<QUrl> &urls) { Q_UNUSED(urls); }
    // A later start without items: the user opened the application again. A window counts
    // as visible when it is shown and not minimised. Nothing else follows the answer here:
    // there is no system reopen behaviour to let through.
    virtual bool applicationShouldHandleReopen(bool hasVisibleWindows)
    {
        Q_UNUSED(hasVisibleWindows);
        return true;
    }
    // Quit was chosen; false keeps the application running.
    virtual bool applicationShouldTerminate() { return true; }
    // Whether closing the last window quits the application.
    virtual bool applicationShouldTerminateAfterLastWindowClosed() { return false; }
};
