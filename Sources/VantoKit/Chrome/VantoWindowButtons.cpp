/*
 * Draws and runs three round window buttons as child widgets and lays them out in a band at the
 * top of the window. The table of looks drives it all: install makes a button for each row, the
 * lookup finds it again by the row's object name, and place walks the rows in order. No pointers
 * are stored, so the window's direct children are the only record of which buttons exist. install
 * has to come before place, which skips what it cannot find, and place must run again when the
 * window's width, band or full-screen state changes.
 */
#include "VantoKit/Chrome/VantoWindowButtons.h"

#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMainWindow>
#include <QPainter>
#include <QVariant>

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr int buttonSize = 14;   // the frame; the light inside is 12 across
constexpr int buttonStep = 20;   // from one button's leading edge to the next
// Dynamic property that marks a button hidden by place, telling it apart from one hidden by other
// code.
constexpr const char *hiddenForFullScreen = "vantoHiddenForFullScreen";

struct Look {
    VantoStandardWindowButton kind;
    const char *objectName;
    quint32 fill;
    quint32 stroke;
};
// Rows stand in the order of the enum, because vantoStandardWindowButton uses the enum's value as
// an index; the same order sets the places from the leading edge.
constexpr std::array<Look, 3> looks{{
    {VantoStandardWindowButton::close, "vantoCloseButton", 0xFF5F57, 0xE2463F},
    {VantoStandardWindowButton::miniaturize, "vantoMiniaturizeButton", 0xFEBC2E, 0xE1A116},
    {VantoStandardWindowButton::zoom, "vantoZoomButton", 0x28C840, 0x14AE2A},
}};

// Must stay a direct child of the window it controls: window() is both the target of its action
// and the parent under which it finds its siblings.
class TrafficLight : public QAbstractButton {
public:
    TrafficLight(const Look &look, QWidget *window)
        : QAbstractButton(window)
        , m_look(look)
    {
        setObjectName(QString::fromLatin1(look.objectName));
        // A click on the button leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(buttonSize, buttonSize);
        connect(this, &QAbstractButton::clicked, this, [this] { act(); });
    }

protected:
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::Leave:
            // The glyphs show on all three while the pointer is over any of them.
            for (const Look &look : looks) {
                if (QWidget *sibling = vantoStandardWindowButton(window(), look.kind))
                    sibling->update();
            }
            break;
        // The colours depend on whether the window is active, and Qt passes these events on to the
        // window's child widgets, so each button repaints itself.
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            update();
            break;
        default:
            break;
        }
        return QAbstractButton::event(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool hovered = groupHovered();
        // An inactive window still shows the colours while the pointer is over the group;
        // otherwise its buttons share the two glass tokens.
        const bool lit = hovered || window()->isActiveWindow();
        QColor fill = lit ? vantoColor(m_look.fill) : VantoGlassTokens::surface3();
        if (isDown())
            fill = fill.darker(120);
        painter.setPen(QPen(lit ? vantoColor(m_look.stroke) : VantoGlassTokens::borderSubtle(), 0.5));
        painter.setBrush(fill);
        // The 0.5 pen adds 0.25 on each side, so the light spans 1 to 13 in the 14 frame, which
        // makes 12 across.
        const QRectF light(1.25, 1.25, 11.5, 11.5);
        painter.drawEllipse(light);
        if (!hovered)
            return;
        painter.setPen(QPen(QColor(0, 0, 0, 150), 1.2, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = light.center();
        const double r = 2.8;
        // Straight strokes reach 0.6 further, 3.4 from the centre, to look as long as the cross,
        // whose diagonals reach about 3.96.
        switch (m_look.kind) {
        case VantoStandardWindowButton::close:
            painter.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
            painter.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
            break;
        case VantoStandardWindowButton::miniaturize:
            painter.drawLine(c + QPointF(-r - 0.6, 0), c + QPointF(r + 0.6, 0));
            break;
        case VantoStandardWindowButton::zoom:
            painter.drawLine(c + QPointF(-r - 0.6, 0), c + QPointF(r + 0.6, 0));
            painter.drawLine(c + QPointF(0, -r - 0.6), c + QPointF(0, r + 0.6));
            break;
        }
    }

private:
    bool groupHovered() const
    {
        for (const Look &look : looks) {
            if (const QWidget *button = vantoStandardWindowButton(window(), look.kind); button && button->underMouse())
                return true;
        }
        return false;
    }

    void act()
    {
        QWidget *target = window();
        switch (m_look.kind) {
        case VantoStandardWindowButton::close:
            // close() asks the window through a close event, which the window may refuse.
            target->close();
            break;
        case VantoStandardWindowButton::miniaturize:
            target->showMinimized();
            break;
        case VantoStandardWindowButton::zoom:
            target->isMaximized() ? target->showNormal() : target->showMaximized();
            break;
        }
    }

    Look m_look;
};

} // namespace

QAbstractButton *vantoStandardWindowButton(const QWidget *window, VantoStandardWindowButton kind)
{
    if (!window)
        return nullptr;
    const char *name = looks.at(size_t(kind)).objectName;
    // Only direct children are searched: a dialog parented to this window may have buttons of the
    // same names, which a recursive search could return.
    return window->findChild<QAbstractButton *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

namespace VantoWindowButtons {

void install(QWidget *window)
{
    for (const Look &look : looks) {
        // Checked button by button, so a repeated call adds only what is absent; the window owns
        // the new button as its parent.
        if (!vantoStandardWindowButton(window, look.kind))
            new TrafficLight(look, window);
    }
}

void place(QWidget *window, double bandHeight, bool shown)
{
    // A menu bar inside the window (no global menu) sits above the band.
    int bandTop = 0;
    // QRect::bottom() is the last row inside the menu, so one more is the first row below it: a
    // menu 24 high at 0 puts the band at 24. isVisibleTo also counts a menu that will show once
    // the window does.
    if (const auto *main = qobject_cast<const QMainWindow *>(window); main && main->menuWidget() &&
                                                                       main->menuWidget()->isVisibleTo(window))
        bandTop = main->menuWidget()->geometry().bottom() + 1;
    // One inset serves as both top and leading margin: a band of 52 gives (52 - 14) / 2 = 19, so
    // the buttons start 19, 39 and 59 from the leading edge.
    const int inset = int((bandHeight - buttonSize) / 2);
    const int top = bandTop + inset;
    // The leading corner: in a right-to-left window close stands rightmost, zoom to its left.
    const bool rightToLeft = window->layoutDirection() == Qt::RightToLeft;
    int x = inset;
    for (const Look &look : looks) {
        QAbstractButton *button = vantoStandardWindowButton(window, look.kind);
        // A missing button leaves no gap, since x moves on only past those found; a hidden one
        // keeps its place.
        if (!button)
            continue;
        // Mirrored in a window 800 wide with inset 19, close lands at 800 - 19 - 14 = 767 and the
        // next button at 747.
        button->move(rightToLeft ? window->width() - x - buttonSize : x, top);
        button->raise();
        // Full screen hides the buttons and leaving it brings back only those it hid, so a
        // button the application hid stays hidden.
        if (!shown && !button->isHidden()) {
            button->hide();
            button->setProperty(hiddenForFullScreen, true);
        } else if (shown && button->property(hiddenForFullScreen).toBool()) {
            button->show();
            // An invalid QVariant removes the property, so a later hide by the application is not
            // undone here.
            button->setProperty(hiddenForFullScreen, QVariant());
        }
        x += buttonStep;
    }
}

} // namespace VantoWindowButtons
