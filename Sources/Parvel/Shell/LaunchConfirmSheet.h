#pragma once

#include "Parvel/ViewModel/Prompts.h"
#include "VantoKit/Foundation/Design/VantoProductPalette.h"

#include <QDialog>

// The studio's sheet that shows what a clone will run (source application, program, arguments,
// environment, and a warning line when there is one) and asks what to do with it: the
// confirming button, Cancel, and any other between them. Cancel and Escape reject it.
class LaunchConfirmSheet : public QDialog {
    Q_OBJECT
public:
    LaunchConfirmSheet(const Prompts::LaunchConfirmation &confirmation, VantoProductPalette palette,
                       QWidget *parent = nullptr);

    // The position of the button chosen in the confirmation's list; -1 while none was.
    int answer() const { return m_answer; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_ground;
    int m_answer = -1;
};
