// The credits account as another suite application sees it: its header and the shared token file.
#include "ProbeCommands.h"

#include "VantoKit/Credits/VantoCreditsAccountManager.h"

#include <QTextStream>

#include <cstdio>

namespace ProbeCommands {
using namespace Qt::StringLiterals;

namespace {

int creditsHeader(const QStringList &)
{
    print(VantoCreditsAccountManager::currentAppHeader());
    return 0;
}

int creditsToken(const QStringList &arguments)
{
    VantoCreditsAccountManager manager;
    if (arguments.value(0) == u"show"_s) {
        print(manager.savedToken().value_or(u"none"_s));
        return 0;
    }
    // The token comes on standard input, never on the command line.
    if (arguments.value(0) == u"save"_s) {
        QTextStream input(stdin);
        return manager.saveToken(input.readLine()) ? 0 : 1;
    }
    fail(u"credits-token show | save"_s);
    return 2;
}

const bool creditsCommandsRegistered = [] {
    add(u"credits-header"_s, Needs::Core, u"credits-header   the X-Tavenor-App value of this program"_s, creditsHeader);
    add(u"credits-token"_s, Needs::Core,
        u"credits-token show | save   the current gateway's token in the shared account file (save: read from standard input)"_s,
        creditsToken);
    return true;
}();

} // namespace

} // namespace ProbeCommands
