#include "VantoKit/Chrome/VantoAppKitLauncher.h"

#include "Platform/Messaging/InstanceChannel.h"
#include "Platform/System/Bundle.h"
#include "VantoKit/Chrome/VantoAppMenuController.h"
#include "VantoKit/Chrome/VantoBandedStyle.h"
#include "VantoKit/Chrome/VantoWheelGuard.h"
#include "VantoKit/Chrome/VantoWindows.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace VantoAppKitLauncher {
namespace {

// Tries to reach a running instance that refuses requests before giving up.
constexpr int handOverAttempts = 5;

// Owned here for as long as the event loop runs.
std::unique_ptr<VantoApplicationDelegate> strongDelegate;
std::unique_ptr<VantoAppMenuController> strongMenuController;

// One instance per program and home: a copy of the program started with a home of its own
// (as a clone is) runs beside the original.
QString instanceServiceName()
{
    const Platform::Bundle bundle = Platform::Bundle::main();
    const QString program = bundle.identifier().isEmpty() ? Platform::Bundle::executablePathOfProcess() : bundle.identifier();
    const QByteArray key = QCryptographicHash::hash((program + u'\n' + QDir::homePath()).toUtf8(), QCryptographicHash::Sha256);
    return Platform::InstanceChannel::serviceName(u"com.tavenmoor.kit.app"_s, QString::fromLatin1(key.toHex().left(32)));
}

// The program's own arguments: an existing file is a file, anything else with a scheme an
// address, the rest a path from the working folder.
QList<QUrl> openedURLs(const QStringList &items)
{
    QList<QUrl> urls;
    for (const QString &item : items) {
        if (item.isEmpty())
            continue;
        const QUrl url(item);
        if (!QFileInfo::exists(item) && url.isValid() && url.scheme().size() > 1)
            urls.append(url);
        else
            urls.append(QUrl::fromLocalFile(QFileInfo(item).absoluteFilePath()));
    }
    return urls;
}

// What another start sent: only well-formed absolute addresses.
QList<QUrl> receivedURLs(const QStringList &items)
{
    QList<QUrl> urls;
    for (const QString &item : items)
        if (const QUrl url(item, QUrl::StrictMode); url.isValid() && !url.scheme().isEmpty())
            urls.append(url);
    return urls;
}

} // namespace

int run(QApplication &application, std::unique_ptr<VantoApplicationDelegate> delegate, VantoMainMenuDescription menus,
        const QStringList &openedItems)
{
    const QList<QUrl> urls = openedURLs(openedItems);
    const QString serviceName = instanceServiceName();
    Platform::InstanceChannel channel;
    // While another instance owns the name, this start never runs on its own: it hands its
    // items over, waiting for a busy instance, and claims the name itself only once the other
    // has ended. Without a session bus every start runs on its own.
    QStringList forwarded;
    for (const QUrl &url : urls)
        forwarded.append(url.toString(QUrl::FullyEncoded));
    for (int attempt = 0; !channel.claim(serviceName) && Platform::InstanceChannel::isAvailable(); ++attempt) {
        if (Platform::InstanceChannel::forward(serviceName, forwarded))
            return 0;
        if (attempt == handOverAttempts) {
            std::fprintf(stderr, "%s is already running but did not take the request.\n",
                         qUtf8Printable(QCoreApplication::applicationName()));
            return 1;
        }
        QThread::msleep(100); // an instance that is ending lets go of the name
    }

    strongDelegate = std::move(delegate);
    strongMenuController = std::make_unique<VantoAppMenuController>(std::move(menus));
    strongMenuController->installOnEveryMainWindow();

    VantoBandedStyle::install(application);
    VantoWheelGuard::install(application);
    application.setQuitOnLastWindowClosed(false);
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, &channel, [] {
        if (strongDelegate->applicationShouldTerminateAfterLastWindowClosed())
            terminate();
    });
    QObject::connect(&channel, &Platform::InstanceChannel::openRequested, &channel, [](const QStringList &items) {
        if (const QList<QUrl> received = receivedURLs(items); !received.isEmpty())
            strongDelegate->applicationOpenURLs(received);
    });
    QObject::connect(&channel, &Platform::InstanceChannel::reopenRequested, &channel,
                     [] { strongDelegate->applicationShouldHandleReopen(VantoWindows::hasVisibleWindows()); });
    QTimer::singleShot(0, &channel, [urls] {
        strongDelegate->applicationDidFinishLaunching();
        if (!urls.isEmpty())
            strongDelegate->applicationOpenURLs(urls);
    });

    const int exitCode = application.exec();
    strongMenuController.reset();
    strongDelegate.reset();
    return exitCode;
}

void terminate()
{
    if (strongDelegate && !strongDelegate->applicationShouldTerminate())
        return;
    QCoreApplication::quit();
}

} // namespace VantoAppKitLauncher
