#pragma once

#include <QWidget>

// An invisible, zero-size child of a unified-titlebar window that holds the keyboard focus
// when nothing should show it, so no control looks focused when the window opens. It is
// outside the Tab chain and never takes the mouse; Tab on it moves to the first widget of
// the window's Tab chain. Unless the application gave a widget the focus before the window
// was first shown, the sink has it from then on, so the toolkit never picks the first field.
class VantoInitialFocusSink : public QWidget {
    Q_OBJECT
public:
    explicit VantoInitialFocusSink(QWidget *window);

protected:
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_hasShown = false;
};
