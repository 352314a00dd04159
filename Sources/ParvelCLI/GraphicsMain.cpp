#include "ParvelCLI/Drawing/DrawingCommands.h"
#include "ParvelCLI/ParvelCLI.h"

#include "Platform/System/UserDefaults.h"

#include <QGuiApplication>

namespace {

QtMessageHandler defaultHandler = nullptr;

// Standard error carries the tool's own "Error: " lines; the platform's remarks on setting up
// a drawing surface (a missing or unusable runtime folder and the like) are not for the user.
void keepOnlyFatalMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg && defaultHandler)
        defaultHandler(type, context, message);
}

} // namespace

// parvel-cli for the commands that compose icons: text needs fonts, and fonts need a
// QGuiApplication, which draws offscreen here unless the caller chose a platform.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    defaultHandler = qInstallMessageHandler(keepOnlyFatalMessages);
    QGuiApplication application(argc, argv);
    Platform::UserDefaults::setStandardDomain(QStringLiteral("com.tavenmoor.parvel"));
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return ParvelCLI::main(QString::fromLocal8Bit(argv[0]), arguments, &ParvelCLI::drawingCommands());
}
