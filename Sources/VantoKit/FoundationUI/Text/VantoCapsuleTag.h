#pragma once

#include <QColor>
#include <QLabel>

// A short text in its own colour on a capsule of the same colour, faded. Its role fixes its
// font, padding and fill, so a tag looks the same wherever it is used. A tag keeps the width
// of its text, never cut; one with a symbol centres the two in whatever width it is given.
// Text as given (plain).
class VantoCapsuleTag : public QLabel {
    Q_OBJECT
public:
    enum Role {
        tag, // a word filed on an item: a clone's tags, an app's engine, a count
        chip, // a fact in a list row: a model's price, size, abilities
        badge, // a state on a card: "Cap Reached", "✓ Selected", "Kilnor Live"
        status, // the state a section opens with, outlined: "Active: Auto"
        keys, // a key combination, fixed-width
        counter, // a step or state in fixed-width capitals: "STEP 2/4", "ACTIVE"
        step, // one step of several, its symbol first
        action, // a command to click, its symbol first, outlined
        smallAction, // the same where room is short
    };
    // How much a tag stands out among its siblings: a step still to come is quiet, the current
    // step or a command that needs attention strong.
    enum Prominence { quiet, normal, strong };

    VantoCapsuleTag(const QString &text, const QColor &color, Role role, QWidget *parent = nullptr);

    Role role() const { return m_role; }
    const QColor &color() const { return m_color; }
    void setColor(const QColor &color);
    Prominence prominence() const { return m_prominence; }
    void setProminence(Prominence prominence);
    // A named symbol (VantoSymbolImage) before the text; none when empty.
    void setSymbol(const QString &symbolName);
    const QString &symbol() const { return m_symbol; }
    // The fill behind the text, as painted.
    QColor fill() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // An action was clicked, or pressed with Space or Return while it had the focus.
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Look;
    Look look() const;
    bool isAction() const { return m_role == Role::action || m_role == Role::smallAction; }
    QColor textColor() const;
    void applyLook();
    void paintCentred(QPainter &painter, const Look &look);

    QColor m_color;
    Role m_role;
    Prominence m_prominence = Prominence::normal;
    QString m_symbol;
};
