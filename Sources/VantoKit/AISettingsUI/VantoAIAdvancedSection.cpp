// The card's last section: the catalogue's state with an update button, and the endpoint and
// model typed by hand.
#include "VantoKit/AISettingsUI/VantoAISettingsSections.h"

#include "VantoKit/AI/VantoAIModelCatalogStore.h"
#include "VantoKit/AISettingsUI/VantoAISettingsViewParts.h"
#include "VantoKit/AISettingsUI/VantoAIUnifiedSettingsCard.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGlassInputField.h"
#include "VantoKit/CreditsUI/VantoCreditsViewParts.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"
#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Shows and edits state that lives elsewhere: the open flag and the configuration in the card's UI
// state, the catalogue in the store. User input goes to those owners, and their change signals
// bring the new values back into the widgets.
class AdvancedSection : public VantoAISettingsViewParts::DisclosureCard {
public:
    // The card is kept by reference and must outlive this section.
    explicit AdvancedSection(VantoAIUnifiedSettingsCard &card)
        : DisclosureCard(card.t(u"Advanced settings (Catalog sync & manual endpoint)"_s,
                                u"Gelişmiş ayarlar (Katalog güncelleme ve özel uç nokta)"_s),
                         false, {})
        , m_card(card)
    {
        setObjectName(u"advancedSection"_s);
        VantoAIUnifiedSettingsUIState &state = card.uiState();
        // The builder creates the status line and the fields. Signals connected below can arrive
        // before it has run, which is why both refresh functions check their widgets first.
        setBuilder([this] { return buildContent(); });
        // A click changes just the shared flag; the connection to showAdvancedSettingsChanged then
        // opens or closes the card. A change of the flag from elsewhere therefore has the same
        // effect.
        connect(this, &DisclosureCard::toggleRequested, this,
                [&state] { state.setShowAdvancedSettings(!state.showAdvancedSettings()); });
        connect(&state, &VantoAIUnifiedSettingsUIState::showAdvancedSettingsChanged, this, [this](bool show) { setExpanded(show); });
        // The status line shows the number of rows, so it has to follow the list as well as the
        // store.
        connect(&card, &VantoAIUnifiedSettingsCard::rowsChanged, this, [this] { refreshStatus(); });
        if (VantoAIModelCatalogStore *store = card.catalogStore())
            connect(store, &VantoAIModelCatalogStore::isSyncingChanged, this, [this] { refreshStatus(); });
        connect(&state, &VantoAIUnifiedSettingsUIState::configChanged, this, [this] { refreshFields(); });
        // Applies the flag as it stands now, since no change signal comes for a value set earlier.
        // It follows setBuilder so that the builder is in place when the card opens.
        setExpanded(state.showAdvancedSettings());
    }

private:
    QString t(const QString &en, const QString &tr) const { return m_card.t(en, tr); }

    // Creates the widgets without their changing texts and calls both refresh functions at the
    // end, so the first display and later updates use the same code.
    QWidget *buildContent()
    {
        // Made without a parent and handed to the caller of the builder. The labels, fields and
        // button inside belong to this widget and go when it goes.
        auto *content = new QWidget;
        auto *column = VantoBoxLayout::column(content, 10);

        auto *catalogue = VantoBoxLayout::row(nullptr, 8);
        m_status = vantoPlainLabel(new QLabel(content), QString(), vantoSystemFont(11), VantoGlassTokens::textSecondary());
        m_status->setObjectName(u"catalogStatus"_s);
        catalogue->addWidget(m_status);
        catalogue->addStretch();
        m_update = new VantoGlassButtonStyle(t(u"Update Model List"_s, u"Model Listesini Güncelle"_s), false, content);
        m_update->setObjectName(u"updateModelList"_s);
        m_update->setSymbol(u"arrow.triangle.2.circlepath"_s);
        connect(m_update, &QAbstractButton::clicked, this, [this] { m_card.updateModelList(); });
        catalogue->addWidget(m_update);
        column->addLayout(catalogue);
        column->addWidget(VantoCreditsViewParts::divider(content));

        auto *manual = VantoBoxLayout::column(nullptr, 8);
        manual->addWidget(vantoPlainLabel(new QLabel(content),
                                          t(u"Manual Endpoint & Model Override"_s, u"Manuel Uç Nokta & Model Ayarı"_s),
                                          vantoSystemFont(11, QFont::DemiBold), VantoGlassTokens::textSecondary()));
        // Filled by the two field() calls, so that the labels can be measured together afterwards.
        QList<QLabel *> labels;
        m_endpoint = field(manual, t(u"Endpoint"_s, u"Uç Nokta"_s), u"endpointField"_s, labels, content);
        m_model = field(manual, t(u"Model ID"_s, u"Model Kimliği"_s), u"modelField"_s, labels, content);
        // 72 wide, or as wide as the longer label where this system's font needs more, so that
        // both fields start at the same place and no label is cut.
        int labelWidth = 72;
        // The width must be final before it is set on either label, hence two loops: hints of 60
        // and 85 give 85 for both, while 50 and 60 leave 72.
        for (const QLabel *label : labels)
            labelWidth = std::max(labelWidth, label->sizeHint().width());
        for (QLabel *label : labels)
            label->setFixedWidth(labelWidth);
        VantoAIUnifiedSettingsUIState &state = m_card.uiState();
        // textEdited fires for typing but not for setText, so the values written by refreshFields
        // do not come back as user edits.
        connect(m_endpoint, &QLineEdit::textEdited, &state, &VantoAIUnifiedSettingsUIState::setEndpointURL);
        connect(m_model, &QLineEdit::textEdited, &state, &VantoAIUnifiedSettingsUIState::setModel);
        column->addLayout(manual);
        refreshStatus();
        refreshFields();
        return content;
    }

