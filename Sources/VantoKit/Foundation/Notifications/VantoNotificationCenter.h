#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QObject>

// The process's in-process notifications: one signal per notification name, on one
// object that lives as long as the process. Signals are emitted on the posting thread.
class VantoNotificationCenter : public QObject {
    Q_OBJECT
public:
    static VantoNotificationCenter &shared();

    // "com.tavenmoor.languageDidChange": the newly effective interface language.
    static QString languageDidChangeName() { return QStringLiteral("com.tavenmoor.languageDidChange"); }
    void postLanguageDidChange(VantoLanguage language) { emit languageDidChange(language); }

    // "com.tavenmoor.reopenStudioWindow": the application was opened again while none of its
    // windows was shown; it should show its main window.
    static QString reopenStudioWindowName() { return QStringLiteral("com.tavenmoor.reopenStudioWindow"); }
    void postReopenStudioWindow() { emit reopenStudioWindow(); }

signals:
    void languageDidChange(VantoLanguage language);
    void reopenStudioWindow();

private:
    VantoNotificationCenter() = default;
};
