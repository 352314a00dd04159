#pragma once

#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QSlider>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QHBoxLayout;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class VantoCapsuleTag;
class VantoStyledButton;

// The small building blocks the studio's views share, in the glass look.
namespace StudioWidgets {

// The kit's plain label (vantoPlainLabel), named, with its text still to come.
QLabel *label(const QString &objectName, const QFont &font, const QColor &color, QWidget *parent = nullptr);
// The text colour of a label, a control or a glass button; dimmed while it cannot be used.
void setTextColor(QWidget *widget, const QColor &color);
// A one-pixel line in the subtle border colour.
QWidget *divider(Qt::Orientation orientation, QWidget *parent = nullptr);
// The studio's accent, of its deep cobalt palette.
QColor accent();
// A capsule tag of the tag role, named "pillTag" for the studio's probes.
VantoCapsuleTag *pillTag(const QString &text, const QColor &color, QWidget *parent = nullptr);
// A named symbol sized to text of `pixelSize` logical pixels, in one colour.
VantoSymbolView *symbol(const QString &symbolName, qreal pixelSize, const QColor &color, QWidget *parent = nullptr);
// A kit button's title after its symbol.
void setSymbolTitle(VantoStyledButton *button, const QString &symbolName, const QString &title);
// A caption of a column of rows: at least `width` wide (the column in English), wider where
// its text in the language needs more, so it is never cut.
void setCaptionWidth(QLabel *caption, int width);
// A scroll area that lets the window's ground show through it, its scroll bar included. A
// palette, not a style sheet: a style sheet puts every widget inside, each card's too, under
// the style sheet style, which looks up each widget's rules again at every paint.
void clearGround(QScrollArea *scroll);
// A single-line glass field.
QLineEdit *glassField(const QString &objectName, const QString &placeholder, double cornerRadius = 9,
                      double horizontalPadding = 10, double verticalPadding = 7, QWidget *parent = nullptr);
// Shows `text` in the field unless it already does, so typing keeps its cursor.
void showText(QLineEdit *field, const QString &text);
// Takes the widgets out of the layout (or the direct child widgets out of the widget) and
// deletes them once control is back in the event loop: one of them may be the button whose
// click led here.
void discard(QLayout *layout);
void discardChildren(QWidget *widget);
void discard(QWidget *widget);
// The kit's rows and columns, without margins unless given.
using VantoBoxLayout::column;
using VantoBoxLayout::row;
// A check box with its title in the font and colour given, wrapped onto more lines when the
// width runs short.
QCheckBox *toggle(const QString &objectName, const QFont &font, const QColor &color, QWidget *parent = nullptr);
// A pop-up picker with light text on the dark ground.
QComboBox *popUpPicker(const QString &objectName, QWidget *parent = nullptr);
// The glass look of a pop-up picker and of its list, for a picker made elsewhere (the kit's); the
// list shows each entry as the picker shows its chosen one, in the picker's direction.
void applyPopUpLook(QComboBox *picker);
// A glass button showing a named symbol before its title (or alone).
VantoGlassButtonStyle *glassButton(const QString &objectName, const QString &symbol, const QString &title,
                               bool isActive = false, QWidget *parent = nullptr);
// A square showing one named symbol.
VantoSymbolView *symbolView(const QString &objectName, const QString &symbol, int size, const QColor &color,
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

} // namespace StudioWidgets

// A glass button whose label takes a colour of its own (a red stop, an accent Dock pin).
class TintedGlassButton : public VantoGlassButtonStyle {
public:
    TintedGlassButton(const QString &title, const QColor &tint, QWidget *parent = nullptr)
        : VantoGlassButtonStyle(title, false, parent)
        , m_tint(tint)
    {
    }
    void setTint(const QColor &tint)
    {
        if (tint == m_tint)
            return;
        m_tint = tint;
        update();
    }

protected:
    QColor labelColor() const override { return m_tint.isValid() ? m_tint : VantoGlassButtonStyle::labelColor(); }

private:
    QColor m_tint;
};