    // Adds one line of label and input to the column, appends the label to labels for the later
    // width pass, and returns the input. The parent owns both widgets.
    static QLineEdit *field(QVBoxLayout *column, const QString &labelText, const QString &name, QList<QLabel *> &labels,
                            QWidget *parent)
    {
        auto *row = VantoBoxLayout::row(nullptr, 10);
        QLabel *label = vantoPlainLabel(new QLabel(parent), labelText, vantoSystemFont(11.5, QFont::Medium),
                                        VantoGlassTokens::textSecondary());
        // The label's name is derived from the field's: "endpointField" gives
        // "endpointFieldLabel".
        label->setObjectName(name + u"Label"_s);
        labels.append(label);
        row->addWidget(label);
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(name);
        vantoGlassInputField(edit, 8, 9, 6);
        edit->setFont(vantoMonospaced(vantoSystemFont(12)));
        // The stretch gives the input all the width that the fixed label leaves.
        row->addWidget(edit, 1);
        column->addLayout(row);
        return edit;
    }

    void refreshStatus()
    {
        VantoAIModelCatalogStore *store = m_card.catalogStore();
        // The button is created together with the status label, so testing the label covers both.
        // Without a store the line stays empty.
        if (!m_status || !store)
            return;
        // Reads as catalogue version, rows in the list and models found on this computer, for
        // instance "… · 42 models · 3 local installed". The middle figure counts the merged rows,
        // not the catalogue's entries.
        m_status->setText(store->document().catalogVersion + u" · "_s + QString::number(m_card.rows().size()) + u' ' +
                          t(u"models"_s, u"model"_s) + u" · "_s + QString::number(store->discoveredLocalModels().size()) +
                          u' ' + t(u"local installed"_s, u"yerel yüklü"_s));
        m_update->setBusy(store->isSyncing());
        // Disabled while a sync runs, so a second one cannot be started from this button.
        m_update->setEnabled(!store->isSyncing());
    }

    // The fields show the configuration itself; a text that already matches is left alone so
    // the cursor stays where the user types.
    void refreshFields()
    {
        // Both fields come from the same build, so one test is enough.
        if (!m_endpoint)
            return;
        const VantoAIConfig config = m_card.config();
        if (m_endpoint->text() != config.endpointURL)
            m_endpoint->setText(config.endpointURL);
        if (m_model->text() != config.model)
            m_model->setText(config.model);
        // An empty field shows the provider's default as a hint, and the hint changes with the
        // provider. It is not written into the configuration.
        m_endpoint->setPlaceholderText(VantoAIProviders::defaultEndpoint(config.provider));
        m_model->setPlaceholderText(VantoAIProviders::defaultModel(config.provider));
    }

    VantoAIUnifiedSettingsCard &m_card;
    // These pointers are null until the content is built and become null again if it is deleted.
    QPointer<QLabel> m_status;
    QPointer<VantoGlassButtonStyle> m_update;
    QPointer<QLineEdit> m_endpoint;
    QPointer<QLineEdit> m_model;
};

} // namespace

namespace VantoAISettingsSections {

QWidget *advancedSettingsDisclosure(VantoAIUnifiedSettingsCard &card) { return new AdvancedSection(card); }

} // namespace VantoAISettingsSections
