#pragma once

#include <QPointer>
#include <QWindow>

class QWidget;

// Keeps a filter on a top-level widget's native window, which sees the mouse and keys before
// any child widget does. The toolkit may make a new native window (at showing, or when the
// window flags change): calling `follow` again moves the filter to it.
class VantoNativeWindowWatch {
public:
    void follow(const QWidget *widget, QObject *filter);
    QWindow *window() const { return m_window; }

private:
    QPointer<QWindow> m_window;
};
