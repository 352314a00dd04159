#pragma once

#include <QColor>
#include <QWidget>

// A rounded glass shape painted behind whatever the widget holds: a fill and, when given, a
// 1 px border inside the edge. The widget's contents margins are the padding.
class VantoGlassSurface : public QWidget {
    Q_OBJECT
public:
    VantoGlassSurface(qreal cornerRadius, const QColor &fill, const QColor &border = QColor(), QWidget *parent = nullptr);

    qreal cornerRadius() const { return m_cornerRadius; }
    const QColor &fill() const { return m_fill; }
    const QColor &border() const { return m_border; }
    void setColors(const QColor &fill, const QColor &border = QColor());

protected:
    void paintEvent(QPaintEvent *event) override;
    // The kept copy of a shape no longer shown is let go: a sheet closed, a section resized.
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void forgetCopyAt(const QSize &at) const;

    qreal m_cornerRadius;
    QColor m_fill;
    QColor m_border;
};
