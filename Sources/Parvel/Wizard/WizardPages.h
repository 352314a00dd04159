#pragma once

#include "Parvel/ViewModel/Editors/ClonePreview.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "VantoKit/Foundation/Design/VantoColor.h"

#include <QColor>
#include <QString>

class CreateCloneWizardSheet;
class CreateWizardUIState;
class QWidget;

// The pages of the creation wizard and the cards on them. Each is built for the language of
// the moment, keeps itself in step with the wizard's state and writes only that state; the
// panels and the icon fetch go through the sheet.
namespace WizardPages {

// Step 1: the source card for the kind, the copies card and the icon style card.
QWidget *step1AppearanceAndCopies(CreateCloneWizardSheet &sheet);
// The application picker's card and the web app's card; the page shows the one of the kind.
QWidget *appPickerCard(CreateCloneWizardSheet &sheet);
QWidget *webAppSourceCard(CreateCloneWizardSheet &sheet);
QWidget *multiCopyCard(CreateCloneWizardSheet &sheet);
// Step 2: the Dock effects editor. Step 3: the launch options.
QWidget *step2DockEffects(CreateCloneWizardSheet &sheet);
QWidget *step3AdvancedLaunchOptions(CreateCloneWizardSheet &sheet);

// What the editors' previews are drawn from: the chosen application (any kind), the base
// name, and the address of a web app.
ClonePreviewInputs previewInputs(const CreateWizardUIState &state);

} // namespace WizardPages
