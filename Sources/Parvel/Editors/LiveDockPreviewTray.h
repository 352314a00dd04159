#pragma once

#include "Parvel/ViewModel/Editors/ClonePreview.h"

#include <QDateTime>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>

// A short stretch of the Dock: the clone's tile with its running dot between two placeholder
// tiles. While shown with effects on and an animation chosen, a timer redraws the tile at the
// profile's frame rate, its phase taken from the clock; otherwise it shows one still frame
// and does no periodic work.
class LiveDockPreviewTray : public QWidget {
    Q_OBJECT
public:
    using ClockFunction = std::function<QDateTime()>;

    explicit LiveDockPreviewTray(const QColor &accent, QWidget *parent = nullptr);

    void setComposer(IconComposer composer);
    // Where the phase comes from; the frame on show is drawn again from it at once.
    void setClock(ClockFunction clock);
    // What to show; redraws at once.
    void showProfile(const ClonePreviewInputs &inputs, const DockEffectSettings &settings, bool effectsEnabled,
                     bool running);

    QSize sizeHint() const override { return minimumSize(); }
    bool isAnimating() const { return m_timer.isActive(); }
    int frameInterval() const { return m_timer.interval(); }
    // The phase of the frame on show.
    double shownPhase() const { return m_phase; }
    const QImage &shownFrame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Tiles {
        QRectF placeholders[2];
        QRectF clone;
    };
    Tiles tiles() const;
    void updateTimer();
    void renderFrame();

    QColor m_accent;
    IconComposer m_composer = defaultIconComposer();
    ClockFunction m_clock = [] { return QDateTime::currentDateTimeUtc(); };
    ClonePreviewInputs m_inputs;
    DockEffectSettings m_settings;
    bool m_enabled = false;
    bool m_running = true;
    QTimer m_timer;
    double m_phase = 0;
    QImage m_frame;
    QImage m_placeholderMark;
};
