#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"
#include "VantoKit/FoundationUI/Localization/VantoLanguagePickerState.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;

// A drop-down of "System Language" and the 37 interface languages (by English name). A
// choice is stored as the user's preference and handed to the host, which passes the new
// language back through setLanguage() when it re-renders.
class VantoLanguagePicker : public QWidget {
    Q_OBJECT
public:
    using OnSelect = std::function<void(VantoLanguage)>;

    // No title: "Language" in `language`. Without the title the picker is 190 to 260 wide.
    VantoLanguagePicker(const std::optional<QString> &title, VantoLanguage language, bool showTitle, OnSelect onSelect,
                        QWidget *parent = nullptr);
    // Two-way form: every choice is written to `*selection` (which must outlive the picker)
    // and shown at once.
    VantoLanguagePicker(const std::optional<QString> &title, VantoLanguage *selection, bool showTitle,
                        QWidget *parent = nullptr);

    VantoLanguage language() const { return m_language; }
    // The host's current language: the chosen entry and the language of the texts. The
    // stored preference is read again, so the system entry shows as it is stored.
    void setLanguage(VantoLanguage language);
    QString title() const;
    bool showTitle() const { return m_showTitle; }
    const VantoLanguagePickerState &uiState() const { return m_uiState; }
    QComboBox *comboBox() const { return m_comboBox; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void onActivated(int index);

    std::optional<QString> m_title;
    VantoLanguage m_language;
    bool m_showTitle;
    OnSelect m_onSelect;
    VantoLanguagePickerState m_uiState;
    QLabel *m_titleLabel;
    QComboBox *m_comboBox;
};
