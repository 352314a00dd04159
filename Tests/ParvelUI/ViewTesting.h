#pragma once

#include "Parvel/Editors/IconAppearanceEditorView.h"
#include "Parvel/Editors/LiveDockPreviewTray.h"
#include "Support/EventLoopWait.h"
#include "Support/HeldSpinners.h"
#include "Support/ImageBytes.h"
#include "Support/Screenshots.h"
#include "VantoKit/Chrome/VantoStyledButton.h"
#include "VantoKit/Foundation/Design/VantoProductPalette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

// Turns of the event loop for deferred work (queued steps, layouts), the first until every
// icon editor's preview, composed on a worker, has landed.
inline void settle()
{
    runEventsUntil(
        [] {
            const QWidgetList widgets = QApplication::allWidgets();
            return std::none_of(widgets.begin(), widgets.end(), [](QWidget *widget) {
                const auto *editor = qobject_cast<IconAppearanceEditorView *>(widget);
                return editor && editor->isComposingPreview();
            });
        },
        QDeadlineTimer(30000));
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
}

template <class T = QWidget>
T *child(const QObject *root, const QString &objectName)
{
    return root->findChild<T *>(objectName);
}

// The text of a label, plain or cut with "…" (its whole text).
inline QString labelText(const QObject *root, const QString &objectName)
{
    const auto *label = child<QWidget>(root, objectName);
    return label ? label->property("text").toString() : QString();
}

// The spread of grey levels over an area of a picture: how much what is drawn there stands out.
inline int greyContrast(const QImage &image, const QRect &area)
{
    int lowest = 255;
    int highest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            lowest = std::min(lowest, qGray(image.pixel(x, y)));
            highest = std::max(highest, qGray(image.pixel(x, y)));
        }
    return highest - lowest;
}

// A PNG of one colour, `side` pixels square: a site icon the test server serves.
inline QByteArray squarePng(int side, const QColor &fill)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(fill);
    return encodedImage(image);
}

// Whether the widget would be on screen were its window shown.
inline bool isShown(const QWidget *widget)
{
    return widget && widget->isVisibleTo(widget->window());
}

// Every Dock preview in `widget` (or it itself) shows the frame of one fixed moment, so a
// picture of an animated preview is the same from run to run.
inline void holdDockPreviews(QWidget *widget)
{
    QList<LiveDockPreviewTray *> trays = widget->findChildren<LiveDockPreviewTray *>();
    if (auto *tray = qobject_cast<LiveDockPreviewTray *>(widget))
        trays.append(tray);
    for (LiveDockPreviewTray *tray : trays)
        tray->setClock([] { return QDateTime(QDate(2001, 1, 1), QTime(0, 0, 0, 400), Qt::UTC); });
}

// Saves the widget as it is laid out now, on the studio's ground:
// <build>/screenshots/ParvelUI/<name>.png.
inline QString saveRendered(QWidget *widget, const QString &name)
{
    const int margin = 16;
    QImage image(widget->size() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    const VantoGroundStops stops = VantoProductPalette(VantoProductPalette::deepCobalt).groundStops();
    QLinearGradient ground(0, 0, image.width(), image.height());
    ground.setColorAt(0, stops.topLeft);
    ground.setColorAt(1, stops.bottomRight);
    QPainter painter(&image);
    painter.fillRect(image.rect(), ground);
    painter.end();
    holdDockPreviews(widget);
    holdSpinners(widget);
    widget->render(&image, QPoint(margin, margin), QRegion(), QWidget::DrawChildren);
    return Screenshots::save(image, u"ParvelUI"_s, name);
}

// Lays the widget out at `width`, as tall as it asks, and saves it (saveRendered()).
inline QString saveView(QWidget *widget, const QString &name, int width)
{
    widget->setFixedWidth(width);
    const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    widget->resize(width, qMax(height, widget->minimumSizeHint().height()));
    widget->show();
    settle();
    return saveRendered(widget, name);
}

// What does not fit below `pane`, as one line per fault: a shown widget reaching past the
// pane's left or right edge, a label whose text is cut without "…" (a one-line label narrower
// than its text, a wrapped one shorter than its lines), and a kit button whose cut title has
// no tooltip with the whole of it. Widgets in a horizontally scrolled area are left out.
inline QStringList fitFaults(QWidget *pane)
{
    QStringList faults;
    const QRect bounds(pane->mapToGlobal(QPoint()), pane->size());
    const auto name = [](const QWidget *widget) {
        return QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
    };
    for (QWidget *widget : pane->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(pane) || widget->isWindow() || widget->width() <= 0)
            continue;
        // Only what the pane shows: a scroll area's content beyond its viewport is out of view by design.
        bool scrolled = false;
        for (QWidget *up = widget->parentWidget(); up && up != pane; up = up->parentWidget())
            if (up->objectName() == u"qt_scrollarea_viewport"_s && up->parentWidget() &&
                up->parentWidget()->property("horizontalScrolling").toBool())
                scrolled = true;
        if (scrolled)
            continue;
        const QRect shown(widget->mapToGlobal(QPoint()), widget->size());
        if (shown.left() < bounds.left() - 1 || shown.right() > bounds.right() + 1)
            faults.append(name(widget) + u" reaches past the pane: "_s + QString::number(shown.left() - bounds.left()) +
                          u".."_s + QString::number(shown.right() - bounds.left()) + u" of "_s +
                          QString::number(bounds.width()));
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            const QString text = label->text();
            if (text.isEmpty() || Qt::mightBeRichText(text) || !label->pixmap().isNull())
                continue;
            const QRect room = label->contentsRect();
            if (label->wordWrap()) {
                if (label->heightForWidth(room.width()) > label->height() + 1)
                    faults.append(name(widget) + u" \""_s + text + u"\" is cut below its lines"_s);
            } else {
                int widest = 0;
                for (const QString &line : text.split(u'\n'))
                    widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
                if (widest > room.width() + 1)
                    faults.append(name(widget) + u" \""_s + text + u"\" is cut without an ellipsis ("_s +
                                  QString::number(widest) + u" > "_s + QString::number(room.width()) + u")"_s);
            }
        } else if (const auto *button = qobject_cast<const VantoStyledButton *>(widget)) {
            // A button that wraps its title (a segment) may be narrower when it is tall enough.
            const bool wraps = button->hasHeightForWidth() && button->height() >= button->heightForWidth(button->width());
            if (button->width() < button->sizeHint().width() && !button->title().isEmpty() && !wraps &&
                !button->toolTip().contains(button->title()))
                faults.append(name(widget) + u" \""_s + button->title() + u"\" is cut without its tooltip"_s);
        }
    }
    return faults;
}
