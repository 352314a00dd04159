/*
 * Turns mouse events on its area into moves of the window, by handing press, move and release to
 * the mover, and a left double click into one configurable action. The double click resets the
 * mover first, so no drag goes on from an earlier press.
 */
#include "VantoKit/Chrome/VantoWindowDragArea.h"

#include "Platform/System/UserDefaults.h"

#include <QMouseEvent>

using namespace Qt::StringLiterals;

VantoWindowDragArea::VantoWindowDragArea(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"vantoWindowDragArea"_s);
}

void VantoWindowDragArea::mousePressEvent(QMouseEvent *event)
{
    m_mover.press(event, window());
    event->accept();
}

void VantoWindowDragArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_mover.move(event))
        QWidget::mouseMoveEvent(event);
}

void VantoWindowDragArea::mouseReleaseEvent(QMouseEvent *event)
{
    m_mover.release();
    event->accept();
}

void VantoWindowDragArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_mover.release();
    if (event->button() != Qt::LeftButton)
        return;
    const QVariant setting = Platform::UserDefaults::standard().value(u"AppleActionOnDoubleClick"_s);
    // The words are compared with their letter case: "minimize" is no known action and so
    // maximises or restores.
    const QString action = setting.typeId() == QMetaType::QString ? setting.toString() : u"Maximize"_s;
    QWidget *target = window();
    if (action == u"None"_s)
        return;
    if (action == u"Minimize"_s)
        target->showMinimized();
    else
        target->isMaximized() ? target->showNormal() : target->showMaximized();
}
