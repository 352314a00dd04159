#pragma once

#include <QColor>
#include <QWidget>

// One symbol as a widget: a square `size` logical pixels wide, in one colour.
class VantoSymbolView : public QWidget {
    Q_OBJECT
public:
    VantoSymbolView(const QString &symbolName, int size, const QColor &color, QWidget *parent = nullptr);

    const QString &symbolName() const { return m_symbolName; }
    void setSymbolName(const QString &symbolName);
    const QColor &color() const { return m_color; }
    void setColor(const QColor &color);

    QSize sizeHint() const override { return QSize(m_size, m_size); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbolName;
    int m_size;
    QColor m_color;
};
