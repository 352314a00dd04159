/*
 * Routes what a page asks of its host to the runner and its configuration: a new window becomes
 * whichever page the runner supplies, and script dialogs block until answered.
 */
#include "ParvelLauncher/WebApp/WebAppPage.h"

#include "ParvelLauncher/UI/LauncherAlert.h"
#include "ParvelLauncher/WebApp/IsolatedWebAppRunner.h"

#include <QMessageBox>

WebAppPage::WebAppPage(IsolatedWebAppRunner *runner, QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent), m_runner(runner)
{
}

QWebEnginePage *WebAppPage::createWindow(WebWindowType)
{
    return m_runner->createPopupPage();
}

void WebAppPage::javaScriptAlert(const QUrl &, const QString &message)
{
    LauncherAlert::box(QMessageBox::NoIcon, m_runner->config().displayName, message)->exec();
}

bool WebAppPage::javaScriptConfirm(const QUrl &, const QString &message)
{
    // Only Ok counts as consent; every other way out of the box answers false.
    return LauncherAlert::box(QMessageBox::NoIcon, m_runner->config().displayName, message,
                              QMessageBox::Ok | QMessageBox::Cancel)->exec() == QMessageBox::Ok;
}

// Answering false tells the script that the prompt was cancelled; result stays untouched.
bool WebAppPage::javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *)
{
    return false;
}
