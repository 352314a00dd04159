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

void runRebuild(const QStringList &) { notAvailable("rebuild"); }
void runMigrateProfiles(const QStringList &) { notAvailable("migrate-profiles"); }
void runDockPin(const QStringList &, bool add) { notAvailable(add ? "dock-add" : "dock-remove"); }
void runExport(const QStringList &) { notAvailable("export"); }
void runImport(const QStringList &) { notAvailable("import"); }
void runDelete(const QStringList &) { notAvailable("delete"); }

} // namespace ParvelCLI
