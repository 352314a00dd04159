#pragma once

#include "Parvel/ViewModel/CloneStudioEngine.h"

#include <QObject>

#include <chrono>
#include <memory>

class CloneStudioViewModel;

// The progress of the long engine call under way (creating, exporting, importing, moving a
// profile), carried from its worker to the model's activeProgress at most ten times a second.
// Owns the relay of the call on show and when it last published: a call that a newer one
// replaced, or that outlives the model, publishes nothing. The model owns it; the actions
// begin and end their calls here.
class CloneProgressPublisher : public QObject {
    Q_OBJECT

public:
    explicit CloneProgressPublisher(CloneStudioViewModel &model)
        : m_model(model)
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

    CloneStudioViewModel &m_model;
    std::shared_ptr<ProgressRelay> m_progressRelay;
    std::chrono::steady_clock::time_point m_lastProgressAt{};
};
