#include "ParvelCLI/Drawing/DrawingCommands.h"
#include "ParvelCLI/ParvelCLI.h"

#include "Platform/Processes/Processes.h"
#include "Platform/System/UserDefaults.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QtMessageHandler defaultHandler = nullptr;
bool startingPlatform = false;
// An icon drawn for parvel-cli says only its message: parvel-cli frames it.
const char *errorPrefix = "Error: ";

// Standard error carries the tool's own "Error: " lines; the platform's remarks on setting up
// a drawing surface (a missing or unusable runtime folder and the like) are not for the user.
// A platform that cannot start is the user's setting, not a crash: said plainly, exit 1.
void keepOnlyFatalMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg)
        return;
    if (startingPlatform) {
        std::fprintf(stderr, "%sThe drawing platform \"%s\" (QT_QPA_PLATFORM) could not be started.\n", errorPrefix,
                     qgetenv("QT_QPA_PLATFORM").constData());
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (defaultHandler)
        defaultHandler(type, context, message);
}

// parvel-cli's creation draws each icon here while it copies the clone: <parent> is the
// creating process, which may have been killed before this one could ask to end with it.
bool isIconDrawing(int argc, char *argv[])
{
    return argc == 4 && std::strcmp(argv[1], ParvelCLI::iconDrawingArgument) == 0;
}

} // namespace

// parvel-cli for the commands that compose icons: text needs fonts, and fonts need a
// QGuiApplication, which draws offscreen here unless the caller chose a platform. Qt is given
// only the program's name: a platform plugin would otherwise take options such as --name
// from the tool's own arguments.
int main(int argc, char *argv[])
{
    const bool drawingIcon = isIconDrawing(argc, argv);
    if (drawingIcon) {
        Platform::endWithParent();
        if (QByteArray::number(Platform::parentProcessID()) != argv[2])
            return 1;
        errorPrefix = "";
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    defaultHandler = qInstallMessageHandler(keepOnlyFatalMessages);
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    startingPlatform = true;
    QGuiApplication application(qtArgc, qtArgv);
    startingPlatform = false;
    Platform::UserDefaults::setStandardDomain(QStringLiteral("com.tavenmoor.parvel"));
    if (drawingIcon) {
        // Its files are written, closed and renamed by now: the creation waits for this exit,
        // not for Qt to end the image threads and take down the platform.
        const int status = ParvelCLI::runIconDrawing(QByteArray(argv[3]));
        std::fflush(stderr);
        std::_Exit(status);
    }
    ParvelCLI::drawIconsInThisProcess(CloneBundleBuilder::drawIconOnThread());
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return ParvelCLI::main(QString::fromLocal8Bit(argv[0]), arguments, &ParvelCLI::drawingCommands());
}
