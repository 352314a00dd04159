#include "ParvelCLI/Commands.h"

using namespace Qt::StringLiterals;

namespace ParvelCLI {

const std::vector<CommandEntry> &commandTable()
{
    using Drawing = DrawingCommands;
    static const std::vector<CommandEntry> table{
        {"list", {}, runList},
        {"detect", {}, runDetect},
        {"create",
         {"--name"_L1, "--count"_L1, "--strategy"_L1, "--badge"_L1, "--color"_L1, "--appearance"_L1, "--output"_L1,
          "--data-dir"_L1},
         &Drawing::createApp},
        {"create-web",
         {"--name"_L1, "--count"_L1, "--badge"_L1, "--color"_L1, "--appearance"_L1, "--output"_L1, "--data-dir"_L1},
         &Drawing::createWeb},
        {"launch", {}, runLaunch},
        {"stop", {}, runStop},
        {"rebuild", {}, &Drawing::rebuild},
        {"migrate-profiles", {"--dest"_L1}, &Drawing::migrateProfiles},
        {"dock-add", {}, [](const QStringList &args) { runDockPin(args, true); }},
        {"dock-remove", {}, [](const QStringList &args) { runDockPin(args, false); }},
        {"export", {"--output"_L1}, runExport},
        {"import", {"--output"_L1}, &Drawing::import},
        {"clean-cache", {}, runCleanCache},
        {"delete", {}, runDelete},
        {"doctor", {}, runDoctor},
    };
    return table;
}

const CommandEntry *findCommand(QStringView word)
{
    for (const CommandEntry &entry : commandTable())
        if (word == QLatin1StringView(entry.word))
            return &entry;
    return nullptr;
}

} // namespace ParvelCLI
