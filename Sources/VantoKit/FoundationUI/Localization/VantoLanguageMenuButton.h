#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"
#include "VantoKit/FoundationUI/Localization/VantoLanguagePickerState.h"

#include <QToolButton>

#include <functional>

// A compact capsule with a globe and the current language's short code ("EN", "PT-PT") that
// opens a menu of "System Language" and the 37 languages; the active entry carries a check.
class VantoLanguageMenuButton : public QToolButton {
    Q_OBJECT
public:
    using OnSelect = std::function<void(VantoLanguage)>;

    VantoLanguageMenuButton(VantoLanguage language, OnSelect onSelect, QWidget *parent = nullptr);
    // Two-way form: every choice is written to `*selection` (which must outlive the button)
    // and shown at once.
    explicit VantoLanguageMenuButton(VantoLanguage *selection, QWidget *parent = nullptr);

    VantoLanguage language() const { return m_language; }
    // The host's current language; the stored preference is read again for the check mark.
    void setLanguage(VantoLanguage language);
    const VantoLanguagePickerState &uiState() const { return m_uiState; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    VantoLanguage m_language;
    OnSelect m_onSelect;
    VantoLanguagePickerState m_uiState;
};
