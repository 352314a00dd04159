#pragma once

#include "Parvel/ViewModel/Editors/ClonePreview.h"
#include "ParvelCore/Model/CloneInstance.h"

#include <QColor>
#include <QString>

#include <functional>

class CloneInspectorUIState;
class CloneStudioViewModel;
class QLineEdit;
class QWidget;

// The bodies of the inspector's three tabs. Each is made for the language of the moment,
// keeps itself in step with the state's draft, and writes only the draft and the texts;
// the actions that act at once go through the view model.
namespace CloneInspectorTabs {

struct Context {
    CloneStudioViewModel &viewModel;
    CloneInspectorUIState &state;
    QColor accent;
};

QWidget *appearanceTab(const Context &context);
QWidget *dockEffectsTab(const Context &context);
QWidget *advancedTab(const Context &context);

// Changes a copy of the draft and stores it back.
void editDraft(CloneInspectorUIState &state, const std::function<void(CloneInstance &)> &change);
ClonePreviewInputs previewOf(const CloneInstance &draft);

// Sets the view model's pending delete to the draft, which the delete sheet then shows.
void requestDelete(const Context &context);

} // namespace CloneInspectorTabs
