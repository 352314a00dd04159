#pragma once

#include "Parvel/ViewModel/CloneStudioEngine.h"
#include "Parvel/ViewModel/CloneStudioProgress.h"
#include "Parvel/ViewModel/CloneStudioServices.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The progress of the long engine call under way (creating, exporting, importing, moving a
// profile), carried from its worker to the model's activeProgress at most ten times a second.
// Owns the relay of the call on show and when it last published: a call that a newer one
// replaced, or that outlives the model, publishes nothing. The model owns it and publishes what
// it hands over; the actions begin and end their calls here.
class CloneProgressPublisher : public QObject {
    Q_OBJECT

public:
    using Publish = std::function<void(std::optional<CloneStudioProgress>)>;

    // The times come from the services' clock; `publish` sets the model's activeProgress.
    CloneProgressPublisher(const CloneStudioServices &services, Publish publish)
        : m_services(services)
        , m_publish(std::move(publish))
    {
    }

    // The progress of one engine call, carried from its worker to activeProgress.
    class ProgressRelay;
    struct ProgressHandle {
        std::shared_ptr<ProgressRelay> relay;
        // For the worker.
        CloneStudioEngine::Progress report;
    };
    ProgressHandle beginProgress();
    void endProgress(const std::shared_ptr<ProgressRelay> &relay);

private:
    void publishProgress(const std::shared_ptr<ProgressRelay> &relay, bool waited);

    const CloneStudioServices &m_services;
    const Publish m_publish;
    std::shared_ptr<ProgressRelay> m_progressRelay;
    std::chrono::steady_clock::time_point m_lastProgressAt{};
};
