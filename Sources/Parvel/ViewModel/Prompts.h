#pragma once

#include <QString>

#include <optional>

// The modal questions the studio asks: panels to pick a file or folder. The studio's widgets
// implement them with the desktop's dialogs; tests answer from a script. Every panel is made
// fresh for one question and keeps the system's title on its confirm button.
class Prompts {
public:
    virtual ~Prompts() = default;

    struct OpenPanel {
        enum class Choose {
            // One folder; new folders may be made.
            folder,
            // One application bundle: on this system a folder named "*.app" (any letter case).
            applicationBundle,
        };
        Choose choose = Choose::folder;
        QString title;
        // Shown above the list; none when empty.
        QString message;
        QString startDirectory;
    };

    // The chosen location as the panel gives it, or nothing when the user cancelled.
    virtual std::optional<QString> openPanel(const OpenPanel &panel) = 0;
};
