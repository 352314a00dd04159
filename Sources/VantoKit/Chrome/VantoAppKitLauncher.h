#pragma once

#include "VantoKit/Chrome/VantoApplicationDelegate.h"
#include "VantoKit/Chrome/VantoMainMenuDescription.h"

#include <QStringList>

#include <memory>

class QApplication;

// The start of every kit application.
namespace VantoAppKitLauncher {

// Keeps the program to one instance per session and home: when one already runs, hands it
// `openedItems` (file paths and addresses; none: a reopen) and returns 0, however long it is
// too busy to answer; it runs on its own only once the other has ended. Otherwise keeps the
// delegate and the menus (every main window shows them) for as long as the event loop runs,
// tells the delegate when launching has finished and what it was opened with, runs the
// application's event loop and returns its exit code. Without a session bus every start runs
// on its own.
int run(QApplication &application, std::unique_ptr<VantoApplicationDelegate> delegate, VantoMainMenuDescription menus,
        const QStringList &openedItems);

// Quits when the delegate lets it (Quit in the application menu).
void terminate();

} // namespace VantoAppKitLauncher
