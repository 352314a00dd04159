#include "ParvelCLI/Drawing/DrawingCommands.h"
#include "ParvelCLI/ParvelCLI.h"

#include "Platform/System/UserDefaults.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler defaultHandler = nullptr;
bool startingPlatform = false;

// Standard error carries the tool's own "Error: " lines; the platform's remarks on setting up
// a drawing surface (a missing or unusable runtime folder and the like) are not for the user.
// A platform that cannot start is the user's setting, not a crash: said plainly, exit 1.
void keepOnlyFatalMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg)
        return;
    if (startingPlatform) {
        std::fprintf(stderr, "Error: The drawing platform \"%s\" (QT_QPA_PLATFORM) could not be started.\n",
                     qgetenv("QT_QPA_PLATFORM").constData());
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (defaultHandler)
        defaultHandler(type, context, message);
}

} // namespace

// parvel-cli for the commands that compose icons: text needs fonts, and fonts need a
// QGuiApplication, which draws offscreen here unless the caller chose a platform. Qt is given
// only the program's name: a platform plugin would otherwise take options such as --name
// from the tool's own arguments.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    defaultHandler = qInstallMessageHandler(keepOnlyFatalMessages);
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    startingPlatform = true;
    QGuiApplication application(qtArgc, qtArgv);
    startingPlatform = false;
    Platform::UserDefaults::setStandardDomain(QStringLiteral("com.tavenmoor.parvel"));
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return ParvelCLI::main(QString::fromLocal8Bit(argv[0]), arguments, &ParvelCLI::drawingCommands());
}
