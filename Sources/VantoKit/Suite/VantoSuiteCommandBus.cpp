#include "VantoKit/Suite/VantoSuiteCommandBus.h"

#include "VantoKit/Foundation/Async/VantoMainThread.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/Logging/VantoAppLogger.h"
#include "VantoKit/Suite/VantoSuiteCLIBridge.h"
#include "VantoKit/Suite/VantoSuiteLog.h"
#include "VantoKit/Suite/VantoSuiteTelemetryFolder.h"

#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"
#include "Platform/Formats/Json.h"
#include "Platform/Messaging/DistributedNotifications.h"
#include "Platform/Processes/ApplicationLauncher.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <cmath>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// Envelopes are a few hundred bytes; anything much larger is not one.
constexpr qint64 kMaxEnvelopeBytes = 64 * 1024;
constexpr double kListenerMaxAgeSeconds = 25;
constexpr auto kStartUpConsumeDelay = std::chrono::milliseconds(350);
constexpr double kSendTimeoutSeconds = 45;

VantoSuiteCommandResult invalidProcessResult()
{
    return {false, 2, {}, u"Invalid target PID."_s, VantoSuiteCommandTransport::unavailable(),
            vantoText(u"Invalid target process ID."_s, u"Geçersiz hedef süreç kimliği."_s)};
}

VantoSuiteCommandResult sentSilentlyResult(const VantoSuiteCommandEnvelope &envelope)
{
    const QString app = envelope.targetApp.rawValue();
    return {true, 0, {}, {}, VantoSuiteCommandTransport::liveDaemonSilentIPC(),
            vantoText(u"Sent "_s + envelope.kind.rawValue() + u" silently to running "_s + app + u"."_s,
                 envelope.kind.rawValue() + u", "_s + app + u" arka plan işlemine sessizce iletildi."_s)};
}

VantoSuiteCommandResult enqueueFailedResult(VantoSuiteApp target)
{
    const QString app = target.rawValue();
    return {false, 1, {}, u"Failed to enqueue silent IPC command."_s, VantoSuiteCommandTransport::liveDaemonSilentIPC(),
            vantoText(u"Failed to send command to "_s + app + u"."_s, app + u" uygulamasına komut gönderilemedi."_s)};
}

VantoSuiteCommandResult toolUnavailableResult(VantoSuiteApp target)
{
    const QString app = target.rawValue();
    return {false, 127, {}, app + u" CLI is unavailable and "_s + app + u" is not running."_s,
            VantoSuiteCommandTransport::unavailable(),
            vantoText(app + u" CLI not found and app is not running in background."_s,
                 app + u" CLI bulunamadı ve arka planda çalışmıyor."_s)};
}

VantoSuiteCommandResult dispatchedResult(const VantoSuiteCommandEnvelope &envelope, VantoSuiteCommandTransport transport)
{
    const QString app = envelope.targetApp.rawValue();
    return {true, 0, {}, {}, std::move(transport),
            vantoText(u"Dispatched "_s + envelope.kind.rawValue() + u" to "_s + app + u"."_s,
                 envelope.kind.rawValue() + u", "_s + app + u" uygulamasına iletildi."_s)};
}

VantoSuiteCommandResult notInstalledResult(VantoSuiteApp target)
{
    const QString app = target.rawValue();
    return {false, 1, {}, app + u" is not installed or unavailable."_s, VantoSuiteCommandTransport::unavailable(),
            vantoText(app + u" is not installed."_s, app + u" kurulu değil."_s)};
}

std::mutex sharedLock;

std::shared_ptr<VantoSuiteCommandBus> &sharedSlot()
{
    static std::shared_ptr<VantoSuiteCommandBus> bus;
    return bus;
}

} // namespace

VantoSuiteCommandBus::VantoSuiteCommandBus(const std::optional<QString> &baseDirectory, VantoAppLogger *logger)
    : m_commandsDirectory(baseDirectory.value_or(vantoSuiteTelemetryDirectory()) + u"/Commands"_s)
    , m_logger(logger ? logger : &VantoSuiteLog::logger())
{
}

VantoSuiteCommandBus &VantoSuiteCommandBus::shared()
{
    std::lock_guard lock(sharedLock);
    if (!sharedSlot())
        sharedSlot() = std::make_shared<VantoSuiteCommandBus>();
    return *sharedSlot();
}

