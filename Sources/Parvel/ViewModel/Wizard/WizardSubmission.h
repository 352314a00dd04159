#pragma once

#include "Parvel/ViewModel/Wizard/CreateWizardUIState.h"
#include "ParvelCore/Builder/CloneCreateSpec.h"
#include "ParvelCore/Model/ParvelSettings.h"

#include <QList>
#include <QString>

#include <variant>

class CloneStudioViewModel;

// Why the wizard cannot submit: the message it shows and the step where the fault is mended.
struct WizardValidationFailure {
    QString message;
    int step = 0;

    bool operator==(const WizardValidationFailure &) const = default;
};

// A folder the user typed: trimmed, "~" at its start for the home folder, cleaned. Empty for
// an empty text; relative stays relative, for the caller to refuse.
QString normalizedFolder(const QString &typed);
// What is wrong with a typed Data Storage Path (not a full path once "~" is expanded, or in
// the protected Application Support area); nothing for an empty or good one.
std::optional<QString> dataStoragePathProblem(const QString &typed, VantoLanguage language);
// What is wrong with a data folder chosen in a panel (one in the protected Application Support
// area); nothing for a good one.
std::optional<QString> chosenDataFolderProblem(const QString &path, VantoLanguage language);

// The creation requests of a wizard, one per copy, or the first thing that stops them: no
// application chosen, an address that is not a web address, a data folder that is not a
// full path or lies in the protected Application Support area, one folder chosen for two
// copies. The texts are parsed once and shared by every copy.
std::variant<WizardValidationFailure, QList<CloneCreateSpec>> buildCreateSpecs(const CreateWizardUIState &state,
                                                                               const ParvelSettings &settings,
                                                                               VantoLanguage language);

// The Create button: validates (a failure sets the message and the step), then hands the
// requests to the model and marks the wizard busy. When the batch made at least one clone the
// wizard closes (all clones shown); otherwise it stays as it was. The end of a batch touches
// only the wizard that started it, and nothing once that wizard is gone.
void submitCreation(CreateWizardUIState &state, CloneStudioViewModel &viewModel);

// Escape, Cancel or the close button: true when the wizard may close, which is when it holds
// nothing typed or the user chose to discard it.
bool mayCloseWizard(const CreateWizardUIState &state, CloneStudioViewModel &viewModel);

// Browse…: asks for an application and inspects it on a worker; what is found becomes the
// wizard's source, its name the base name. Nothing changes when the panel is cancelled or
// nothing is found there, nor once the wizard is gone.
void browseApplication(CreateWizardUIState &state, CloneStudioViewModel &viewModel);
// The site icon of the wizard's address, fetched by the model, becomes the icon of every
// copy; when none comes the wizard says so. One fetch at a time.
void fetchSiteIcon(CreateWizardUIState &state, CloneStudioViewModel &viewModel);

// The application the wizard opens with becomes its source, its name the base name: the
// installed one whose path is exactly `path` at once, else what inspecting the bundle there
// finds, on a worker, unless an application was chosen meanwhile (nothing for a folder that
// is not an application, nor once the wizard is gone).
void preselectApplication(CreateWizardUIState &state, CloneStudioViewModel &viewModel, const QString &path);

// The picker's tiles: with a search, every application whose name or bundle identifier
// contains it (any letter case); without one, the first 40.
QList<InstalledApp> filterPickerApps(const QList<InstalledApp> &installedApps, const QString &search);
