/*
 * Logs the launch and brings the application's main window forward, once shortly after launching
 * and again on a reopen request. Both paths use the same window search and emit broughtToFront
 * only when it found a window.
 */
#include "VantoKit/Chrome/VantoAppActivationDelegate.h"

#include "Platform/System/OperatingSystem.h"
#include "VantoKit/Chrome/VantoWindows.h"
#include "VantoKit/Feedback/VantoFeedbackService.h"
#include "VantoKit/Foundation/Logging/VantoAppLogger.h"
#include "VantoKit/Foundation/Notifications/VantoNotificationCenter.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

VantoAppActivationDelegate::VantoAppActivationDelegate(QObject *parent) : QObject(parent) {}

void VantoAppActivationDelegate::applicationDidFinishLaunching()
{
    const QString name = VantoFeedbackService::resolvedCurrentAppName(Platform::Bundle::main(), QCoreApplication::applicationName());
    VantoAppLogger::shared(name).info(launchMessage(name, VantoAppVersion::current()), u"lifecycle"_s);
    // The timer has this object as its context, so nothing runs if the delegate is destroyed
    // within the 100 ms.
    QTimer::singleShot(100, this, [this] {
        if (QWidget *window = bringStudioWindowToFront())
            emit broughtToFront(window);
    });
}

QString VantoAppActivationDelegate::launchMessage(const QString &appName, const VantoAppVersion &version)
{
    return appName + u' ' + version.detailedDisplay() + u" launched ("_s + Platform::OperatingSystem::prettyName() + u')';
}

bool VantoAppActivationDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    // With no visible window only the notification is posted; broughtToFront is not emitted here.
    if (!hasVisibleWindows) {
        VantoNotificationCenter::shared().postReopenStudioWindow();
        return true;
    }
    if (QWidget *window = bringStudioWindowToFront())
        emit broughtToFront(window);
    // The result is true even when only panels were found and nothing came forward.
    return true;
}

QWidget *VantoAppActivationDelegate::bringStudioWindowToFront()
{
    // The order of applicationWindows() decides which window wins when several are ordinary ones.
    for (QWidget *window : VantoWindows::applicationWindows()) {
        if (VantoWindows::isPanel(window))
            continue;
        VantoWindows::bringForward(window);
        return window;
    }
    return nullptr;
}
