#pragma once

#include "Parvel/ViewModel/Editors/HotkeyRecorderUIState.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;
class VantoElidedLabel;
class QLabel;
class VantoGlassButtonStyle;
class VantoStyledButton;

// Records one system-wide key combination for a clone. While recording it takes every key
// press of the application (so no shortcut fires and no field types), ignores modifiers
// pressed alone, and acts on the first real key: Escape cancels, Delete clears, a key with
// Control, Alt or Super is recorded, anything else beeps. The change reaches the host through
// hotkeyEdited(), after the event has been handled.
class CloneHotkeyRecorderView : public QWidget {
    Q_OBJECT
public:
    CloneHotkeyRecorderView(const std::optional<CloneHotkeyConfig> &hotkey, const std::optional<QString> &conflictingCloneName,
                            VantoLanguage language, const QColor &accent, QWidget *parent = nullptr);
    ~CloneHotkeyRecorderView() override;

    const std::optional<CloneHotkeyConfig> &hotkey() const { return m_hotkey; }
    void setHotkey(const std::optional<CloneHotkeyConfig> &hotkey);
    void setConflictingCloneName(const std::optional<QString> &name);
    void setLanguage(VantoLanguage language);
    // Ends a recording under way, keeping the hot key as it is.
    void stopRecording();
    void setBeeper(std::function<void()> beeper) { m_beep = std::move(beeper); }

    HotkeyRecorderUIState &uiState() const { return *m_uiState; }
    void beginRecording();

signals:
    void hotkeyEdited(const std::optional<CloneHotkeyConfig> &hotkey);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void handleKey(const QKeyEvent &event);
    void writeHotkey(const std::optional<CloneHotkeyConfig> &hotkey);
    void updateMonitoring();
    void sync();

    std::optional<CloneHotkeyConfig> m_hotkey;
    std::optional<QString> m_conflictingCloneName;
    VantoLanguage m_language;
    QColor m_accent;
    HotkeyRecorderUIState *m_uiState;
    std::function<void()> m_beep;
    bool m_monitoring = false;

    VantoGlassButtonStyle *m_mainButton = nullptr;
    QWidget *m_mainSymbol = nullptr;
    VantoElidedLabel *m_mainText = nullptr;
    VantoStyledButton *m_clearButton = nullptr;
    QWidget *m_conflictLine = nullptr;
    QLabel *m_conflictText = nullptr;
};
