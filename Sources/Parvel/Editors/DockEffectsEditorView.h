#pragma once

#include "Parvel/ViewModel/Editors/ClonePreview.h"
#include "Parvel/ViewModel/Editors/DockEffectsEditorUIState.h"
#include "Parvel/Widgets/StudioWidgets.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <vector>

class LiveDockPreviewTray;
class QCheckBox;
class QComboBox;
class QLabel;
class VantoStyledButton;

// The editor of one clone's Dock-tile effects: the master switch, the separate closed and
// battery switches with their selectors, one set of controls on the profile they choose, and
// the live Dock preview. It edits the embedding screen's value: every change the user makes
// is written to it at once and announced by effectsEdited(); setEffects() only shows a value
// and never writes, so a stored value outside a slider's range stays as it is.
class DockEffectsEditorView : public QWidget {
    Q_OBJECT
public:
    DockEffectsEditorView(const DockIconEffectsConfig &effects, const ClonePreviewInputs &preview,
                          VantoLanguage language, bool compact, const QColor &accent, QWidget *parent = nullptr);

    const DockIconEffectsConfig &effects() const { return m_effects; }
    void setEffects(const DockIconEffectsConfig &effects);
    void setPreviewInputs(const ClonePreviewInputs &preview);
    void setLanguage(VantoLanguage language);
    bool isCompact() const { return m_compact; }

    DockEffectsEditorUIState &uiState() const { return *m_uiState; }
    LiveDockPreviewTray *tray() const { return m_tray; }

signals:
    void effectsEdited(const DockIconEffectsConfig &effects);

private:
    struct SliderRow {
        QString name;
        double minimum;
        double maximum;
        double step;
        double resetValue;
        std::function<double(const DockEffectSettings &)> read;
        std::function<void(DockEffectSettings &, double)> write;
        std::function<QString(const DockEffectSettings &)> readout;
        QLabel *label = nullptr;
        StudioWidgets::SteppedSlider *slider = nullptr;
        QLabel *readoutLabel = nullptr;
        VantoStyledButton *reset = nullptr;
    };

    QWidget *buildHeader();
    QWidget *buildLeftColumn();
    QWidget *buildRightColumn();
    QWidget *buildSliderRow(size_t index);
    void applyLanguage();
    // Shows the value and the selectors in every control, without writing.
    void sync();
    void edit(const std::function<void(DockIconEffectsConfig &)> &change);
    void editProfile(const std::function<void(DockEffectSettings &)> &change);
    const DockEffectSettings &activeSettings() const;

    DockIconEffectsConfig m_effects;
    ClonePreviewInputs m_preview;
    VantoLanguage m_language;
    bool m_compact;
    QColor m_accent;
    DockEffectsEditorUIState *m_uiState;

    QCheckBox *m_enableToggle = nullptr;
    QLabel *m_caption = nullptr;
    QWidget *m_body = nullptr;
    QCheckBox *m_separateClosedToggle = nullptr;
    QLabel *m_stateLabel = nullptr;
    StudioWidgets::SegmentedPicker *m_statePicker = nullptr;
    QCheckBox *m_separateBatteryToggle = nullptr;
    QLabel *m_powerLabel = nullptr;
    StudioWidgets::SegmentedPicker *m_powerPicker = nullptr;
    QLabel *m_previewTitle = nullptr;
    LiveDockPreviewTray *m_tray = nullptr;
    QLabel *m_activeHeader = nullptr;
    QLabel *m_animationLabel = nullptr;
    QComboBox *m_animationPicker = nullptr;
    std::vector<SliderRow> m_sliderRows;
    QLabel *m_maskLabel = nullptr;
    StudioWidgets::SegmentedPicker *m_maskPicker = nullptr;
    QCheckBox *m_animateLabelToggle = nullptr;
};
