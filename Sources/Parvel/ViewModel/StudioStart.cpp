#include "Parvel/ViewModel/StudioStart.h"

#include "ParvelCore/Model/ParvelStore.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "Platform/Files/HeapTuning.h"

#include <QThreadPool>

void StudioStart::prepareProcess(const QString &storeRoot)
{
    // The clone list is copied whole at each change of what is shown, for as long as the studio runs.
    Platform::giveLargeBuffersBack();
    // Qt's raster engine splits each fill of a hundred rows or more among the global pool's
    // threads and waits for them all: waking eight idle threads held the window longer than
    // the fill itself.
    QThreadPool::globalInstance()->setMaxThreadCount(2);
    // Those threads run as usual also when a worker that gives way to the window starts one
    // (an image scaled there): the window waits for them.
    QThreadPool::globalInstance()->setThreadPriority(QThread::NormalPriority);
    // What runs killed part-way left (bundles, profiles, staging folders, partial archives).
    WorkInProgress::removeAbandoned(ParvelStore(storeRoot));
}
