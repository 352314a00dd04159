#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

// Text drawn as plain text in one font and colour. One line is cut with "…" where its width
// runs short (at the end or in the middle), after it has been shrunk down to `minimumScale` of
// its size when that is allowed; with more lines allowed it wraps, and the last line is cut
// at its end. It never asks for more width than its text needs, and gives way down to "…".
class VantoSuiteText : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text CONSTANT)
public:
    VantoSuiteText(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    const QColor &color() const { return m_color; }
    void setElideMode(Qt::TextElideMode mode);
    void setMaximumLines(int lines);
    void setMinimumScale(qreal scale);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_maximumLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The lines shown at a width: at most m_maximumLines, the last cut when text remains.
    QStringList linesAt(qreal width) const;

    QString m_text;
    QColor m_color;
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
    int m_maximumLines = 1;
    qreal m_minimumScale = 1;
};
