#pragma once

#include "Parvel/ViewModel/Prompts.h"
#include "VantoKit/Foundation/Design/VantoProductPalette.h"

#include <QDialog>

// The studio's sheet that shows what a clone will run (source application, program, arguments,
// environment, and a warning line when there is one) and asks whether to keep it. Accepted by
// the confirming button; Cancel and Escape reject it.
class LaunchConfirmSheet : public QDialog {
    Q_OBJECT
public:
    LaunchConfirmSheet(const Prompts::LaunchConfirmation &confirmation, VantoProductPalette palette,
                       QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_ground;
};
