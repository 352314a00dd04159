/*
 * Shows an emblem as a fixed-size widget, and lets other painting code draw one through the static
 * paint(). That function fetches the image from the renderer, recolours it if it is a template,
 * and scales it into a centred square; paintEvent() merely supplies the widget's own values.
 */
#include "VantoKit/EmblemsUI/VantoAppEmblem.h"

#include "VantoKit/Emblems/VantoEmblemRenderer.h"

#include <QPainter>
#include <QtMath>

namespace {

// The emblem's alpha in one colour.
QImage tinted(const QImage &image, const QColor &colour)
{
    // The image may share its pixels with the renderer's cache; opening a painter on the copy
    // detaches it, so the cached one keeps its colour.
    QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&copy);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The painter counts in points but rect() in pixels, so at a ratio of 2 the fill reaches past
    // the edges and still covers everything.
    painter.fillRect(copy.rect(), colour);
    return copy;
}

} // namespace

VantoAppEmblem::VantoAppEmblem(VantoAppIdentity app, qreal size, bool asTemplate, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_size(size)
    , m_asTemplate(asTemplate)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize VantoAppEmblem::sizeHint() const
{
    const int side = qCeil(std::max<qreal>(m_size, 0));
    return QSize(side, side);
}

void VantoAppEmblem::paint(QPainter &painter, const QRectF &bounds, VantoAppIdentity app, qreal size, bool asTemplate,
                           const QColor &foreground)
{
    const std::optional<VantoEmblemImage> emblem = VantoEmblemRenderer::image(app, size, 2, asTemplate);
    // The size needs its own check because the renderer raises small sizes to 10 points and would
    // return an image even for 0.
    if (!emblem || size <= 0)
        return;
    // The image is square: fitted with its aspect kept, it fills the frame.
    const QRectF frame(bounds.center().x() - size / 2, bounds.center().y() - size / 2, size, size);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(frame, asTemplate ? tinted(emblem->image, foreground) : emblem->image);
    painter.restore();
}

void VantoAppEmblem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_app, m_size, m_asTemplate, palette().color(foregroundRole()));
}
