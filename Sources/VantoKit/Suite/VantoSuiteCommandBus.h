#pragma once

#include "VantoKit/Suite/VantoSuiteApp.h"
#include "VantoKit/Suite/VantoSuiteCommandEnvelope.h"
#include "VantoKit/Suite/VantoSuiteCommandKind.h"
#include "VantoKit/Suite/VantoSuiteCommandResult.h"
#include "VantoKit/Suite/VantoSuiteObservation.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class VantoAppLogger;

// Carries a command from one suite application to a sibling: runs the sibling's command-line
// tool for headless kinds, otherwise leaves an envelope file in the shared Commands folder and
// announces it on the session bus. The sibling, carrying the same kit, listens and consumes.
class VantoSuiteCommandBus {
public:
    // No base folder: $XDG_DATA_HOME/Tavenmoor/SuiteTelemetry/Commands. A base folder:
    // <base>/Commands. No logger: the running application's log.
    explicit VantoSuiteCommandBus(const std::optional<QString> &baseDirectory = std::nullopt,
                                  VantoAppLogger *logger = nullptr);
    virtual ~VantoSuiteCommandBus() = default;
    VantoSuiteCommandBus(const VantoSuiteCommandBus &) = delete;
    VantoSuiteCommandBus &operator=(const VantoSuiteCommandBus &) = delete;

    // The process-wide bus the suite widgets send through.
    static VantoSuiteCommandBus &shared();
    // Puts another bus in its place (tests); none restores the default one. References taken
    // from shared() before stay valid only while the bus they name is in place.
    static void setShared(std::shared_ptr<VantoSuiteCommandBus> bus);

    const QString &commandsDirectory() const { return m_commandsDirectory; }
    // "<commands>/<lower-case identifier>-cmd.json".
    QString envelopePath(VantoSuiteApp app) const;
    // "com.tavenmoor.suite.command." + the lower-case identifier.
    static QString notificationName(VantoSuiteApp app);

    // Writes the envelope to its target's file (the last writer wins); false when it could not.
    bool enqueue(const VantoSuiteCommandEnvelope &envelope) const;

    // Runs on the caller's thread, which should be a worker: the tool runs there, while the
    // running test, the envelope write, the notification and the launch happen on the main
    // thread (whose event loop must be running). Never fails: every outcome is a result.
    virtual VantoSuiteCommandResult execute(VantoSuiteCommandKind kind, VantoSuiteApp from, VantoSuiteApp to,
                                            std::optional<qint32> targetPID, const std::optional<QString> &targetName,
                                            const std::optional<QString> &payload, bool launchIfNeeded,
                                            bool bringToFront, const QStringList &extraCLISearchDirectories,
                                            double timeoutSeconds) const;
    // Call on the main thread; returns at once. A headless kind's tool runs in the background
    // and its result goes to the log.
    virtual bool send(VantoSuiteCommandKind kind, VantoSuiteApp from, VantoSuiteApp to,
                      std::optional<qint32> targetPID, const std::optional<QString> &targetName,
                      const std::optional<QString> &payload, bool launchIfNeeded, bool bringToFront) const;

    // The application's pending envelope when it is addressed to it, names no refused process
    // and lies within maxAgeSeconds of now; peek leaves the file, consume removes it first.
    std::optional<VantoSuiteCommandEnvelope> peekPendingCommand(VantoSuiteApp app, const QDateTime &now,
                                                                double maxAgeSeconds) const;
    std::optional<VantoSuiteCommandEnvelope> consumePendingCommand(VantoSuiteApp app, const QDateTime &now,
                                                                   double maxAgeSeconds) const;

    // Call on the main thread. Hands each envelope announced for the application (at most 25
    // seconds old) to the handler, and once, 0.35 s from now, one that was already waiting.
    VantoSuiteObserverToken startListening(VantoSuiteApp app,
                                           std::function<void(const VantoSuiteCommandEnvelope &)> handler) const;
    // Call on the main thread. Calls the handler after each data-changed announcement of the
    // application.
    static VantoSuiteObserverToken observeDataChanged(VantoSuiteApp app, std::function<void()> handler);

private:
    enum class Delivery { live, launched, failed };
    Delivery deliverEnvelope(const VantoSuiteCommandEnvelope &envelope, bool launchIfNeeded, bool activate) const;
    VantoSuiteCommandResult deliverSilently(const VantoSuiteCommandEnvelope &envelope) const;
    static std::optional<VantoSuiteCommandEnvelope> readPending(const QString &path, VantoSuiteApp app,
                                                                const QDateTime &now, double maxAgeSeconds,
                                                                bool remove);

    QString m_commandsDirectory;
    VantoAppLogger *m_logger;
};
