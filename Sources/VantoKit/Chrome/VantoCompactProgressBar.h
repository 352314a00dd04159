#pragma once

#include <QColor>
#include <QWidget>

// A thin capsule bar, 5 pixels high and as wide as its place: the ratio (clamped to 0…1) of
// it filled in the tint, at least 4 pixels while the ratio is above 0, from the leading edge
// (the right one in a right-to-left layout).
class VantoCompactProgressBar : public QWidget {
    Q_OBJECT
public:
    VantoCompactProgressBar(double ratio, const QColor &tint, QWidget *parent = nullptr);

    double ratio() const { return m_ratio; }
    void setRatio(double ratio);
    const QColor &tint() const { return m_tint; }
    void setTint(const QColor &tint);
    // The filled part's width for a bar `width` pixels wide.
    qreal fillWidth(qreal width) const;

    QSize sizeHint() const override { return QSize(120, 5); }
    QSize minimumSizeHint() const override { return QSize(0, 5); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_ratio;
    QColor m_tint;
};
