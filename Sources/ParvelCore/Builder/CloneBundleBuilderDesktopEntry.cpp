#include "ParvelCore/Builder/CloneBundleBuilder.h"

#include "Platform/Desktop/ApplicationRegistry.h"

namespace CloneBundleBuilder {

void registerDesktopEntry(const QString &bundlePath, bool openWith)
{
    Platform::ApplicationRegistry::registerBundle(bundlePath, openWith);
}

void unregisterDesktopEntry(const QString &bundlePath)
{
    Platform::ApplicationRegistry::unregisterBundle(bundlePath);
}

} // namespace CloneBundleBuilder
