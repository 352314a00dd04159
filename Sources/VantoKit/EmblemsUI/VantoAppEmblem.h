#pragma once

#include "VantoKit/Foundation/Identity/VantoAppIdentity.h"

#include <QWidget>

// One suite emblem at `size` points: the renderer's image at scale 2, fitted into a centred
// square; a template emblem is tinted with the widget's foreground colour.
class VantoAppEmblem : public QWidget {
    Q_OBJECT
public:
    VantoAppEmblem(VantoAppIdentity app, qreal size, bool asTemplate, QWidget *parent = nullptr);

    VantoAppIdentity app() const { return m_app; }
    qreal emblemSize() const { return m_size; }
    bool asTemplate() const { return m_asTemplate; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Paints an emblem into the square of side `size` centred in `bounds`; the brand mark
    // shows emblems through this too.
    static void paint(QPainter &painter, const QRectF &bounds, VantoAppIdentity app, qreal size, bool asTemplate,
                      const QColor &foreground);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VantoAppIdentity m_app;
    qreal m_size;
    bool m_asTemplate;
};
