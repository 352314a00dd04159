#include "ParvelCLI/ParvelCLI.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/Messaging/DistributedNotifications.h"

// On its own, so that only the commands that save the clone list bring the bus along.
namespace ParvelCLI {

void postDataChanged()
{
    Platform::DistributedNotificationCenter::post(QString::fromLatin1(ParvelPaths::distributedDataChangedNotification));
}

} // namespace ParvelCLI
