#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QString>
#include <QStringList>

#include <optional>

// The modal questions the studio asks: panels to pick a file or folder, panels to name a
// file to write, and alerts. The studio's widgets implement them with the desktop's dialogs;
// tests answer from a script. Every panel is made fresh for one question and keeps the
// system's title on its confirm button.
class Prompts {
public:
    virtual ~Prompts() = default;

    struct OpenPanel {
        enum class Choose {
            // One folder; new folders may be made.
            folder,
            // One application: on this system a folder named "*.app" (any letter case) or a
            // desktop entry file.
            applicationBundle,
            // One ".zip" file.
            zipArchive,
        };
        Choose choose = Choose::folder;
        QString title;
        // Shown above the list; none when empty.
        QString message;
        // The system's choice when empty.
        QString startDirectory;
    };

    // A new ".zip" file; new folders may be made.
    struct SavePanel {
        QString title;
        // Shown above the list; none when empty.
        QString message;
        QString proposedFileName;
    };

    struct Alert {
        enum class Style { informational, warning };
        Style style = Style::informational;
        QString message;
        QString informativeText;
        // In the order shown, the confirming one first.
        QStringList buttons;
        // The confirming button erases data: it shows in red and the last one (Cancel) is
        // the default.
        bool isDestructive = false;
    };

    // What a clone will run, shown before anything of it is made: one line per part (source
    // application, program, arguments, each variable, the menu entry, proxy, Open With,
    // isolation, home links, profile data), and a warning line when there is one.
    struct LaunchConfirmation {
        QString title;
        QString message;
        QStringList lines;
        QString warning;
        // In the order shown: the confirming one first, Cancel last, any other between them.
        QStringList buttons;
        // The one Return presses: the safe choice.
        int defaultButton = 0;
        // The language the texts are in, whose direction the sheet takes.
        VantoLanguage language = VantoLanguage::en;
    };

    // The chosen location as the panel gives it, or nothing when the user cancelled.
    virtual std::optional<QString> openPanel(const OpenPanel &panel) = 0;
    virtual std::optional<QString> savePanel(const SavePanel &panel) = 0;
    // The position of the button chosen; -1 when the alert was dismissed otherwise.
    virtual int alert(const Alert &alert) = 0;
    // The position of the button chosen; -1 when the sheet was dismissed otherwise. Where no
    // sheet of its own is given, an alert asks.
    virtual int confirmLaunch(const LaunchConfirmation &confirmation)
    {
        QStringList shown = confirmation.lines;
        if (!confirmation.warning.isEmpty())
            shown.append(confirmation.warning);
        return alert({Alert::Style::warning, confirmation.title,
                      confirmation.message + QStringLiteral("\n\n") + shown.join(QLatin1Char('\n')), confirmation.buttons});
    }
};
