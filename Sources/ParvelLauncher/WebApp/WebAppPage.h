#pragma once

#include <QWebEnginePage>

class IsolatedWebAppRunner;

// A page of a web-app clone: new windows go to the runner, script dialogs are titled with the
// clone's name, and there is no text-input dialog.
class WebAppPage : public QWebEnginePage {
    Q_OBJECT
public:
    WebAppPage(IsolatedWebAppRunner *runner, QWebEngineProfile *profile, QObject *parent = nullptr);

protected:
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &message) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &message) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &message, const QString &defaultValue,
                          QString *result) override;

private:
    IsolatedWebAppRunner *m_runner;
};
