#pragma once

#include "VantoKit/Foundation/Process/VantoProcessError.h"
#include "VantoKit/Foundation/Process/VantoProcessResult.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// A token that cancels the run it is given to. Once cancelled it stays cancelled, so every
// later run with it throws at once.
class VantoProcessCancellation {
public:
    bool isCancelled() const;
    // Asks the running child (and its process group) to terminate.
    void cancel();

    // Used by the runner: the child that currently uses the token.
    void attach(qint32 processGroup);
    void detach();

private:
    mutable std::mutex m_lock;
    bool m_cancelled = false;
    qint32 m_processGroup = 0;
};

struct VantoProcessOptions {
    // None: the caller's working folder.
    std::optional<QString> workingDirectory;
    // Variables laid over the caller's environment. None: the environment unchanged.
    std::optional<QMap<QString, QString>> environment;
    // Keep all of standard output instead of its last 32 KiB.
    bool captureFullStdout = false;
    std::shared_ptr<VantoProcessCancellation> cancellation;
    // Live output of both streams as it arrives, possibly from the calling thread only;
    // a UTF-8 sequence split between reads is joined before it is delivered.
    std::function<void(const QString &)> onOutput;
};

// Runs external tools to completion. Standard input is the null device; a non-zero exit is
// returned, not thrown. Throws VantoProcessLaunchError when the program cannot be started and
// VantoProcessError::cancelled() when the token was cancelled. A cancelled child's process
// group gets a termination request, and is killed when it still runs (or still holds the
// output pipes) a second later.
namespace VantoProcessRunner {

constexpr qsizetype tailLimit = 32768;

VantoProcessResult run(const QString &executable, const QStringList &arguments,
                       const VantoProcessOptions &options = {});

} // namespace VantoProcessRunner
