#pragma once

#include "Parvel/ViewModel/Editors/ClonePreview.h"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>

#include <optional>

// Composes an editor's preview on a worker, so a control that changes the picture never waits
// for it. One composition at a time: a request made meanwhile waits, replacing any request
// that was waiting, and a picture a waiting request has made stale is not announced. The
// composer runs on the worker: it must hold nothing the caller may free before it lands.
class ClonePreviewWorker : public QObject {
    Q_OBJECT
public:
    explicit ClonePreviewWorker(QObject *parent = nullptr);

    void compose(IconComposer composer, ClonePreviewInputs inputs, IconStyleConfig style, int pixelSize);
    // A request has not landed yet.
    bool isComposing() const { return m_running; }

signals:
    void composed(const QImage &image);

private:
    struct Request {
        IconComposer composer;
        ClonePreviewInputs inputs;
        IconStyleConfig style;
        int pixelSize = 0;
    };
    void start(Request request);
    void landed();

    QFutureWatcher<QImage> m_watcher;
    std::optional<Request> m_waiting;
    bool m_running = false;
};
