#pragma once

#include <QColor>
#include <QWidget>

// A capsule track the width of the widget with a gradient fill over it from the leading edge:
// the suite widgets' progress and gauge bars. The fill never leaves the track, whatever the
// fraction says (the figures come from files any process may write).
class VantoSuiteProgressTrack : public QWidget {
    Q_OBJECT
public:
    struct Look {
        qreal height = 6;
        QColor track;
        QColor fillStart;    // at the leading edge
        QColor fillEnd;      // at the trailing edge
        // The narrowest fill shown for a fraction above 0.
        qreal minimumFill = 4;
    };

    VantoSuiteProgressTrack(double fraction, const Look &look, QWidget *parent = nullptr);

    double fraction() const { return m_fraction; }
    const Look &look() const { return m_look; }
    // The fill's width on a track `trackWidth` wide: the fraction of it, at least minimumFill
    // above 0, nothing at 0 or below (or for a fraction that is not a number), at most the track.
    static qreal fillWidth(double fraction, qreal trackWidth, qreal minimumFill);
    qreal fillWidth() const { return fillWidth(m_fraction, width(), m_look.minimumFill); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction;
    Look m_look;
};
