#include "ParvelCLI/Commands.h"
#include "ParvelCLI/ParvelCLI.h"

#include "Platform/Processes/Processes.h"
#include "Platform/System/Bundle.h"
#include "Platform/System/UserDefaults.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Runs parvel-cli-graphics from this program's folder in place of this process, with the
// same arguments (the program path included, so texts that name it stay the same).
// Returns only when that fails.
void handOverToGraphicsProgram(char *argv[])
{
    const QString folder = QFileInfo(Platform::Bundle::executablePathOfProcess()).absolutePath();
    Platform::executeInPlace(folder + QLatin1Char('/') + QLatin1String(ParvelCLI::graphicsProgramName), argv);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    Platform::UserDefaults::setStandardDomain(QStringLiteral("com.tavenmoor.parvel"));
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // A command that draws runs in the drawing program; its usage, and a refusal of its
    // arguments, need no drawing.
    if (!arguments.isEmpty()) {
        const ParvelCLI::CommandEntry *command = ParvelCLI::findCommand(arguments.first());
        const QString word = arguments.first();
        const bool batch = (word == QLatin1String("create") || word == QLatin1String("create-web")) &&
                           ParvelCLI::createsSeveral(arguments.mid(1));
        if (command && (command->drawsIcons() || batch) && ParvelCLI::checkArguments(*command, arguments.mid(1)).runsCommand())
            handOverToGraphicsProgram(argv);
    }
    return ParvelCLI::main(QString::fromLocal8Bit(argv[0]), arguments);
}
