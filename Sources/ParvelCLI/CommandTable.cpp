/*
 * Holds the table that ties each command word to its usage text, accepted options and operation,
 * and looks entries up in it. Lookups return pointers into the table itself, and the usage lines
 * are put together from the same entries, so a command is described in one place.
 */
#include "ParvelCLI/Commands.h"

using namespace Qt::StringLiterals;

namespace ParvelCLI {

const std::vector<CommandEntry> &commandTable()
{
    using Drawing = DrawingCommands;
    static const QList<QLatin1StringView> json{"--json"_L1};
    // Built on the first call and kept until the process ends, so pointers from findCommand stay
    // valid. Each row is filled by position: word, synopsis, value options, flags, whether a main
    // argument may follow, operation. The synopsis is display text only; a new option must also go
    // into one of the two lists. The &Drawing:: rows hold a pointer to a member instead of a
    // callable, which is what makes drawsIcons() true for them. The dock rows share runDockPin and
    // differ only in the bool they bind.
    static const std::vector<CommandEntry> table{
        {"list", "[--running] [--json]", {}, {"--running"_L1, "--json"_L1}, false, runList},
        {"detect", "<AppPath.app> [--json]", {}, json, true, runDetect},
        {"create",
         "<AppPath.app> [--name <Name>] [--count 2] [--data-dir <Folder>] [--badge <Text>] [--color <#RRGGBB>] "
         "[--strategy auto|chromium|electron|gecko|home|system] [--appearance system|light|dark] [--erase-on-exit] "
         "[--auto-restart] [--no-dock] [--output <Dir>] [--json]",
         {"--name"_L1, "--count"_L1, "--strategy"_L1, "--badge"_L1, "--color"_L1, "--appearance"_L1, "--output"_L1,
          "--data-dir"_L1},
         {"--json"_L1, "--erase-on-exit"_L1, "--auto-restart"_L1, "--no-dock"_L1, "--add-to-dock"_L1, "--no-dock-proxy"_L1},
         true,
         runCreateApp},
        {"create-web",
         "<URL> [--name <Name>] [--count 2] [--data-dir <Folder>] [--badge <Text>] [--color <#RRGGBB>] "
         "[--erase-on-exit] [--no-dock] [--output <Dir>] [--json]",
         {"--name"_L1, "--count"_L1, "--badge"_L1, "--color"_L1, "--appearance"_L1, "--output"_L1, "--data-dir"_L1},
         {"--json"_L1, "--erase-on-exit"_L1, "--no-dock"_L1, "--add-to-dock"_L1},
         true,
         runCreateWeb},
        {"launch", "<id-or-name> [--json]", {}, json, true, runLaunch},
        {"stop", "<id-or-name> [--force] [--json]", {}, {"--force"_L1, "--json"_L1}, true, runStop},
        {"rebuild", "<id-or-name> [--reset-data] [--json]", {}, {"--reset-data"_L1, "--json"_L1}, true, &Drawing::rebuild},
        {"migrate-profiles", "[--dest <Dir>] [--json]", {"--dest"_L1}, json, false, &Drawing::migrateProfiles},
        {"dock-add", "<id-or-name> [--json]", {}, json, true, [](const QStringList &args) { runDockPin(args, true); }},
        {"dock-remove", "<id-or-name> [--json]", {}, json, true, [](const QStringList &args) { runDockPin(args, false); }},
        {"export", "<id-or-name> [--output <Archive.zip>] [--config-only] [--json]", {"--output"_L1},
         {"--config-only"_L1, "--json"_L1}, true, runExport},
        {"import", "<Archive.zip> [--no-dock] [--keep-arguments] [--keep-environment] [--keep-launch-settings] [--json]",
         {"--output"_L1},
         {"--no-dock"_L1, "--keep-arguments"_L1, "--keep-environment"_L1, "--keep-launch-settings"_L1, "--json"_L1}, true, &Drawing::import},
        {"clean-cache", "<id-or-name | --all> [--json]", {}, {"--all"_L1, "--json"_L1}, true, runCleanCache},
        {"delete", "<id-or-name> [--keep-data] [--json]", {}, {"--keep-data"_L1, "--json"_L1}, true, runDelete},
        {"doctor", "[--json]", {}, json, false, runDoctor},
    };
    return table;
}

const CommandEntry *findCommand(QStringView word)
{
    // Compares whole words, case included: "create" does not match "create-web", and "List"
    // matches nothing.
    for (const CommandEntry &entry : commandTable())
        if (word == QLatin1StringView(entry.word))
            return &entry;
    return nullptr;
}

QString CommandEntry::usageLine() const
{
    // For doctor this gives "parvel-cli doctor [--json]".
    return u"parvel-cli "_s + QLatin1StringView(word) + u' ' + QLatin1StringView(synopsis);
}

QString usageLine(QLatin1StringView word)
{
    // The word is converted because findCommand takes a UTF-16 view. The temporary string may go
    // afterwards, since the entry returned belongs to the table.
    const CommandEntry *entry = findCommand(QString(word));
    // An unknown word yields an empty string rather than an error.
    return entry ? entry->usageLine() : QString();
}

} // namespace ParvelCLI
