#include "ParvelLauncher/Proxy/LauncherAppDelegate.h"

#include "ParvelLauncher/Proxy/AppProxyRunner.h"
#include "ParvelLauncher/LauncherConfig.h"
#include "ParvelLauncher/LauncherModules.h"
#include "Platform/Messaging/InstanceChannel.h"
#include "Platform/Formats/Json.h"
#include "Platform/Processes/QuitRequestListener.h"

#include <QCoreApplication>
#include <QTimer>

LauncherAppDelegate::LauncherAppDelegate(CloneLaunchConfig config, const ParvelLauncherUIInterface *ui, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_ui(ui)
{
}

LauncherAppDelegate::~LauncherAppDelegate() = default;

bool LauncherAppDelegate::staysResident() const
{
    return m_config.keepDockProxy || m_config.autoRestartOnExit || m_config.eraseDataOnExit || m_config.dockEffects.isEnabled ||
           m_config.enableOpenWithAndURLForwarding;
}

bool LauncherAppDelegate::claimInstance(const QStringList &openedItems)
{
    // Only a launcher that stays takes later starts. One that leaves a moment after its start
    // has no channel: the launch lock holds a later start back until its program is recorded,
    // and that start then finds the clone running itself (documents handed over in that moment
    // would start a program this launcher ends as it leaves).
    if (!staysResident())
        return true;
    const QString serviceName = LauncherConfig::instanceServiceName(m_config);
    m_channel = std::make_unique<Platform::InstanceChannel>();
    if (!m_channel->claim(serviceName) && Platform::InstanceChannel::forward(serviceName, openedItems))
        return false;
    connect(m_channel.get(), &Platform::InstanceChannel::openRequested, this, &LauncherAppDelegate::openURLs);
    connect(m_channel.get(), &Platform::InstanceChannel::reopenRequested, this, &LauncherAppDelegate::reopen);
    return true;
}

void LauncherAppDelegate::start(const QStringList &openedItems)
{
    m_quitRequests = std::make_unique<Platform::QuitRequestListener>();
    connect(m_quitRequests.get(), &Platform::QuitRequestListener::quitRequested, this, &LauncherAppDelegate::terminate);

    m_appProxyRunner = std::make_unique<AppProxyRunner>(m_config, staysResident());
    connect(m_appProxyRunner.get(), &AppProxyRunner::terminationRequested, this, &LauncherAppDelegate::terminate);
    connect(m_appProxyRunner.get(), &AppProxyRunner::launchFailed, this,
            [this](const QString &title, const QString &message) { m_pendingAlert = std::make_pair(title, message); });
    const QStringList initial = m_pendingOpenURLs + openedItems;
    m_pendingOpenURLs.clear();
    m_appProxyRunner->start(initial);
    // Without the proxy in the Dock the tile is never animated, even by a resident launcher.
    if (m_ui && m_config.keepDockProxy && m_config.dockEffects.isEnabled)
        m_dockAnimatorStarted = m_ui->startDockTile(
            Json::encodeCompact(m_config.toJson()).constData(),
            [](void *delegate) { static_cast<LauncherAppDelegate *>(delegate)->reopen(); }, this);
}

void LauncherAppDelegate::openURLs(const QStringList &items)
{
    if (items.isEmpty())
        return;
    if (m_appProxyRunner)
        m_appProxyRunner->forwardOpenedURLs(items);
    else
        m_pendingOpenURLs.append(items);
}

void LauncherAppDelegate::reopen()
{
    if (m_appProxyRunner)
        m_appProxyRunner->focusOrRelaunchChild();
}

void LauncherAppDelegate::terminate()
{
    if (m_terminating)
        return;
    m_terminating = true;
    if (m_dockAnimatorStarted)
        m_ui->stopDockTile();
    if (!m_appProxyRunner) {
        finish();
        return;
    }
    connect(m_appProxyRunner.get(), &AppProxyRunner::quitReplied, this, &LauncherAppDelegate::finish);
    if (m_appProxyRunner->prepareForQuit() == AppProxyRunner::TerminateReply::terminateNow)
        finish();
}

void LauncherAppDelegate::finish()
{
    // Also right at the start, before the event loop runs: the exit waits for it.
    const int status = m_pendingAlert ? 1 : 0;
    QTimer::singleShot(0, QCoreApplication::instance(), [status] { QCoreApplication::exit(status); });
}
