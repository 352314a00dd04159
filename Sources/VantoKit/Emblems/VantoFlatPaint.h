#pragma once

#include <QColor>

class QPainter;
class QPainterPath;

// How one shape of an emblem is painted: in a colour with normal blending, or as a knock-out
// that clears what lies beneath by its strength (1 clears to full transparency).
class VantoFlatPaint {
public:
    enum class Kind { color, cutout };

    static VantoFlatPaint color(const QColor &color) { return VantoFlatPaint(Kind::color, color, 0); }
    static VantoFlatPaint cutout(qreal strength) { return VantoFlatPaint(Kind::cutout, QColor(), strength); }

    Kind kind() const { return m_kind; }
    const QColor &paintColor() const { return m_color; }
    qreal strength() const { return m_strength; }
    friend bool operator==(const VantoFlatPaint &, const VantoFlatPaint &) = default;

    // Each paints in its own saved painter state, so neither colour nor blend mode reaches the
    // next shape. Fills use the non-zero rule; strokes have round caps and joins.
    void fill(QPainter &painter, const QPainterPath &path) const;
    void stroke(QPainter &painter, const QPainterPath &path, qreal width) const;

private:
    VantoFlatPaint(Kind kind, const QColor &color, qreal strength) : m_kind(kind), m_color(color), m_strength(strength) {}
    QColor brushColor() const;

    Kind m_kind;
    QColor m_color;
    qreal m_strength;
};
