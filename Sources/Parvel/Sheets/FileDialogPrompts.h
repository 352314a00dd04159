#pragma once

#include "Parvel/ViewModel/Prompts.h"

// The studio's questions as the desktop's file dialogs and message boxes, modal over the
// active window. A panel without a folder of its own (or with one that is no folder) opens
// where the last one was left, at first the home folder; a file to save opens where the last
// one was saved, at first the user's Documents (else Desktop, else home) folder, never where an
// application was chosen.
class FileDialogPrompts : public Prompts {
public:
    std::optional<QString> openPanel(const OpenPanel &panel) override;
    std::optional<QString> savePanel(const SavePanel &panel) override;
    int alert(const Alert &alert) override;
    // The studio's own sheet (LaunchConfirmSheet).
    int confirmLaunch(const LaunchConfirmation &confirmation) override;

private:
    QString startFolder(const QString &given) const;
    QString saveFolder() const;
    void remember(const QString &chosen, bool isFolder);

    QString m_lastFolder;
    QString m_lastSaveFolder;
};
