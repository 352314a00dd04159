#include "Parvel/Inspector/CloneInspectorView.h"

#include "Parvel/Inspector/CloneHotkeyRecorderView.h"
#include "Parvel/Inspector/CloneInspectorTabs.h"
#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "VantoKit/Chrome/VantoPrimaryButtonStyle.h"
#include "VantoKit/Chrome/VantoStyledButton.h"
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Design/VantoProductPalette.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Design/VantoRowBands.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A translucent black fill behind the widget's area.
class Shade : public QWidget {
public:
    Shade(qreal opacity, QWidget *parent)
        : QWidget(parent)
        , m_opacity(opacity)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, qRound(255 * m_opacity))); }

private:
    qreal m_opacity;
};

// The inspector's scroll area: its page lies on a faint shade, the palette's window colour,
// filled in bands (VantoRowBands) at each repaint.
class ShadedScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(viewport());
        const QColor shade = viewport()->palette().color(QPalette::Window);
        VantoRowBands::paint(painter, event->rect(), [&](QPainter &into) { into.fillRect(event->rect(), shade); });
    }
};

// The footer's delete button: a red trash symbol on a light red rounded square.
class DeleteButton : public VantoStyledButton {
public:
    explicit DeleteButton(QWidget *parent)
        : VantoStyledButton(QString(), {0, 0, 9, 0}, parent)
    {
        setObjectName(u"deleteCloneButton"_s);
        setFixedSize(34, 32);
        setSymbol(u"trash.fill"_s);
        setFont(vantoSystemFont(12.5, QFont::DemiBold));
    }

protected:
    QColor labelColor() const override { return VantoGlassTokens::danger(); }
    void paintBackground(QPainter &painter, const QRectF &bounds) override
    {
        painter.setPen(QPen(withAlpha(VantoGlassTokens::danger(), 0.35), 1));
        painter.setBrush(withAlpha(VantoGlassTokens::danger(), 0.14));
        painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    }
};

} // namespace

