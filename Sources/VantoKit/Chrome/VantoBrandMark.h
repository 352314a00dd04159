#pragma once

#include "VantoKit/Foundation/Identity/VantoAppIdentity.h"

#include <QPointF>
#include <QWidget>

#include <array>
#include <optional>

// What a brand mark shows.
class VantoBrandMarkStyle {
public:
    enum class Kind { app, currentApp, tavenorSuite };

    static VantoBrandMarkStyle app(VantoAppIdentity identity) { return VantoBrandMarkStyle(Kind::app, identity); }
    // The running application's emblem, or the suite's mark when it is not a suite application.
    static VantoBrandMarkStyle currentApp() { return VantoBrandMarkStyle(Kind::currentApp, std::nullopt); }
    static VantoBrandMarkStyle tavenorSuite() { return VantoBrandMarkStyle(Kind::tavenorSuite, std::nullopt); }

    Kind kind() const { return m_kind; }
    std::optional<VantoAppIdentity> identity() const { return m_identity; }

private:
    VantoBrandMarkStyle(Kind kind, std::optional<VantoAppIdentity> identity) : m_kind(kind), m_identity(identity) {}
    Kind m_kind;
    std::optional<VantoAppIdentity> m_identity;
};

// The suite's mark: three polygons in a 64-unit box, x to the right and y downward.
namespace VantoBrandMarkGeometry {

inline constexpr qreal viewBoxSize = 64;
using Piece = std::array<QPointF, 8>;
inline constexpr Piece topRightPiece{{{31.95, 3.93}, {46.21, 12.7}, {46.21, 28.72}, {60.73, 37.39},
                                      {49.34, 43.59}, {34.02, 34.57}, {34.07, 18.85}, {20.96, 10.63}}};
inline constexpr Piece leftPiece{{{17.69, 12.39}, {29.83, 19.8}, {29.83, 34.67}, {13.65, 44.25},
                                  {13.71, 59.01}, {1.81, 51.66}, {1.86, 38.05}, {17.69, 28.47}}};
inline constexpr Piece bottomRightPiece{{{31.95, 38.1}, {48.48, 47.98}, {62.19, 40.27}, {62.19, 51.66},
                                         {48.08, 60.07}, {31.9, 50.8}, {16.28, 59.62}, {16.33, 47.27}}};
// Also the drawing order.
inline constexpr std::array<Piece, 3> allPieces{topRightPiece, leftPiece, bottomRightPiece};

} // namespace VantoBrandMarkGeometry

// The square mark at the head of the kit's panels and several studio screens: an
// application's emblem, the running application's, or the suite's own mark. What it shows is
// decided anew at every paint.
class VantoBrandMark : public QWidget {
    Q_OBJECT
public:
    VantoBrandMark(qreal size, VantoBrandMarkStyle style, QWidget *parent = nullptr);

    qreal markSize() const { return m_size; }
    const VantoBrandMarkStyle &style() const { return m_style; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The suite's mark filling `canvas`: each piece filled with a silver diagonal, then with a
    // light streak across it; both gradients span the whole canvas.
    static void paintSuiteMark(QPainter &painter, const QRectF &canvas);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
    VantoBrandMarkStyle m_style;
};
