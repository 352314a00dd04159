/*
 * Offers the system entry and the languages in a combo box, with an optional title label. The item
 * data holds each language's raw value, while `refresh` rewrites the visible texts and the
 * selected row from `m_language` and `m_uiState`. A user's choice passes through `onActivated` to
 * `m_uiState`, which stores it and calls `m_onSelect`; the host answers with `setLanguage`.
 */
#include "VantoKit/FoundationUI/Localization/VantoLanguagePicker.h"

#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/Localization/VantoTextDirection.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr int kSystemIndex = 0;
constexpr int kFirstLanguageIndex = 2; // after the system entry and a separator

} // namespace

VantoLanguagePicker::VantoLanguagePicker(const std::optional<QString> &title, VantoLanguage language, bool showTitle,
                                         OnSelect onSelect, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_language(language)
    , m_showTitle(showTitle)
    , m_onSelect(std::move(onSelect))
    , m_titleLabel(new QLabel(this))
    , m_comboBox(new QComboBox(this))
{
    // Qt's own style puts 6 between a label and its field.
    auto *layout = VantoBoxLayout::row(this, 6);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_comboBox, 1);
    m_titleLabel->setVisible(showTitle);
    m_titleLabel->setBuddy(m_comboBox);
    if (!showTitle) {
        setMinimumWidth(190);
        setMaximumWidth(260);
    }
    // The system entry's text depends on the language, so it stays empty until `refresh` fills it.
    // The separator then takes row 1, which is why languages start at `kFirstLanguageIndex`; the
    // three must stay in step.
    m_comboBox->addItem(QString());
    m_comboBox->insertSeparator(1);
    for (VantoLanguage entry : VantoLanguage::sortedCases())
        m_comboBox->addItem(entry.displayName(), entry.rawValue());
    // `activated` comes only from the user, not from `setCurrentIndex`, so the selection made in
    // `refresh` is never taken for a choice.
    connect(m_comboBox, &QComboBox::activated, this, &VantoLanguagePicker::onActivated);
    connect(&m_uiState, &VantoLanguagePickerState::isFollowingSystemChanged, this, &VantoLanguagePicker::refresh);
    refresh();
}

VantoLanguagePicker::VantoLanguagePicker(const std::optional<QString> &title, VantoLanguage *selection, bool showTitle,
                                         QWidget *parent)
    : VantoLanguagePicker(title, *selection, showTitle, {}, parent)
{
    m_onSelect = [this, selection](VantoLanguage chosen) {
        *selection = chosen;
        setLanguage(chosen);
    };
}

void VantoLanguagePicker::setLanguage(VantoLanguage language)
{
    // Set before the sync, whose change signal runs `refresh` at once and would otherwise show the
    // old language.
    m_language = language;
    // The language may have been chosen elsewhere while the picker is on screen.
    m_uiState.syncFromDefaults();
    refresh();
}

QString VantoLanguagePicker::title() const
{
    return m_title.value_or(vantoText(QStringLiteral("Language"), QStringLiteral("Dil"), m_language));
}

void VantoLanguagePicker::showEvent(QShowEvent *event)
{
    m_uiState.syncFromDefaults();
    refresh();
    QWidget::showEvent(event);
}

void VantoLanguagePicker::refresh()
{
    m_titleLabel->setText(m_showTitle ? title() : QString());
    // In a right-to-left list each name keeps its own order: "Deutsch (German)" stays so.
    const Qt::LayoutDirection direction = m_language.layoutDirection();
    m_comboBox->setItemText(kSystemIndex, vantoShownIn(direction, VantoLanguagePickerState::systemEntryText(m_language)));
    for (int index = kFirstLanguageIndex; index < m_comboBox->count(); ++index) {
        const auto entry = VantoLanguage::fromRawValue(m_comboBox->itemData(index).toString());
        if (entry)
            m_comboBox->setItemText(index, vantoShownIn(direction, entry->displayName()));
    }
    // The row is found by raw value, so the translated or reordered texts do not matter. A
    // language not in the list gives -1, which leaves the box without a selection.
    m_comboBox->setCurrentIndex(m_uiState.isFollowingSystem() ? kSystemIndex
                                                              : m_comboBox->findData(m_language.rawValue()));
}

void VantoLanguagePicker::onActivated(int index)
{
    // Row 1, the separator, matches neither branch and stores nothing.
    if (index == kSystemIndex)
        m_uiState.chooseSystem(m_onSelect);
    else if (index >= kFirstLanguageIndex)
        if (auto chosen = VantoLanguage::fromRawValue(m_comboBox->itemData(index).toString()))
            m_uiState.chooseLanguage(*chosen, m_onSelect);
    // The box has already moved to the clicked row; this puts it back in line with `m_language`,
    // so a host that did not take the new language sees the old one selected.
    refresh();
}
