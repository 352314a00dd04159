#include "ParvelCLI/ParvelCLI.h"

#include "Platform/UserDefaults.h"

#include <QGuiApplication>

// parvel-cli for the commands that compose icons: text needs fonts, and fonts need a
// QGuiApplication, which draws offscreen here unless the caller chose a platform.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    Platform::UserDefaults::setStandardDomain(QStringLiteral("com.tavenmoor.parvel"));
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return ParvelCLI::main(QString::fromLocal8Bit(argv[0]), arguments);
}
