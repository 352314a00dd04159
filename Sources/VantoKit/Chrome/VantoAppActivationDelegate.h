#pragma once

#include "VantoKit/Chrome/VantoApplicationDelegate.h"
#include "VantoKit/Foundation/Versions/VantoAppVersion.h"

#include <QObject>

class QWidget;

// A ready-made delegate for kit applications that live in one main window: it logs the
// launch, brings the main window forward shortly after, and on a reopen brings it forward
// again, or, while no window is shown, posts reopenStudioWindow so the application makes one.
class VantoAppActivationDelegate : public QObject, public VantoApplicationDelegate {
    Q_OBJECT
public:
    explicit VantoAppActivationDelegate(QObject *parent = nullptr);

    void applicationDidFinishLaunching() override;
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override;

    // The launch entry of a kit application's log: "<name> v<version> (<build>) launched
    // (<operating system>)".
    static QString launchMessage(const QString &appName, const VantoAppVersion &version);

    // The first ordinary window of the application (never a tool window or dialog), restored
    // when minimised, shown, raised and activated. Null when there is none.
    static QWidget *bringStudioWindowToFront();

signals:
    void broughtToFront(QWidget *window);
};
