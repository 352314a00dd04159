/*
 * Paints a version string in a rounded capsule just large enough to hold it. The string is worked
 * out afresh from the stored version and build flag wherever it is needed, so the size hint, the
 * painting and the published property agree as long as a change goes through setVersion().
 */
#include "VantoKit/FoundationUI/Version/VantoVersionBadge.h"

#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QtMath>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kHorizontalInset = 7;
constexpr qreal kVerticalInset = 2.5;

QFont badgeFont()
{
    return vantoMonospaced(vantoSystemFont(10, QFont::DemiBold));
}

} // namespace

VantoVersionBadge::VantoVersionBadge(const VantoAppVersion &version, bool showBuild, QWidget *parent)
    : QWidget(parent)
    , m_version(version)
    , m_showBuild(showBuild)
{
    setFont(badgeFont());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    setProperty("vantoDisplayedTexts", QStringList{text()});
}

void VantoVersionBadge::setVersion(const VantoAppVersion &version, bool showBuild)
{
    m_version = version;
    m_showBuild = showBuild;
    setProperty("vantoDisplayedTexts", QStringList{text()});
    // The fixed size policy ties the widget to its size hint, and a layout asks for the new hint
    // only after this call; without it a longer text would be painted in the old width.
    updateGeometry();
    update();
}

QString VantoVersionBadge::text() const
{
    return m_showBuild ? m_version.detailedDisplay() : m_version.tag();
}

QSize VantoVersionBadge::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up so that no fraction of a pixel is cut off: a text 40.3 wide needs 54.3 with both
    // insets and gets 55.
    return QSize(qCeil(metrics.horizontalAdvance(text()) + 2 * kHorizontalInset),
                 qCeil(metrics.height() + 2 * kVerticalInset));
}

void VantoVersionBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    // The border is stroked inside the capsule's edge.
    const QRectF capsule = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height turns the short sides into half circles: in a badge 17 px high the capsule
    // is 16 and the radius 8.
    const qreal radius = capsule.height() / 2;
    QPainterPath path;
    path.addRoundedRect(capsule, radius, radius);
    painter.fillPath(path, VantoGlassTokens::surface2());
    painter.setPen(QPen(VantoGlassTokens::borderSubtle(), 1));
    painter.drawPath(path);
    painter.setPen(VantoGlassTokens::textSecondary());
    painter.setFont(font());
    painter.drawText(bounds, Qt::AlignCenter, text());
}
