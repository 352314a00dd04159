#pragma once

#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"

#include <QColor>
#include <QFont>
#include <QString>

class QBoxLayout;
class QLabel;
class QLayout;
class QWidget;

// Small building blocks the studio's views share.
namespace ShellWidgets {

// The system font at a size in logical pixels (half pixels round up).
QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal);
// The system's fixed-width font at a size in logical pixels.
QFont monospaced(qreal pixelSize, QFont::Weight weight = QFont::Normal);
// A label that shows its text as plain text, in the font and colour given.
QLabel *label(const QString &objectName, qreal pixelSize, QFont::Weight weight, const QColor &color,
              QWidget *parent = nullptr);
void setTextColor(QWidget *widget, const QColor &color);
// A one-pixel line in the subtle border colour.
QWidget *divider(Qt::Orientation orientation, QWidget *parent = nullptr);
// The studio's accent, of its deep cobalt palette.
QColor accent();
// A named symbol sized to text of `pixelSize` logical pixels, in one colour.
VantoSymbolView *symbol(const QString &symbolName, qreal pixelSize, const QColor &color, QWidget *parent = nullptr);
// A kit button's title after its symbol.
void setSymbolTitle(VantoStyledButton *button, const QString &symbolName, const QString &title);
// Takes the widgets out of the layout (or the direct child widgets out of the widget) and
// deletes them once control is back in the event loop: one of them may be the button whose
// click led here.
void discard(QLayout *layout);
void discardChildren(QWidget *widget);
void discard(QWidget *widget);
// A row or column without margins.
QBoxLayout *row(QWidget *owner, int spacing);
QBoxLayout *column(QWidget *owner, int spacing);

} // namespace ShellWidgets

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
        m_tint = tint;
        update();
    }

protected:
    QColor labelColor() const override { return m_tint.isValid() ? m_tint : VantoGlassButtonStyle::labelColor(); }

private:
    QColor m_tint;
};
