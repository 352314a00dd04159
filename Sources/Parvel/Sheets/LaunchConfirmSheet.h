#pragma once

#include "Parvel/ViewModel/Prompts.h"
#include "VantoKit/Foundation/Design/VantoProductPalette.h"

#include <QDialog>
#include <QPointer>

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

// The studio's sheet that shows what a clone will run (source application, program, arguments,
// environment, menu entry, proxy, Open With, isolation, home links, and a warning line when
// there is one) and asks what to do with it: the confirming button, Cancel, and any other
// between them. Return presses the confirmation's default button; Cancel and Escape reject it.
// It never grows taller than its screen's free area: the review scrolls instead.
class LaunchConfirmSheet : public QDialog {
    Q_OBJECT
public:
    LaunchConfirmSheet(const Prompts::LaunchConfirmation &confirmation, VantoProductPalette palette,
                       QWidget *parent = nullptr);

    // The position of the button chosen in the confirmation's list; -1 while none was.
    int answer() const { return m_answer; }
    // Keeps the sheet within a screen's free area (`area`), frame included.
    void fitTo(const QRect &area);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *m_ground;
    QVBoxLayout *m_stack;
    QScrollArea *m_review;
    QList<QAbstractButton *> m_buttons;
    QPointer<QAbstractButton> m_default;
    int m_answer = -1;
};
