#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

// A short text, after an optional symbol, on a filled capsule (or rounded rectangle): the
// suite widgets' badges, step chips and step pills. Its content is centred in whatever width
// it is given, and the text is cut with "…" when that is too narrow.
class VantoSuiteCapsule : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text CONSTANT)
public:
    struct Look {
        QFont font;
        QColor foreground;
        QColor fill;
        QColor border;    // none when invalid
        qreal horizontalPadding = 6;
        qreal verticalPadding = 2;
        qreal spacing = 4;    // between symbol and text
        qreal cornerRadius = -1;    // VantoGlassShape::capsule
    };

    VantoSuiteCapsule(const QString &symbolName, const QString &text, const Look &look, QWidget *parent = nullptr);

    const QString &symbolName() const { return m_symbolName; }
    const QString &text() const { return m_text; }
    const Look &look() const { return m_look; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal symbolSide() const;

    QString m_symbolName;
    QString m_text;
    Look m_look;
};
