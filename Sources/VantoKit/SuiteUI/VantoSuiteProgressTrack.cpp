/*
 * Paints a horizontal bar in two layers, a full-width track and a gradient fill. The fill's width
 * comes from one static calculation that tames bad fractions, so the painting needs only to test
 * for an empty fill.
 */
#include "VantoKit/SuiteUI/VantoSuiteProgressTrack.h"

#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"

#include <QLinearGradient>
#include <QPainter>
#include <QtMath>

VantoSuiteProgressTrack::VantoSuiteProgressTrack(double fraction, const Look &look, QWidget *parent)
    : QWidget(parent)
    , m_fraction(fraction)
    , m_look(look)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

qreal VantoSuiteProgressTrack::fillWidth(double fraction, qreal trackWidth, qreal minimumFill)
{
    // Written as a negated comparison so that NaN, for which every ordering test is false, also
    // ends here.
    if (!(fraction > 0) || trackWidth <= 0)
        return 0;
    // Compared before multiplying, so a huge fraction never overflows into infinity.
    if (fraction >= 1)
        return trackWidth;
    // On a track of 200 with a minimum of 4, a fraction of 0.01 gives 2 and is raised to 4; on a
    // track of 3 the outer bound holds it to 3.
    return qMin(trackWidth, qMax(fraction * trackWidth, minimumFill));
}

QSize VantoSuiteProgressTrack::sizeHint() const { return QSize(qCeil(m_look.minimumFill), qCeil(m_look.height)); }

QSize VantoSuiteProgressTrack::minimumSizeHint() const { return QSize(0, qCeil(m_look.height)); }

void VantoSuiteProgressTrack::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, (height() - m_look.height) / 2, width(), m_look.height);
    VantoGlassShape::paint(painter, track, VantoGlassShape::capsule, m_look.track);
    const qreal fill = fillWidth();
    if (fill <= 0)
        return;
    QRectF filled = track;
    filled.setWidth(fill);
    if (layoutDirection() == Qt::RightToLeft)
        filled.moveRight(track.right());
    // The gradient spans the fill, not the track, so fillEnd shows at the fill's tip at any
    // fraction. Right to left, its ends swap with the fill's side.
    QLinearGradient gradient(layoutDirection() == Qt::RightToLeft ? filled.topRight() : filled.topLeft(),
                             layoutDirection() == Qt::RightToLeft ? filled.topLeft() : filled.topRight());
    gradient.setColorAt(0, m_look.fillStart);
    gradient.setColorAt(1, m_look.fillEnd);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawPath(VantoGlassShape::path(filled, VantoGlassShape::capsule));
}
