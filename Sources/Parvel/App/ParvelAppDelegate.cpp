/*
 * Connects the application's life cycle and incoming addresses to the view model. The constructor
 * builds only the model and picks the tray; the window and menu-bar controllers follow in
 * applicationDidFinishLaunching, and until then showStudioWindow does nothing. Opened URLs either
 * become deep links, which come back through the private DeepLinkActions methods, or preselect an
 * application bundle in the wizard. Folder access begins at launch and ends in
 * applicationShouldTerminate.
 */
#include "Parvel/App/ParvelAppDelegate.h"

#include "Parvel/Tray/CloneTrayController.h"
#include "Parvel/Window/CloneStudioWindowController.h"
#include "Parvel/Sheets/FileDialogPrompts.h"
#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "VantoKit/Chrome/VantoAppActivationDelegate.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Fills in the prompts only where the caller left them empty, so prompts that were passed in are
// kept. It runs before the view model takes the services over.
CloneStudioServices withDialogs(CloneStudioServices services)
{
    if (!services.prompts)
        services.prompts = std::make_shared<FileDialogPrompts>();
    return services;
}

} // namespace

ParvelAppDelegate::ParvelAppDelegate(CloneStudioServices services, std::shared_ptr<TrayHost> tray)
    : m_viewModel(std::make_unique<CloneStudioViewModel>(withDialogs(std::move(services))))
    , m_tray(tray ? std::move(tray) : TrayHost::system())
{
}

// Defined here because the header only declares the controllers, and unique_ptr needs the complete
// types to delete them. Members go in reverse order, so both controllers are destroyed before the
// model they were built on.
ParvelAppDelegate::~ParvelAppDelegate() = default;

void ParvelAppDelegate::showStudioWindow()
{
    if (m_windowController)
        m_windowController->show();
}

void ParvelAppDelegate::applicationDidFinishLaunching()
{
    CloneStudioViewModel &model = *m_viewModel;
    const VantoAppVersion version = VantoAppVersion::current();
    model.logger().info(VantoAppActivationDelegate::launchMessage(u"Parvel"_s, version), u"lifecycle"_s);
    // Started before the controllers and the first refresh, so that saved folders are open to
    // them. stopAccessingAll at quitting is the counterpart.
    model.bookmarkStore().startAccessingAllSavedBookmarks();

    m_windowController = std::make_unique<CloneStudioWindowController>(model);
    m_menuBarController = std::make_unique<CloneTrayController>(model,
                                                                    [self = QPointer(this)] {
                                                                        // The QPointer turns null once the delegate is gone,
                                                                        // so a late call from the menu bar does nothing.
                                                                        if (self)
                                                                            self->showStudioWindow();
                                                                    },
                                                                    m_tray);
    // Applies the stored setting once; the callback registered next handles later changes.
    m_menuBarController->setVisible(model.settings().showMenuBarController);
    model.setOnMenuBarVisibilityChanged([self = QPointer(this)](bool visible) {
        if (self && self->m_menuBarController)
            self->m_menuBarController->setVisible(visible);
    });
    showStudioWindow();
    model.startObservingRuntimeEvents();
    model.refreshAllOnStartup();
    // The desktop hands "parvel:" addresses to the program its entry names.
    model.installDesktopEntry(QCoreApplication::applicationFilePath());
}

void ParvelAppDelegate::applicationOpenURLs(const QList<QUrl> &urls)
{
    // Each address is judged by itself, so one list may mix links and bundles. Whatever is neither
    // is passed over.
    for (const QUrl &url : urls) {
        if (isDeepLink(url)) {
            handleDeepLink(url);
        } else if (url.isLocalFile() && QFileInfo(url.toLocalFile()).suffix().compare(u"app"_s, Qt::CaseInsensitive) == 0) {
            // An application bundle opened with the studio: the wizard, preselected on it.
            showStudioWindow();
            // Kind and path are set before the wizard is shown, so it opens with both in place.
            m_viewModel->setWizardInitialKind(CloneKind::appInstance);
            m_viewModel->setWizardPreselectedAppPath(url.toLocalFile());
            m_viewModel->setShowCreateWizard(true);
        }
    }
}

void ParvelAppDelegate::handleDeepLink(const QUrl &url)
{
    // Links come from outside and act without a question: each one that acts is logged.
    if (const std::optional<QString> done = dispatchDeepLink(parseDeepLink(url), *this))
        m_viewModel->logger().info(*done, u"deepLink"_s);
}

bool ParvelAppDelegate::applicationShouldHandleReopen(bool)
{
    // The window is brought forward whether or not one was visible, which is why the argument has
    // no name.
    showStudioWindow();
    return false;
}

bool ParvelAppDelegate::applicationShouldTerminate()
{
    // Quitting is not held up: access is given back and the answer is true.
    m_viewModel->bookmarkStore().stopAccessingAll();
    return true;
}

std::optional<CloneInstance> ParvelAppDelegate::findClone(const QString &query) const
{
    return m_viewModel->store().findClone(query);
}

QList<CloneWorkspaceGroup> ParvelAppDelegate::groups() const { return m_viewModel->groups(); }

void ParvelAppDelegate::launchClone(const CloneInstance &clone) { m_viewModel->launchClone(clone); }

// Goes to the link's own variant, not to stopClone as the menu does, because a link must not stop
// a clone before the user has confirmed it. The two calls for all clones and all caches follow the
// same rule.
void ParvelAppDelegate::askToStopClone(const CloneInstance &clone) { m_viewModel->stopCloneFromLink(clone); }

void ParvelAppDelegate::launchGroup(const CloneWorkspaceGroup &group) { m_viewModel->launchGroup(group); }

void ParvelAppDelegate::askToStopAllRunningClones() { m_viewModel->stopAllRunningClonesFromLink(); }

void ParvelAppDelegate::askToCleanAllCaches() { m_viewModel->cleanAllCachesFromLink(); }

// A link chooses just the kind of clone; it cannot name an application to start from.
void ParvelAppDelegate::openCreateWizard(CloneKind kind) { m_viewModel->openCreateWizard(kind, std::nullopt); }
