#pragma once

#include "Parvel/ViewModel/Editors/CloneInspectorUIState.h"

#include <QColor>
#include <QWidget>

class CloneStudioViewModel;
class QScrollArea;
class QVBoxLayout;
class VantoStyledButton;

namespace StudioWidgets {
class SegmentedPicker;
}

// The inspector column: a draft of one clone edited in three tabs (Appearance, Dock Effects,
// Advanced) and saved with a rebuild of its shortcut. The shell makes it once and hands it
// each clone selected after (showClone); the first tab's body is made a turn of the event loop
// after the column. The fields the engine owns follow the stored record, so a save never
// writes back a path that a rebuild or relocation has changed.
class CloneInspectorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 344;

    CloneInspectorView(CloneStudioViewModel &viewModel, const CloneInstance &clone, QWidget *parent = nullptr);

    CloneInspectorUIState &uiState() const { return *m_uiState; }
    // Shows the clone as a new inspector would: on the first tab, scrolled to the top, no hot
    // key being recorded, no unsaved edit. The first tab's controls are kept and follow the
    // new draft.
    void showClone(const CloneInstance &clone);
    const QColor &accent() const { return m_accent; }

private:
    void applyLanguage();
    void applyTexts();
    void showSaving();
    // Makes the selected tab's body anew (a fresh Dock editor state, a collapsed disclosure).
    void rebuildBody();
    void followStoredRecord();

    CloneStudioViewModel &m_viewModel;
    CloneInspectorUIState *m_uiState;
    QColor m_accent;
    StudioWidgets::SegmentedPicker *m_tabPicker = nullptr;
    QScrollArea *m_scroll = nullptr;
    VantoStyledButton *m_deleteButton = nullptr;
    VantoStyledButton *m_saveButton = nullptr;
};
