#pragma once

#include "Parvel/ViewModel/CloneStudioEngine.h"
#include "Parvel/ViewModel/Prompts.h"
#include "Platform/Processes/ApplicationEvents.h"
#include "VantoKit/Foundation/Async/VantoClock.h"
#include "VantoKit/Foundation/Async/VantoSleeper.h"
#include "VantoKit/Foundation/Hotkeys/VantoGlobalHotkeyManager.h"
#include "VantoKit/Foundation/Logging/VantoAppLogger.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Everything the studio's view model works through. A field left empty gets the desktop's
// own: the store in ParvelPaths::appSupportRoot() with the usual runtime folder, the real
// engine, the session's hot keys, the system clock, timers, the clipboard, the file manager,
// the shared "Parvel" log and the look at the running applications every 2 s. Prompts have no default here: their dialogs are widgets.
struct CloneStudioServices {
    std::optional<QString> storeRoot;
    std::optional<QString> runtimeDirectory;
    std::shared_ptr<const CloneStudioEngine> engine;
    std::unique_ptr<VantoGlobalHotkeyManager> hotkeyManager;
    std::shared_ptr<Prompts> prompts;
    std::shared_ptr<VantoClock> clock;
    std::shared_ptr<VantoSleeper> sleeper;
    std::function<void(const QString &text)> copyToClipboard;
    // Opens the file manager with the item selected (or the desktop's opener on its folder);
    // false when nothing could be asked to.
    std::function<bool(const QString &path)> revealInFileManager;
    VantoAppLogger *logger = nullptr;
    // Starts and ends of applications; started by CloneStudioViewModel::startObservingRuntimeEvents().
    std::shared_ptr<Platform::ApplicationEvents> applicationEvents;

    // The same services with every empty field filled in.
    CloneStudioServices completed() &&;
};
