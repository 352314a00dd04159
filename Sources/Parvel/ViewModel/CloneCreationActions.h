#pragma once

#include "Parvel/ViewModel/StudioTask.h"
#include "ParvelCore/Builder/CloneCreateSpec.h"
#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/InstalledApp.h"

#include <QList>
#include <QObject>

#include <chrono>

class CloneStudioViewModel;

// Making clones: a batch of new ones, quick numbered copies of an installed application and
// duplicates of a clone. Owns no state: it builds on the engine, reports through the model's
// action report and toast, and puts what it made into the model's list, selection and Dock
// pins. The model owns it and routes the views' calls here.
class CloneCreationActions : public QObject {
    Q_OBJECT

public:
    explicit CloneCreationActions(CloneStudioViewModel &model)
        : m_model(model)
    {
    }

    // Builds the clones one after another, pins those that ask for the Dock, puts the new
    // ones at the head of the list and saves it. Hands back the clones made, in the order asked for.
    StudioTaskOf<QList<CloneInstance>> createBatchClones(QList<CloneCreateSpec> requests);
    // 1 to 10 ready-made copies of an installed application, numbered after its clones.
    StudioTask quickCloneInstalledApp(InstalledApp app, int count);
    // Another copy of the clone, with a fresh profile or a copy of the source's data.
    StudioTask duplicateExistingClone(CloneInstance source, bool copyProfileData);

private:
    using SteadyTime = std::chrono::steady_clock::time_point;

    CloneStudioViewModel &m_model;
};
