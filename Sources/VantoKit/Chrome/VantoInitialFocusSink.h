#pragma once

#include <QPointer>
#include <QWidget>

// An invisible, zero-size child of a unified-titlebar window that holds the keyboard focus
// when nothing should show it, so no control looks focused when the window opens. It is
// outside the Tab chain and never takes the mouse; Tab on it moves to the first widget of
// the window's Tab chain.
class VantoInitialFocusSink : public QWidget {
    Q_OBJECT
public:
    explicit VantoInitialFocusSink(QWidget *window);

    // The widget the application gave the focus before the window was first shown, or the
    // sink itself when it gave none; null until that first showing.
    QWidget *initialFirstResponder() const { return m_initialFirstResponder; }

protected:
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;

private:
    QPointer<QWidget> m_initialFirstResponder;
    bool m_hasShown = false;
};