void VantoSuiteCommandBus::setShared(std::shared_ptr<VantoSuiteCommandBus> bus)
{
    std::lock_guard lock(sharedLock);
    sharedSlot() = std::move(bus);
}

QString VantoSuiteCommandBus::envelopePath(VantoSuiteApp app) const
{
    return m_commandsDirectory + u'/' + app.lowercaseIdentifier() + u"-cmd.json"_s;
}

QString VantoSuiteCommandBus::notificationName(VantoSuiteApp app)
{
    return u"com.tavenmoor.suite.command."_s + app.lowercaseIdentifier();
}

bool VantoSuiteCommandBus::enqueue(const VantoSuiteCommandEnvelope &envelope) const
{
    try {
        Platform::writeFileAtomically(envelopePath(envelope.targetApp), envelope.encode());
        return true;
    } catch (const Platform::FileError &failure) {
        m_logger->error(u"Could not write the command envelope for "_s + envelope.targetApp.rawValue() + u": "_s +
                            QString::fromUtf8(failure.what()),
                        u"suite"_s);
        return false;
    }
}

VantoSuiteCommandBus::Delivery VantoSuiteCommandBus::deliverEnvelope(const VantoSuiteCommandEnvelope &envelope,
                                                                     bool launchIfNeeded, bool activate) const
{
    const VantoSuiteApp target = envelope.targetApp;
    if (target.isRunning()) {
        if (!enqueue(envelope))
            return Delivery::failed;
        Platform::DistributedNotificationCenter::post(notificationName(target));
        if (activate)
            target.launch();
        return Delivery::live;
    }
    const std::optional<QString> bundle = target.installedPath();
    if (!launchIfNeeded || !bundle || !enqueue(envelope))
        return Delivery::failed;
    try {
        Platform::ApplicationLauncher::openAsNewInstance(*bundle);
    } catch (const Platform::ApplicationLaunchError &error) {
        // Reported as under way, as the start is never awaited; the envelope waits for a later start.
        m_logger->warn(error.message(), u"suite"_s);
    }
    return Delivery::launched;
}

VantoSuiteCommandResult VantoSuiteCommandBus::deliverSilently(const VantoSuiteCommandEnvelope &envelope) const
{
    if (!envelope.targetApp.isRunning())
        return toolUnavailableResult(envelope.targetApp);
    if (!enqueue(envelope))
        return enqueueFailedResult(envelope.targetApp);
    Platform::DistributedNotificationCenter::post(notificationName(envelope.targetApp));
    return sentSilentlyResult(envelope);
}

VantoSuiteCommandResult VantoSuiteCommandBus::execute(VantoSuiteCommandKind kind, VantoSuiteApp from, VantoSuiteApp to,
                                                      std::optional<qint32> targetPID,
                                                      const std::optional<QString> &targetName,
                                                      const std::optional<QString> &payload, bool launchIfNeeded,
                                                      bool bringToFront, const QStringList &extraCLISearchDirectories,
                                                      double timeoutSeconds) const
{
    if (targetPID && *targetPID <= 1)
        return invalidProcessResult();
    const VantoSuiteCommandEnvelope envelope{QUuid::createUuid(), QDateTime::currentDateTimeUtc(), from, to, kind,
                                             targetPID, targetName, payload};
    if (kind.isHeadlessFeature()) {
        if (std::optional<VantoSuiteCommandResult> result =
                VantoSuiteCLIBridge::runCLI(envelope, extraCLISearchDirectories, timeoutSeconds))
            return *result;
        return vantoOnMainThread([&] { return deliverSilently(envelope); });
    }
    const bool activate = bringToFront && kind.executionStyle() == VantoSuiteCommandExecutionStyle::openUI;
    return vantoOnMainThread([&] {
        switch (deliverEnvelope(envelope, launchIfNeeded, activate)) {
        case Delivery::live: return dispatchedResult(envelope, VantoSuiteCommandTransport::liveDaemonSilentIPC());
        case Delivery::launched: return dispatchedResult(envelope, VantoSuiteCommandTransport::guiLaunch());
        case Delivery::failed: break;
        }
        return notInstalledResult(to);
    });
}

