#pragma once

#include <QWidget>

// Plain text on at most a given number of lines (one unless told otherwise), cut with "…" (at
// its end unless told otherwise) when the width runs short; longer lines break after a space or
// a "/" where they can, anywhere where they cannot. Its minimum width is nothing, so a layout may narrow it first;
// a cut text shows whole as the tooltip.
class ElidedLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setElideMode(Qt::TextElideMode mode);
    void setMaximumLineCount(int lines);
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_maximumLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString shownText(int width) const;
    int linesFor(const QString &text, int width) const;
    void updateToolTip();

    QString m_text;
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
    int m_maximumLines = 1;
};
