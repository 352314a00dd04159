#include "ParvelCLI/Commands.h"
#include "ParvelCLI/ParvelCLI.h"

// Commands whose engine is not in this build yet fail cleanly instead of crashing.
namespace ParvelCLI {
namespace {

[[noreturn]] void notAvailable(const char *command)
{
    fail(QStringLiteral("The command '%1' is not available in this build.").arg(QLatin1String(command)));
}

} // namespace

void runLaunch(const QStringList &) { notAvailable("launch"); }
void runStop(const QStringList &) { notAvailable("stop"); }

} // namespace ParvelCLI
