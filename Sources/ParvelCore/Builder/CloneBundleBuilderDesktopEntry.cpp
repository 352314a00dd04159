#include "ParvelCore/Builder/CloneBundleBuilder.h"

#include "ParvelCore/Builder/StudioDesktopEntry.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/Desktop/ApplicationRegistry.h"

namespace CloneBundleBuilder {

void registerDesktopEntry(const QString &bundlePath, bool openWith)
{
    // The studio's own scheme stays the studio's, whatever a source or an archive lists.
    Platform::ApplicationRegistry::registerBundle(
        bundlePath, {.openWith = openWith,
                     .reservedTypes = {StudioDesktopEntry::schemeType},
                     .programLinkFolder = ParvelPaths::entryProgramsFolder()});
}

void unregisterDesktopEntry(const QString &bundlePath)
{
    Platform::ApplicationRegistry::unregisterBundle(bundlePath, ParvelPaths::entryProgramsFolder());
}

} // namespace CloneBundleBuilder
