#pragma once

#include "ParvelCore/Model/DockIconEffectsConfig.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QObject>

// What the Dock effects editor keeps of its own: which of the four profiles the user looks
// at. The selectors only choose; the profile that is edited also depends on the two
// separate-settings switches of the record (activeProfile()).
class DockEffectsEditorUIState : public QObject {
    Q_OBJECT
    Q_PROPERTY(int previewState READ previewState WRITE setPreviewState NOTIFY previewStateChanged)
    Q_PROPERTY(int previewPower READ previewPower WRITE setPreviewPower NOTIFY previewPowerChanged)
public:
    static constexpr int running = 0;
    static constexpr int closed = 1;
    static constexpr int ac = 0;
    static constexpr int battery = 1;

    using Profile = DockEffectSettings DockIconEffectsConfig::*;

    explicit DockEffectsEditorUIState(QObject *parent = nullptr);

    int previewState() const { return m_previewState; }
    void setPreviewState(int state);
    int previewPower() const { return m_previewPower; }
    void setPreviewPower(int power);

    // The profile the sliders edit: a selector whose separate-settings switch is off leads
    // back to the shared profile; isEnabled plays no part.
    Profile activeProfile(const DockIconEffectsConfig &effects) const;
    // "App running settings (AC & battery)" and its siblings.
    QString activeHeaderLabel(const DockIconEffectsConfig &effects, VantoLanguage language) const;

signals:
    void previewStateChanged();
    void previewPowerChanged();

private:
    int m_previewState = running;
    int m_previewPower = ac;
};
