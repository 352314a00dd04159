#pragma once

#include <QMessageBox>
#include <QString>

#include <memory>

// The launcher's alerts: a modal warning with one "OK" button. Every alert is written to
// standard error as well, and is shown only where a display exists, so a launcher started
// without one (a test, a service) reports and goes on instead of waiting for a click.
namespace LauncherAlert {

bool displayAvailable();
// Makes the QApplication when there is none; argc and argv must outlive it.
void ensureApplication(int *argc, char **argv);
void showWarning(const QString &title, const QString &message);
// A box as the launcher shows it: the title as the window's and in bold, the message below,
// the buttons in the studio's language.
std::unique_ptr<QMessageBox> box(QMessageBox::Icon icon, const QString &title, const QString &message,
                                 QMessageBox::StandardButtons buttons = QMessageBox::Ok);

} // namespace LauncherAlert
