#pragma once

#include <QProxyStyle>

class QApplication;

// The application's own style, with each tall scroll bar painted in bands of rows
// (VantoRowBands): the stock styles fill a scroll bar's groove and draw its lines along its
// whole length, and every window repaint waited on the thread pool for each of them.
class VantoBandedStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    // Wraps a new instance of the application's style, so a style the user picked still applies.
    static void install(QApplication &application);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};
