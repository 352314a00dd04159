#pragma once

#include "Parvel/App/DeepLink.h"
#include "Parvel/Tray/TrayHost.h"
#include "Parvel/ViewModel/CloneStudioServices.h"
#include "VantoKit/Chrome/VantoApplicationDelegate.h"

#include <QObject>

#include <memory>

class CloneTrayController;
class CloneStudioViewModel;
class CloneStudioWindowController;

// The studio application's delegate: owns the view model for the life of the process, makes
// the window and menu-bar controllers when launching has finished, answers "parvel:"
// addresses and application bundles opened with the studio, shows the window again on a
// reopen and stops the folder access it started when the studio quits.
class ParvelAppDelegate : public QObject, public VantoApplicationDelegate, private DeepLinkActions {
    Q_OBJECT
public:
    // The view model on `services` (empty fields: the desktop's own, and the desktop's file
    // dialogs for its questions); the menu-bar extra in `tray` (none: the system tray).
    explicit ParvelAppDelegate(CloneStudioServices services = {}, std::shared_ptr<TrayHost> tray = {});
    ~ParvelAppDelegate() override;

    CloneStudioViewModel &viewModel() const { return *m_viewModel; }
    // Both null until launching has finished.
    CloneStudioWindowController *windowController() const { return m_windowController.get(); }
    CloneTrayController *menuBarController() const { return m_menuBarController.get(); }

    // Brings the studio window forward; nothing before launching has finished.
    void showStudioWindow() override;

    void applicationDidFinishLaunching() override;
    void applicationOpenURLs(const QList<QUrl> &urls) override;
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override;
    bool applicationShouldTerminate() override;
    bool applicationShouldTerminateAfterLastWindowClosed() override { return false; }

private:
    void handleDeepLink(const QUrl &url);

    // What links do, on the view model.
    std::optional<CloneInstance> findClone(const QString &query) const override;
    QList<CloneWorkspaceGroup> groups() const override;
    void launchClone(const CloneInstance &clone) override;
    void launchGroup(const CloneWorkspaceGroup &group) override;
    void askToStopClone(const CloneInstance &clone) override;
    void askToStopAllRunningClones() override;
    void askToCleanAllCaches() override;
    void openCreateWizard(CloneKind kind) override;

    std::unique_ptr<CloneStudioViewModel> m_viewModel;
    std::shared_ptr<TrayHost> m_tray;
    std::unique_ptr<CloneStudioWindowController> m_windowController;
    std::unique_ptr<CloneTrayController> m_menuBarController;
};
