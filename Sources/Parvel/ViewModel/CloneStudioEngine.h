#pragma once

#include "ParvelCore/Builder/DockPinService.h"
#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/CloneRuntimeStatus.h"
#include "ParvelCore/Runtime/LaunchAndStop.h"
#include "ParvelCore/Runtime/StorageAndCopy.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

// The clone engine as the studio calls it: each call forwards to the engine and is meant for
// a worker thread, never the main one. The one place where the studio meets the engine's
// signatures. Calls may throw what the engine throws; runOnWorker turns that into text.
class CloneStudioEngine {
public:
    explicit CloneStudioEngine(QString dockDomain = QLatin1String(DockPinService::dockDomain));
    virtual ~CloneStudioEngine() = default;

    const QString &dockDomain() const { return m_dockDomain; }

    // The clones' live statuses, in their order, from one look at the process table.
    virtual QList<CloneRuntimeStatus> runtimeStatuses(const QList<CloneInstance> &clones, const QString &runtimeRoot) const;
    virtual CloneProcessCoordinator::LaunchOutcome launchOrFocus(const CloneInstance &clone, const QString &runtimeRoot) const;
    virtual bool stopClone(const CloneInstance &clone, bool force, const QString &runtimeRoot) const;
    virtual CloneProcessCoordinator::StorageBreakdown calculateStorageBreakdown(const CloneInstance &clone) const;

    // The clone's shortcut in the Dock's pinned list; adding and removing restart the Dock.
    virtual bool isPinned(const CloneInstance &clone) const;
    virtual bool addToDock(const CloneInstance &clone) const;
    virtual bool removeFromDock(const CloneInstance &clone) const;

    // The clone's icon as its row shows it: its style, no Dock effect, 128 pixels.
    virtual QImage composePreviewImage(const CloneInstance &clone) const;
    // The picture an application bundle names as its icon; nothing when it has none.
    virtual std::optional<QImage> applicationIcon(const QString &appPath) const;

    // The text to show for what a call threw: an engine error's description in `language`,
    // else the exception's own message.
    static QString describe(std::exception_ptr error, VantoLanguage language);

private:
    QString m_dockDomain;
};

// What a worker's call gave: its value, or the text of what it threw.
template <class T>
struct EngineResult {
    std::optional<T> value;
    QString error;

    bool succeeded() const { return value.has_value(); }
};

// Runs `work` on a worker. Nothing it throws escapes the worker: the description comes back.
template <class Work>
auto runOnWorker(Work work, VantoLanguage language)
{
    using Returned = std::invoke_result_t<Work>;
    using Value = std::conditional_t<std::is_void_v<Returned>, std::monostate, Returned>;
    return QtConcurrent::run([work = std::move(work), language]() -> EngineResult<Value> {
        try {
            if constexpr (std::is_void_v<Returned>) {
                work();
                return {Value{}, {}};
            } else {
                return {work(), {}};
            }
        } catch (...) {
            return {std::nullopt, CloneStudioEngine::describe(std::current_exception(), language)};
        }
    });
}
