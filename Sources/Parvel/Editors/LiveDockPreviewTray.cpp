/*
 * Paints a short row of Dock tiles by hand: a composed picture of the clone between two
 * placeholders. A new profile, clock or composer, a timer tick and a show event all go through
 * renderFrame(), which stores a finished picture together with its phase. paintEvent() only places
 * that stored picture, so a repaint composes nothing. The timer depends on both visibility and
 * settings, so updateTimer() has to run after a change to either.
 */
#include "Parvel/Editors/LiveDockPreviewTray.h"

#include "Parvel/ViewModel/Editors/DockPreviewAnimation.h"
#include "VantoKit/Chrome/VantoBrandMark.h"
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/Identity/VantoAppIdentity.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int tileSize = 56;
constexpr int placeholderSize = 48;
constexpr qreal dotSize = 4.5;
constexpr int dotGap = 3;
constexpr int tileSpacing = 12;
constexpr int paddingX = 14;
constexpr int paddingY = 10;
// Composed larger than the 56-unit tile and scaled down in paintEvent(), so a display at scale 2,
// which needs 112 pixels, still gets enough detail.
constexpr int framePixels = 128;

} // namespace

LiveDockPreviewTray::LiveDockPreviewTray(const QColor &accent, QWidget *parent)
    : QWidget(parent)
    , m_accent(accent)
{
    setObjectName(QStringLiteral("liveDockPreviewTray"));
    // 20 + 56 + 3 + 5 = 84: the 4.5-unit dot is rounded up so the whole-number minimum has room
    // for it. sizeHint() returns this minimum too.
    setMinimumHeight(2 * paddingY + tileSize + dotGap + int(std::ceil(dotSize)));
    setMinimumWidth(2 * paddingX + 2 * placeholderSize + tileSize + 2 * tileSpacing);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        renderFrame();
        update();
    });
    // The product's own mark on both placeholders, drawn once.
    VantoBrandMark mark(24, VantoBrandMarkStyle::app(VantoAppIdentity::parvel));
    // The mark is never shown and no layout sizes it, so it takes its size here, before the image
    // is measured from it.
    mark.resize(mark.sizeHint());
    m_placeholderMark = QImage(mark.size() * 2, QImage::Format_ARGB32_Premultiplied);
    m_placeholderMark.setDevicePixelRatio(2);
    // A new QImage holds undefined pixels, so it is cleared before the mark is drawn; DrawChildren
    // alone leaves out the window background and keeps the rest transparent.
    m_placeholderMark.fill(Qt::transparent);
    mark.render(&m_placeholderMark, QPoint(), QRegion(), QWidget::DrawChildren);
}

void LiveDockPreviewTray::setComposer(IconComposer composer)
{
    m_composer = std::move(composer);
    renderFrame();
}

void LiveDockPreviewTray::setClock(ClockFunction clock)
{
    m_clock = std::move(clock);
    renderFrame();
    update();
}

void LiveDockPreviewTray::showProfile(const ClonePreviewInputs &inputs, const DockEffectSettings &settings,
                                      bool effectsEnabled, bool running)
{
    m_inputs = inputs;
    m_settings = settings;
    m_enabled = effectsEnabled;
    m_running = running;
    // A new timeline starts now, as after every change of what the editor shows.
    m_timer.stop();
    // The first frame is drawn here instead of one interval later. While hidden the timer stays
    // off, and showEvent() starts it.
    renderFrame();
    updateTimer();
    update();
}

void LiveDockPreviewTray::updateTimer()
{
    if (isVisible() && DockPreviewAnimation::isAnimated(m_enabled, m_settings))
        m_timer.start(DockPreviewAnimation::frameIntervalMilliseconds(m_settings.fps));
    else
        m_timer.stop();
}

void LiveDockPreviewTray::renderFrame()
{
    if (DockPreviewAnimation::isAnimated(m_enabled, m_settings)) {
        // Taken from the clock, not from a count of ticks, so a late tick jumps ahead instead of
        // slowing the animation.
        m_phase = DockPreviewAnimation::phase(DockPreviewAnimation::referenceSeconds(m_clock()), m_settings.speedPercent);
        m_frame = composeClonePreview(m_composer, m_inputs, m_inputs.iconStyle, m_settings, m_phase, framePixels);
    } else {
        m_phase = 0;
        m_frame = composeClonePreview(m_composer, m_inputs, m_inputs.iconStyle,
                                      DockPreviewAnimation::stillEffect(m_enabled, m_settings), 0, framePixels);
    }
}

void LiveDockPreviewTray::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Time has passed while hidden, so the stored frame is replaced before the timer resumes.
    renderFrame();
    updateTimer();
}

void LiveDockPreviewTray::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

LiveDockPreviewTray::Tiles LiveDockPreviewTray::tiles() const
{
    // Placeholder, clone tile, placeholder: centred as one row, each tile over its dot.
    const qreal rowWidth = 2 * placeholderSize + tileSize + 2 * tileSpacing;
    // At a width of 304 the row takes 176, so left is 64: placeholders start at 64 and 192, the
    // clone tile at 124.
    const qreal left = (width() - rowWidth) / 2;
    const qreal centreY = height() / 2.0;
    // Placeholders keep room for a dot they never draw, so that all three tiles share one centre
    // line: at height 84 the tops are 14.25 and 10.25, and both centres lie at 38.25.
    const qreal placeholderTop = centreY - (placeholderSize + dotGap + dotSize) / 2;
    const qreal tileTop = centreY - (tileSize + dotGap + dotSize) / 2;
    Tiles tiles;
    tiles.placeholders[0] = QRectF(left, placeholderTop, placeholderSize, placeholderSize);
    tiles.clone = QRectF(left + placeholderSize + tileSpacing, tileTop, tileSize, tileSize);
    tiles.placeholders[1] = QRectF(tiles.clone.right() + tileSpacing, placeholderTop, placeholderSize, placeholderSize);
    return tiles;
}

void LiveDockPreviewTray::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(QPen(withOpacity(Qt::white, 0.28), 1));
    painter.setBrush(withOpacity(Qt::white, 0.16));
    // The half-unit inset keeps the one-unit outline wholly inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);

    const Tiles places = tiles();
    for (const QRectF &square : places.placeholders) {
        painter.setPen(QPen(withOpacity(Qt::white, 0.22), 1));
        painter.setBrush(withOpacity(m_accent, 0.28));
        painter.drawRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        const QSizeF markSize = m_placeholderMark.deviceIndependentSize();
        painter.setOpacity(0.72);
        painter.drawImage(QRectF(square.center() - QPointF(markSize.width(), markSize.height()) / 2, markSize),
                          m_placeholderMark);
        painter.setOpacity(1);
    }
    painter.drawImage(places.clone, m_frame);
    if (m_running) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(Qt::white, 0.9));
        painter.drawEllipse(QRectF(places.clone.center().x() - dotSize / 2, places.clone.bottom() + dotGap, dotSize, dotSize));
    }
}
