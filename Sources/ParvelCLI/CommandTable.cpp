#include "ParvelCLI/Commands.h"
#include "ParvelCLI/ParvelCLI.h"

// Compiled into each program. parvel-cli (PARVEL_CLI_HANDS_OFF_DRAWING) must not even name
// the drawing commands, or the linker would bring their code, and QtGui with it, along.
namespace ParvelCLI {
namespace {

const char *const drawingWords[] = {"create", "create-web", "rebuild", "migrate-profiles", "import"};

#ifdef PARVEL_CLI_HANDS_OFF_DRAWING
// Reached only when the drawing program could not be started in place of this one.
Command handedOff(const char *word)
{
    return [word](const QStringList &) {
        fail(QStringLiteral("The command '%1' needs %2 beside parvel-cli.")
                 .arg(QLatin1String(word), QLatin1String(graphicsProgramName)));
    };
}
const Command createApp = handedOff("create");
const Command createWeb = handedOff("create-web");
const Command rebuild = handedOff("rebuild");
const Command migrateProfiles = handedOff("migrate-profiles");
const Command import = handedOff("import");
#else
const Command createApp = runCreateApp;
const Command createWeb = runCreateWeb;
const Command rebuild = runRebuild;
const Command migrateProfiles = runMigrateProfiles;
const Command import = runImport;
#endif

} // namespace

bool drawsIcons(QStringView word)
{
    for (const char *drawing : drawingWords)
        if (word == QLatin1String(drawing))
            return true;
    return false;
}

const std::vector<CommandEntry> &commandTable()
{
    static const std::vector<CommandEntry> table{
        {"list", runList},
        {"detect", runDetect},
        {"create", createApp},
        {"create-web", createWeb},
        {"launch", runLaunch},
        {"stop", runStop},
        {"rebuild", rebuild},
        {"migrate-profiles", migrateProfiles},
        {"dock-add", [](const QStringList &a) { runDockPin(a, true); }},
        {"dock-remove", [](const QStringList &a) { runDockPin(a, false); }},
        {"export", runExport},
        {"import", import},
        {"clean-cache", runCleanCache},
        {"delete", runDelete},
        {"doctor", runDoctor},
    };
    return table;
}

} // namespace ParvelCLI
