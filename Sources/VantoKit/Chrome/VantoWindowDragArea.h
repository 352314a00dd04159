#pragma once

#include "VantoKit/Chrome/VantoWindowMover.h"

#include <QWidget>

// A region that moves its window when pressed and dragged, lying behind a header bar's
// controls. A double click does what "AppleActionOnDoubleClick" in the standard user
// defaults says: "Minimize" minimises, "None" does nothing, anything else (or nothing, or a
// value that is not text) maximises or restores.
class VantoWindowDragArea : public QWidget {
    Q_OBJECT
public:
    explicit VantoWindowDragArea(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    VantoWindowMover m_mover;
};
