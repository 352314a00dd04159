#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include <array>

// Plain text on at most a given number of lines (one unless told otherwise), cut with "…" (at
// its end unless told otherwise) when the width runs short; longer lines break after a space or
// a "/" where they can, anywhere where they cannot. One line may first shrink down to a
// minimum scale of its font before it is cut. Its minimum width is nothing, so a layout may
// narrow it first; a cut text shows whole as the tooltip. The text is drawn in the palette's
// WindowText colour.
class VantoElidedLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit VantoElidedLabel(QWidget *parent = nullptr);
    VantoElidedLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    QColor color() const { return palette().color(QPalette::WindowText); }
    void setColor(const QColor &color);
    void setElideMode(Qt::TextElideMode mode);
    void setMaximumLineCount(int lines);
    // One line shrinks to this share of its size (0.1 to 1) before anything is cut.
    void setMinimumScale(qreal scale);
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_maximumLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // What the label shows at one width: the text and, on more lines than one, its lines. Kept
    // for the last few widths asked: a layout asks a label for its height at several widths
    // (its least, its hint, the one it gets) over and over, and each answer breaks the text
    // into lines.
    struct Shown {
        int width = -1;
        QString text;
        QStringList lines;
    };
    const Shown &shownAt(int width) const;
    Shown fitted(int width) const;
    int linesFor(const QString &text, int width) const;
    void forgetShown();
    // The text's width on one line, measured once per text and font: a card filled in again
    // asks for it from its tooltip, its size, its layout and its paint.
    int lineAdvance() const;
    // How far one line is shrunk at the current width.
    qreal scale() const;
    void updateToolTip();

    QString m_text;
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
    int m_maximumLines = 1;
    qreal m_minimumScale = 1;
    mutable int m_lineAdvance = -1;
    mutable std::array<Shown, 4> m_shown;
    mutable std::size_t m_nextShown = 0;
};
