/*
 * Composes previews off the calling thread, one at a time, and reports only the newest one asked
 * for.
 */
#include "Parvel/ViewModel/Editors/ClonePreviewWorker.h"

#include "Parvel/ViewModel/CloneStudioEngine.h"
#include "Platform/Processes/BackgroundThreads.h"

#include <QtConcurrent/QtConcurrentRun>

ClonePreviewWorker::ClonePreviewWorker(QObject *parent)
    : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &ClonePreviewWorker::landed);
}

void ClonePreviewWorker::compose(IconComposer composer, ClonePreviewInputs inputs, IconStyleConfig style, int pixelSize)
{
    Request request{std::move(composer), std::move(inputs), std::move(style), pixelSize};
    // One place to wait: if B and then C are asked for while A runs, C replaces B, and only C's
    // picture is emitted.
    if (m_running)
        m_waiting = std::move(request);
    else
        start(std::move(request));
}

void ClonePreviewWorker::start(Request request)
{
    m_running = true;
    m_watcher.setFuture(QtConcurrent::run(&studioWorkers(), [request = std::move(request)] {
        Platform::yieldToInteractiveThreads();
        // An exception left in the future would be thrown again by result() in landed().
        try {
            return composeClonePreview(request.composer, request.inputs, request.style, DockEffectSettings::defaultSettings(),
                                       0, request.pixelSize);
        } catch (...) {
            return QImage(); // a picture that cannot be made shows none
        }
    }));
}

void ClonePreviewWorker::landed()
{
    if (m_waiting) {
        Request next = std::move(*m_waiting);
        // Emptied by hand, since moving out of an optional leaves it engaged and the next landing
        // would start again instead of emitting.
        m_waiting.reset();
        start(std::move(next));
        return;
    }
    m_running = false;
    emit composed(m_watcher.result());
}