bool VantoSuiteCommandBus::send(VantoSuiteCommandKind kind, VantoSuiteApp from, VantoSuiteApp to,
                                std::optional<qint32> targetPID, const std::optional<QString> &targetName,
                                const std::optional<QString> &payload, bool launchIfNeeded, bool bringToFront) const
{
    if (targetPID && *targetPID <= 1)
        return false;
    const VantoSuiteCommandEnvelope envelope{QUuid::createUuid(), QDateTime::currentDateTimeUtc(), from, to, kind,
                                             targetPID, targetName, payload};
    if (!kind.isHeadlessFeature()) {
        const bool activate = bringToFront && kind.executionStyle() == VantoSuiteCommandExecutionStyle::openUI;
        return deliverEnvelope(envelope, launchIfNeeded, activate) != Delivery::failed;
    }
    // The tool that will run is the invocation's owner's, whatever the envelope's target.
    if (const std::optional<VantoSuiteCLIInvocation> call = VantoSuiteCLIBridge::invocation(envelope);
        call && call->targetApp.cliExecutablePath({})) {
        QThreadPool::globalInstance()->start([envelope, logger = m_logger] {
            const std::optional<VantoSuiteCommandResult> result =
                VantoSuiteCLIBridge::runCLI(envelope, {}, kSendTimeoutSeconds);
            const QString what = envelope.kind.rawValue() + u" for "_s + envelope.targetApp.rawValue() + u": "_s;
            if (!result)
                logger->warn(what + u"the tool is gone."_s, u"suite"_s);
            else
                logger->log(result->succeeded ? VantoLogLevel::info : VantoLogLevel::warn, u"suite"_s,
                            what + result->summary + u" (exit code %1)"_s.arg(result->exitCode));
        });
        return true;
    }
    if (!to.isRunning() || !enqueue(envelope))
        return false;
    Platform::DistributedNotificationCenter::post(notificationName(to));
    return true;
}

std::optional<VantoSuiteCommandEnvelope> VantoSuiteCommandBus::readPending(const QString &path, VantoSuiteApp app,
                                                                          const QDateTime &now, double maxAgeSeconds,
                                                                          bool remove)
{
    const std::optional<QByteArray> bytes = Platform::readSmallRegularFile(path, kMaxEnvelopeBytes);
    // Whatever it holds, a consumed file must not block later commands.
    if (remove)
        QFile::remove(path);
    if (!bytes)
        return std::nullopt;
    std::optional<VantoSuiteCommandEnvelope> envelope;
    try {
        envelope = VantoSuiteCommandEnvelope::decode(*bytes);
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
    if (!(envelope->targetApp == app) || (envelope->targetPID && *envelope->targetPID <= 1))
        return std::nullopt;
    const double age = std::abs(double(envelope->timestamp.msecsTo(now))) / 1000.0;
    if (!(age <= maxAgeSeconds))
        return std::nullopt;
    return envelope;
}

std::optional<VantoSuiteCommandEnvelope> VantoSuiteCommandBus::peekPendingCommand(VantoSuiteApp app, const QDateTime &now,
                                                                                  double maxAgeSeconds) const
{
    return readPending(envelopePath(app), app, now, maxAgeSeconds, false);
}

std::optional<VantoSuiteCommandEnvelope> VantoSuiteCommandBus::consumePendingCommand(VantoSuiteApp app,
                                                                                     const QDateTime &now,
                                                                                     double maxAgeSeconds) const
{
    return readPending(envelopePath(app), app, now, maxAgeSeconds, true);
}

VantoSuiteObserverToken VantoSuiteCommandBus::startListening(
    VantoSuiteApp app, std::function<void(const VantoSuiteCommandEnvelope &)> handler) const
{
    auto consume = [path = envelopePath(app), app, handler = std::move(handler)] {
        if (const auto envelope = readPending(path, app, QDateTime::currentDateTimeUtc(), kListenerMaxAgeSeconds, true))
            handler(*envelope);
    };
    VantoSuiteObserverToken token = vantoSuiteObserve(notificationName(app), [consume](const QString &) { consume(); });
    // An envelope written before this application was started (the guiLaunch road).
    QTimer::singleShot(kStartUpConsumeDelay, token.get(), consume);
    return token;
}

VantoSuiteObserverToken VantoSuiteCommandBus::observeDataChanged(VantoSuiteApp app, std::function<void()> handler)
{
    return vantoSuiteObserve(VantoSuiteCLIBridge::dataChangedNotificationName(app),
                             [handler = std::move(handler)](const QString &) { handler(); });
}
