#pragma once

#include "Parvel/ViewModel/Prompts.h"

// The studio's questions as the desktop's file dialogs and message boxes, modal over the
// active window.
class FileDialogPrompts : public Prompts {
public:
    std::optional<QString> openPanel(const OpenPanel &panel) override;
    std::optional<QString> savePanel(const SavePanel &panel) override;
    int alert(const Alert &alert) override;
    // The studio's own sheet (LaunchConfirmSheet).
    bool confirmLaunch(const LaunchConfirmation &confirmation) override;
};
