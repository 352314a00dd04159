#include "ParvelLauncher/WebApp/WebAppPage.h"

#include "ParvelLauncher/UI/LauncherAppearance.h"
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
    QMessageBox alert(QMessageBox::NoIcon, m_runner->config().displayName, m_runner->config().displayName, QMessageBox::Ok);
    LauncherAppearance::nameButtons(alert);
    alert.setInformativeText(message);
    alert.exec();
}

bool WebAppPage::javaScriptConfirm(const QUrl &, const QString &message)
{
    QMessageBox confirm(QMessageBox::NoIcon, m_runner->config().displayName, m_runner->config().displayName,
                        QMessageBox::Ok | QMessageBox::Cancel);
    LauncherAppearance::nameButtons(confirm);
    confirm.setInformativeText(message);
    return confirm.exec() == QMessageBox::Ok;
}

bool WebAppPage::javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *)
{
    return false;
}
