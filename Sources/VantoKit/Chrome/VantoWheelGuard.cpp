#include "VantoKit/Chrome/VantoWheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>

namespace {

// Scroll bars are what the wheel is for; a scroll area also hands its wheel events to them.
bool isValueControl(const QObject *object)
{
    return qobject_cast<const QComboBox *>(object) || qobject_cast<const QAbstractSpinBox *>(object) ||
           (qobject_cast<const QAbstractSlider *>(object) && !qobject_cast<const QScrollBar *>(object));
}

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType() || !isValueControl(watched))
            return false;
        auto *control = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Polish && control->focusPolicy() == Qt::WheelFocus) {
            control->setFocusPolicy(Qt::StrongFocus);
        } else if (event->type() == QEvent::Wheel && !control->hasFocus()) {
            // Left unaccepted, the event goes on to the parents: the scroll area scrolls.
            event->ignore();
            return true;
        }
        return false;
    }
};

} // namespace

namespace VantoWheelGuard {

void install(QApplication &application)
{
    static const char name[] = "vantoWheelGuard";
    if (application.findChild<QObject *>(QLatin1String(name), Qt::FindDirectChildrenOnly))
        return;
    auto *guard = new WheelGuard(&application);
    guard->setObjectName(QLatin1String(name));
    application.installEventFilter(guard);
}

} // namespace VantoWheelGuard
