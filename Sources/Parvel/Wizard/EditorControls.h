#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QSlider>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class VantoStyledButton;

// The controls the appearance editors and the inspector are built from, in the glass look.
namespace EditorControls {

// A label that shows its text as plain text, in the font and colour given.
QLabel *label(const QString &objectName, const QFont &font, const QColor &color, QWidget *parent = nullptr);
void setTextColor(QWidget *widget, const QColor &color);
// A one-pixel line in the subtle border colour.
QWidget *divider(Qt::Orientation orientation, QWidget *parent = nullptr);
// A check box with its title in the font and colour given, wrapped onto more lines when the
// width runs short.
QCheckBox *toggle(const QString &objectName, const QFont &font, const QColor &color, QWidget *parent = nullptr);
// A pop-up picker with light text on the dark ground.
QComboBox *popUpPicker(const QString &objectName, QWidget *parent = nullptr);
// The glass look of a pop-up picker and of its list, for a picker made elsewhere (the kit's).
void applyPopUpLook(QComboBox *picker);
// A glass button showing a named symbol before its title (or alone).
VantoStyledButton *glassButton(const QString &objectName, const QString &symbol, const QString &title,
                               bool isActive = false, QWidget *parent = nullptr);
// A square showing one named symbol.
QWidget *symbolView(const QString &objectName, const QString &symbol, int size, const QColor &color,
                    QWidget *parent = nullptr);
// Sets the symbol of a button made by glassButton() or of a view made by symbolView().
void setSymbol(QWidget *widget, const QString &symbol, const QColor &color = {});
// A card's heading: a symbol and a title in one colour; the title label is named
// objectName + "Title".
QWidget *heading(const QString &objectName, const QString &symbol, const QString &title, const QFont &font,
                 const QColor &color, QWidget *parent = nullptr);
void setHeadingColor(QWidget *heading, const QColor &color);

// Exclusive segments; the index is -1 when none is selected. `activated` fires for the user's
// clicks only, never for setCurrentIndex().
class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    SegmentedPicker(const QString &objectName, const QStringList &titles, QWidget *parent = nullptr);

    void setTitles(const QStringList &titles);
    int currentIndex() const;
    void setCurrentIndex(int index);
    QAbstractButton *segment(int index) const;

signals:
    void activated(int index);

private:
    QButtonGroup *m_group;
};

// A slider over numbers in `minimum`…`maximum` in steps of `step`. A stored value outside
// the range (or not a number) shows the slider at the nearest end; only the user's moves
// emit `edited`, with min + n × step.
class SteppedSlider : public QSlider {
    Q_OBJECT
public:
    SteppedSlider(const QString &objectName, double minimum, double maximum, double step, QWidget *parent = nullptr);

    void showValue(double value);
    double shownValue() const;

signals:
    void edited(double value);

private:
    double m_minimum;
    double m_step;
};

// Two small arrow buttons (the label hidden): `stepped` with +1 or -1.
class Stepper : public QWidget {
    Q_OBJECT
public:
    explicit Stepper(const QString &objectName, QWidget *parent = nullptr);

signals:
    void stepped(int direction);
};

// A button that shows one opaque colour.
class ColorWell : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color)
public:
    explicit ColorWell(const QString &objectName, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QSize sizeHint() const override { return {38, 22}; }
    // Narrower where a row runs short (the inspector's column), never below a fingertip.
    QSize minimumSizeHint() const override { return {24, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

} // namespace EditorControls
