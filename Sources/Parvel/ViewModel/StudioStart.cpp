#include "Parvel/ViewModel/StudioStart.h"

#include "ParvelCore/Model/ParvelStore.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "Platform/Files/HeapTuning.h"

void StudioStart::prepareProcess(const QString &storeRoot)
{
    // The clone list is copied whole at each change of what is shown, for as long as the studio runs.
    Platform::giveLargeBuffersBack();
    // What runs killed part-way left (bundles, profiles, staging folders, partial archives).
    WorkInProgress::removeAbandoned(ParvelStore(storeRoot));
}
