/*
 * Replaces the empty fields of a service set with the desktop's own objects and keeps the ones the
 * caller filled in. Prompts and the runtime directory are passed on as given, even when empty.
 */
#include "Parvel/ViewModel/CloneStudioServices.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/Desktop/FileManager.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

CloneStudioServices CloneStudioServices::completed() &&
{
    if (!storeRoot)
        storeRoot = ParvelPaths::appSupportRoot();
    if (!engine)
        engine = std::make_shared<const CloneStudioEngine>();
    if (!hotkeyManager)
        hotkeyManager = std::make_unique<VantoGlobalHotkeyManager>();
    if (!clock)
        clock = VantoClock::system();
    if (!sleeper)
        sleeper = VantoSleeper::timers();
    if (!copyToClipboard)
        copyToClipboard = [](const QString &text) { QGuiApplication::clipboard()->setText(text); };
    if (!revealInFileManager)
        revealInFileManager = [](const QString &path) { return Platform::FileManager::showItems({path}); };
    if (!logger)
        logger = &VantoAppLogger::shared(u"Parvel"_s);
    if (!applicationEvents)
        applicationEvents = std::make_shared<Platform::PolledApplicationEvents>();
    // The hot key manager sits in a unique_ptr, so the set can be moved out but not copied.
    return std::move(*this);
}
