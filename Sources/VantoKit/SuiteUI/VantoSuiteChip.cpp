/*
 * Gives a styled button its tinted capsule look: the constructor fixes the metrics, font and
 * symbol, and the two overrides derive the label colour and the ground from the tint and the
 * emphasis.
 */
#include "VantoKit/SuiteUI/VantoSuiteChip.h"

#include "VantoKit/Chrome/VantoGlassShape.h"
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

VantoSuiteChip::VantoSuiteChip(const QString &title, const QString &symbolName, const QColor &tint, bool emphasized,
                               bool compact, QWidget *parent)
    : VantoStyledButton(title, {compact ? 8.0 : 10.0, compact ? 4.0 : 5.0, VantoGlassShape::capsule, 5}, parent)
    , m_tint(tint)
    , m_emphasized(emphasized)
{
    setFont(vantoSystemFont(compact ? 10 : 11, QFont::DemiBold));
    setSymbol(symbolName);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
}

QColor VantoSuiteChip::labelColor() const { return m_emphasized ? QColor(Qt::white) : m_tint; }

void VantoSuiteChip::paintBackground(QPainter &painter, const QRectF &bounds)
{
    // Both alphas apply to one tint, and the outline stays stronger than the fill: 0.32 over 0.14,
    // or 0.65 over 0.30.
    VantoGlassShape::paint(painter, bounds, VantoGlassShape::capsule, withAlpha(m_tint, m_emphasized ? 0.30 : 0.14),
                           withAlpha(m_tint, m_emphasized ? 0.65 : 0.32));
}