CloneInspectorView::CloneInspectorView(CloneStudioViewModel &viewModel, const CloneInstance &clone, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_uiState(new CloneInspectorUIState(clone, this))
    , m_accent(VantoProductPalette(VantoProductPalette::deepCobalt).accentColor())
{
    setObjectName(u"cloneInspectorView"_s);
    setFixedWidth(width);
    QVBoxLayout *layout = StudioWidgets::column(this, 0);

    auto *pickerArea = new Shade(0.12, this);
    QVBoxLayout *pickerLayout = StudioWidgets::column(pickerArea, 0, {14, 10, 14, 10});
    m_tabPicker = new StudioWidgets::SegmentedPicker(u"inspectorTabPicker"_s, {QString(), QString(), QString()}, pickerArea);
    connect(m_tabPicker, &StudioWidgets::SegmentedPicker::activated, m_uiState, &CloneInspectorUIState::setSelectedTab);
    pickerLayout->addWidget(m_tabPicker);
    layout->addWidget(pickerArea);
    layout->addWidget(StudioWidgets::divider(Qt::Horizontal, this));

    m_scroll = new ShadedScroll(this);
    m_scroll->setObjectName(u"inspectorScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette clear = m_scroll->palette();
    clear.setColor(QPalette::Window, QColor(0, 0, 0, 31));
    m_scroll->setPalette(clear);
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(StudioWidgets::divider(Qt::Horizontal, this));

    auto *footer = new Shade(0.18, this);
    footer->setObjectName(u"inspectorFooter"_s);
    QHBoxLayout *footerLayout = StudioWidgets::row(footer, 8, {14, 12, 14, 12});
    m_deleteButton = new DeleteButton(footer);
    connect(m_deleteButton, &QAbstractButton::clicked, this,
            [this] { CloneInspectorTabs::requestDelete({m_viewModel, *m_uiState, m_accent}); });
    m_saveButton = new VantoPrimaryButtonStyle(QString(), footer);
    m_saveButton->setObjectName(u"saveRebuildButton"_s);
    StudioWidgets::setSymbol(m_saveButton, u"hammer.fill"_s);
    m_saveButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_saveButton->setTitleWraps(true); // a long language takes two lines, never a cut
    connect(m_saveButton, &QAbstractButton::clicked, m_uiState, [this] { m_uiState->save(m_viewModel); });
    footerLayout->addWidget(m_deleteButton);
    footerLayout->addWidget(m_saveButton, 1);
    layout->addWidget(footer);

    connect(m_uiState, &CloneInspectorUIState::isSavingChanged, this, &CloneInspectorView::showSaving);
    connect(m_uiState, &CloneInspectorUIState::selectedTabChanged, this, &CloneInspectorView::rebuildBody);
    connect(&m_viewModel, &CloneStudioViewModel::languageChanged, this, &CloneInspectorView::applyLanguage);
    connect(&m_viewModel, &CloneStudioViewModel::clonesChanged, this, &CloneInspectorView::followStoredRecord);
    applyTexts();
    m_tabPicker->setCurrentIndex(m_uiState->selectedTab());
    // The tab's body comes a turn of the event loop later: the window's paint with the
    // narrower list and this column then runs apart from making and painting the body.
    auto *later = new QTimer(this);
    later->setSingleShot(true);
    later->setInterval(0);
    connect(later, &QTimer::timeout, this, [this, later] {
        later->deleteLater();
        if (!m_scroll->widget())
            rebuildBody();
    });
    later->start();
}

void CloneInspectorView::showClone(const CloneInstance &clone)
{
    // A recording left running would give the next clone the key pressed for this one.
    for (CloneHotkeyRecorderView *recorder : findChildren<CloneHotkeyRecorderView *>())
        recorder->stopRecording();
    // Another tab is made anew as the state goes back to the first one.
    m_uiState->showClone(clone);
    m_scroll->verticalScrollBar()->setValue(0);
}

void CloneInspectorView::applyLanguage()
{
    applyTexts();
    rebuildBody();
}

void CloneInspectorView::applyTexts()
{
    const VantoLanguage l = m_viewModel.language();
    m_tabPicker->setTitles({vantoText(u"Appearance"_s, u"Görünüm"_s, l), vantoText(u"Icon Effects"_s, u"Simge Efektleri"_s, l),
                            vantoText(u"Advanced"_s, u"Gelişmiş"_s, l)});
    m_deleteButton->setToolTip(
        vantoText(u"Delete this clone and inspect freed MB"_s, u"Bu klonu sil ve silinecek MB boyutunu gör"_s, l));
    m_saveButton->setTitle(vantoText(u"Save & Rebuild Shortcut"_s, u"Kaydet ve Kısayolu Yenile"_s, l));
    showSaving();
}

void CloneInspectorView::showSaving()
{
    // A run never overlaps another: the button waits with a spinner, and says that edits made
    // meanwhile stay in the draft for the next press.
    const bool saving = m_uiState->isSaving();
    m_saveButton->setBusy(saving);
    m_saveButton->setEnabled(!saving);
    m_saveButton->setToolTip(saving ? vantoText(u"Saving and rebuilding… Edits made meanwhile are saved by the next press."_s,
                                                u"Kaydediliyor ve yenileniyor… Bu sırada yapılan değişiklikler sonraki basışta kaydedilir."_s,
                                                m_viewModel.language())
                                    : QString());
}

void CloneInspectorView::rebuildBody()
{
    const int tab = m_uiState->selectedTab();
    m_tabPicker->setCurrentIndex(tab == 0 || tab == 1 ? tab : 2);
    const CloneInspectorTabs::Context context{m_viewModel, *m_uiState, m_accent};
    QWidget *body = tab == CloneInspectorUIState::appearanceTab    ? CloneInspectorTabs::appearanceTab(context)
                    : tab == CloneInspectorUIState::dockEffectsTab ? CloneInspectorTabs::dockEffectsTab(context)
                                                                   : CloneInspectorTabs::advancedTab(context);
    // The column's width is fixed: a title too long for it in the language (Japanese, German)
    // takes another line rather than being cut.
    for (VantoStyledButton *button : body->findChildren<VantoStyledButton *>())
        button->setTitleWraps(true);
    auto *page = new QWidget;
    page->setObjectName(u"inspectorPage"_s);
    page->setAutoFillBackground(false);
    QVBoxLayout *pageLayout = StudioWidgets::column(page, 12, {14, 14, 14, 14});
    pageLayout->addWidget(body);
    pageLayout->addStretch();
    m_scroll->setWidget(page); // the old body goes
}

void CloneInspectorView::followStoredRecord()
{
    for (const CloneInstance &stored : m_viewModel.clones())
        if (stored.id == m_uiState->draft().id)
            m_uiState->adoptStoredRecord(stored);
}
