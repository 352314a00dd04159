/*
 * Shows a warning box from a process that may have no widget application, or no display at all.
 * The text goes to stderr first, then the display is checked, and only then is a QApplication put
 * in place and the box built and run.
 */
#include "ParvelLauncher/UI/LauncherAlert.h"

#include "ParvelLauncher/UI/LauncherAppearance.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace LauncherAlert {

bool displayAvailable()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QString platform = QGuiApplication::platformName();
        return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    }
    // Without a GUI application the environment decides. Only the part before the colon is the
    // platform name; options may follow it.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM").split(':').first();
    if (!platform.isEmpty())
        return platform != "offscreen" && platform != "minimal";
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void ensureApplication(int *argc, char **argv)
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // A plain core application cannot host widgets; the caller has ended its loop.
    delete QCoreApplication::instance();
    new QApplication(*argc, argv);
}

void showWarning(const QString &title, const QString &message)
{
    std::fprintf(stderr, "parvel-launcher: %s: %s\n", title.toLocal8Bit().constData(), message.toLocal8Bit().constData());
    // Must come before ensureApplication, since creating a QApplication without a usable display
    // ends the process.
    if (!displayAvailable())
        return;
    // Static because QApplication keeps referring to argc and argv for as long as it lives, which
    // is longer than this call.
    static int argc = 1;
    static char name[] = "parvel-launcher";
    static char *argv[] = {name, nullptr};
    ensureApplication(&argc, argv);
    LauncherAppearance::applyLanguage();
    box(QMessageBox::Warning, title, message)->exec();
}

std::unique_ptr<QMessageBox> box(QMessageBox::Icon icon, const QString &title, const QString &message,
                                 QMessageBox::StandardButtons buttons)
{
    auto shown = std::make_unique<QMessageBox>(icon, title, title, buttons);
    LauncherAppearance::nameButtons(*shown);
    shown->setInformativeText(message);
    return shown;
}

} // namespace LauncherAlert
