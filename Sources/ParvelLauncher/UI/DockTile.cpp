/*
 * Keeps one picture and an optional badge, and puts the composed result on the application's
 * window icon and, while one exists, on a tray icon. Changes to the stored state go through
 * refresh, which rebuilds the icons from displayedImage. Clicks on the tray icon come back out as
 * the activated signal.
 */
#include "ParvelLauncher/UI/DockTile.h"

#include "VantoKit/Foundation/State/VantoAssign.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <algorithm>

DockTile::DockTile(QString toolTip, QObject *parent) : QObject(parent), m_toolTip(std::move(toolTip)) {}

DockTile::~DockTile() = default;

void DockTile::setImage(const QImage &image)
{
    m_image = image;
    refresh();
}

void DockTile::setBadgeLabel(const std::optional<QString> &label)
{
    if (!vantoAssign(m_badge, label))
        return;
    refresh();
}

QImage DockTile::displayedImage() const
{
    if (!m_badge || m_badge->isEmpty() || m_image.isNull())
        return m_image;
    QImage canvas(m_image.size(), QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter works in logical units: a 256-pixel image at ratio 2 is
    // drawn on as 128 by 128, so the sizes below use deviceIndependentSize.
    canvas.setDevicePixelRatio(m_image.devicePixelRatio());
    canvas.fill(Qt::transparent);
    const QSizeF size = m_image.deviceIndependentSize();
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(QPointF(0, 0), m_image);
    // A red pill in the top right corner, as a Dock badge.
    const qreal height = size.height() * 0.38;
    QFont font;
    font.setBold(true);
    font.setPixelSize(std::max(1, int(height * 0.62)));
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(*m_badge);
    // Never narrower than it is high, so a short label gets a circle. On a 128 by 128 tile the
    // pill is 48.64 high: text 10 wide keeps that width, text 60 wide gives 84.32 and starts at x
    // = 43.68.
    const qreal width = std::max(height, textWidth + height * 0.5);
    const QRectF pill(size.width() - width, 0, width, height);
    QPainterPath path;
    path.addRoundedRect(pill, height / 2, height / 2);
    painter.fillPath(path, QColor(0xFF, 0x3B, 0x30));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, *m_badge);
    return canvas;
}

bool DockTile::setShowsTrayIcon(bool shows)
{
    if (!shows || !QSystemTrayIcon::isSystemTrayAvailable()) {
        delete m_tray;
        m_tray = nullptr;
        return false;
    }
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(this);
        m_tray->setToolTip(m_toolTip);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                emit activated();
        });
        // Gives the new tray icon its picture before it is shown; without an image yet, the next
        // setImage supplies it.
        refresh();
        m_tray->show();
    }
    return true;
}

void DockTile::refresh()
{
    // A badge alone is no icon.
    if (m_image.isNull())
        return;
    const QImage shown = displayedImage();
    const QIcon icon(QPixmap::fromImage(shown));
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setWindowIcon(icon);
    if (m_tray)
        m_tray->setIcon(icon);
}
