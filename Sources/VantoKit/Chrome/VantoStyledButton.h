#pragma once

#include <QAbstractButton>
#include <QColor>

class VantoSpinner;

// A button the kit draws itself: a one-line title (cut with "…" when the width runs short,
// or wrapped onto more lines where asked)
// after an optional symbol, or a spinner while busy, padded inside a shape that is also its hit
// area; a cut title shows whole as the tooltip. The title shows exactly as written: "&" is no
// mnemonic marker. The label takes the
// widget's font; the symbol is sized to it.
class VantoStyledButton : public QAbstractButton {
    Q_OBJECT
public:
    void setTitle(const QString &title);
    QString title() const;
    // A named symbol (VantoSymbolImage) before the title; none when empty.
    void setSymbol(const QString &symbolName);
    const QString &symbol() const { return m_symbol; }
    // The symbol in a colour of its own; the label's colour when invalid (the default).
    void setSymbolColor(const QColor &color);
    // A spinner in place of the symbol; the button stays enabled unless the caller disables it.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    // A title that runs onto more lines, the button growing in height, instead of being cut:
    // for a column whose width is fixed and whose languages may be long.
    void setTitleWraps(bool wraps);
    bool titleWraps() const { return m_titleWraps; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    struct Metrics {
        qreal horizontalPadding;
        qreal verticalPadding;
        qreal cornerRadius; // VantoGlassShape::capsule for a capsule
        qreal iconSpacing;
    };
    VantoStyledButton(const QString &title, Metrics metrics, QWidget *parent);

    const Metrics &metrics() const { return m_metrics; }
    void setMetrics(const Metrics &metrics);
    virtual QColor labelColor() const = 0;
    // Paints the shape behind the label in `bounds`, on a painter already set up by
    // preparePainter().
    virtual void paintBackground(QPainter &painter, const QRectF &bounds) = 0;
    // Press effects that apply to the whole button (scale, opacity).
    virtual void preparePainter(QPainter &painter);
    // Whether the title shows cut at the current width (one line narrower than the title).
    virtual bool isTitleCut() const;
    // Shows the whole title as the tooltip while it is cut; call when isTitleCut() may have changed.
    void updateCutTitleToolTip();

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void changeEvent(QEvent *event) override;

private:
    struct LabelGeometry {
        QRectF icon;
        QRectF title;
    };
    LabelGeometry labelGeometry(const QRectF &bounds) const;
    QSizeF leadingSize() const;
    // The title's width, measured once per title and font: its size, its tooltip, its layout
    // and its paint all ask for it.
    qreal titleAdvance() const;
    // Whether the title runs onto more than one line in `room`.
    bool wrapsIn(qreal room) const;

    Metrics m_metrics;
    QString m_symbol;
    QColor m_symbolColor;
    bool m_busy = false;
    bool m_titleWraps = false;
    VantoSpinner *m_spinner = nullptr;
    QString m_callerToolTip;
    bool m_settingToolTip = false;
    mutable QString m_measuredText;
    mutable qreal m_titleAdvance = -1;
};
