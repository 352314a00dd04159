// The foundation's values: the suite identity, the kit's resource bundle, the main bundle's version.
#include "ProbeCommands.h"

#include "VantoKit/Foundation/Bundle/VantoKitResourceBundle.h"
#include "VantoKit/Foundation/Identity/VantoAppIdentity.h"
#include "VantoKit/Foundation/Versions/VantoAppVersion.h"

namespace ProbeCommands {
using namespace Qt::StringLiterals;

namespace {

// Registers three queries that take no arguments, each a lambda that prints one line. A missing
// identity or bundle prints "none" and still returns 0, so a test has to read the line and not the
// status.
const bool foundationCommandsRegistered = [] {
    add(u"identity"_s, Needs::Core, u"identity   the running program's suite identity, or \"none\""_s, [](const QStringList &) {
        const auto identity = VantoAppIdentity::current();
        print(identity ? identity->rawValue() : u"none"_s);
        return 0;
    });
    add(u"resource-bundle"_s, Needs::Core, u"resource-bundle   the kit's resource bundle path, or \"none\""_s,
        [](const QStringList &) {
            // Bound by reference to the shared bundle, which may be unset, so it is tested before
            // its path is read.
            const auto &bundle = VantoKitResourceBundle::shared();
            print(bundle ? bundle->path() : u"none"_s);
            return 0;
        });
    add(u"version"_s, Needs::Core, u"version   the main bundle's version as \"v<short> (<build>)\""_s,
        [](const QStringList &) {
            print(VantoAppVersion::current().detailedDisplay());
            return 0;
        });
    return true;
}();

} // namespace

} // namespace ProbeCommands
