#include "ParvelCore/Builder/CloneBundleBuilder.h"

#include "Platform/Desktop/ApplicationRegistry.h"

namespace CloneBundleBuilder {

void registerLaunchServices(const QString &bundlePath)
{
    Platform::ApplicationRegistry::registerBundle(bundlePath);
}

void unregisterLaunchServices(const QString &bundlePath)
{
    Platform::ApplicationRegistry::unregisterBundle(bundlePath);
}

} // namespace CloneBundleBuilder
