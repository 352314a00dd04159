/*
 * Measures and paints a fixed-size badge made of an optional symbol and a line of text. The
 * constructor stores the look and sets its font on the widget; the size hints and the painting all
 * measure with that font, so room asked for and room used agree. The painting works from the width
 * really granted, which may be more or less than the hint.
 */
#include "VantoKit/SuiteUI/VantoSuiteCapsule.h"

#include "VantoKit/Chrome/VantoGlassShape.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

using namespace Qt::StringLiterals;

VantoSuiteCapsule::VantoSuiteCapsule(const QString &symbolName, const QString &text, const Look &look, QWidget *parent)
    : QWidget(parent)
    , m_symbolName(symbolName)
    , m_text(text)
    , m_look(look)
{
    setFont(look.font);
    setAccessibleName(text);
    setProperty("vantoDisplayedTexts", QStringList{text});
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

qreal VantoSuiteCapsule::symbolSide() const
{
    // An empty name takes no room, which also drops the spacing wherever the gap is worked out.
    return m_symbolName.isEmpty() ? 0 : VantoSymbolImage::sizeFor(font());
}

QSize VantoSuiteCapsule::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal symbol = symbolSide();
    const qreal gap = symbol > 0 && !m_text.isEmpty() ? m_look.spacing : 0;
    // With a 12 wide symbol, spacing 4, text 40 and padding 6, the hint is 56 + 12 = 68.
    const qreal width = symbol + gap + metrics.horizontalAdvance(m_text);
    return QSize(qCeil(width + 2 * m_look.horizontalPadding),
                 qCeil(qMax(metrics.height(), symbol) + 2 * m_look.verticalPadding));
}

QSize VantoSuiteCapsule::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal symbol = symbolSide();
    // The symbol is kept whole; only the text gives way, down to its ellipsis.
    const qreal text = m_text.isEmpty() ? 0 : metrics.horizontalAdvance(u"…"_s);
    return QSize(qCeil(symbol + (symbol > 0 && text > 0 ? m_look.spacing : 0) + text + 2 * m_look.horizontalPadding),
                 sizeHint().height());
}

void VantoSuiteCapsule::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    VantoGlassShape::paint(painter, bounds, m_look.cornerRadius, m_look.fill, m_look.border);
    const QFontMetricsF metrics(font());
    const QRectF inner = bounds.adjusted(m_look.horizontalPadding, m_look.verticalPadding, -m_look.horizontalPadding,
                                         -m_look.verticalPadding);
    const qreal symbol = symbolSide();
    const qreal gap = symbol > 0 && !m_text.isEmpty() ? m_look.spacing : 0;
    const qreal textWidth = qMax<qreal>(0, qMin(metrics.horizontalAdvance(m_text), inner.width() - symbol - gap));
    // In a width of 100 the same content has 88 inside the padding, 32 of it spare, so it starts
    // at 6 + 16 = 22.
    qreal x = inner.left() + qMax<qreal>(0, (inner.width() - symbol - gap - textWidth) / 2);
    if (symbol > 0) {
        VantoSymbolImage::paint(painter, m_symbolName, QRectF(x, inner.center().y() - symbol / 2, symbol, symbol),
                                m_look.foreground);
        x += symbol + gap;
    }
    painter.setFont(font());
    painter.setPen(m_look.foreground);
    painter.drawText(QRectF(x, inner.top(), textWidth, inner.height()), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(m_text, Qt::ElideRight, textWidth + 0.5));
}
