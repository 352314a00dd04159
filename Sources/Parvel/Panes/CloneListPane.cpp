#include "Parvel/Panes/CloneListPane.h"

#include "Parvel/Panes/CloneRowCard.h"
#include "Parvel/Panes/EmptyClonesState.h"
#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/StudioText.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "ParvelCore/Model/CloneSortOrder.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Chrome/VantoGlassSurface.h"
#include "VantoKit/Chrome/VantoLazyCardList.h"
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStackedLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int sortMenuWidth = 148;
// Cards kept for rows that come into view after a search or a delete: about two screens' worth.
constexpr qsizetype spareCards = 32;
constexpr CloneSortOrder sortOrders[] = {CloneSortOrder::smartFavorites, CloneSortOrder::nameAscending,
                                         CloneSortOrder::recentlyLaunched, CloneSortOrder::largestDisk};

// One chip of the strip: symbol, label, value. Returns the value label; `icon` gets the symbol.
QLabel *metricChip(QBoxLayout *strip, const QString &name, const QString &symbol, const QColor &color, VantoSymbolView **icon)
{
    auto *chip = new QWidget;
    chip->setObjectName(name + u"Chip"_s);
    QBoxLayout *row = StudioWidgets::row(chip, 5);
    VantoSymbolView *glyph = StudioWidgets::symbol(symbol, 10.5, color);
    row->addWidget(glyph);
    if (icon)
        *icon = glyph;
    row->addWidget(StudioWidgets::label(name + u"Label"_s, vantoSystemFont(10.5), VantoGlassTokens::textMuted()));
    QLabel *value = StudioWidgets::label(name + u"Value"_s, vantoSystemFont(11, QFont::Bold), VantoGlassTokens::textPrimary());
    value->setFont(vantoMonospaced(vantoSystemFont(11, QFont::Bold)));
    row->addWidget(value);
    strip->addWidget(chip);
    return value;
}

} // namespace

CloneListPane::CloneListPane(CloneStudioViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(u"clonesListPane"_s);
    m_pages = new QStackedLayout(this);
    m_empty = new EmptyClonesState(m_viewModel);
    m_pages->addWidget(m_empty);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"cloneListScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StudioWidgets::clearGround(m_scroll);
    auto *content = new QWidget;
    content->setObjectName(u"cloneListContent"_s);
    m_rows = StudioWidgets::column(content, 10, {16, 16, 16, 16});

    auto *header = new QWidget;
    m_header = header;
    header->setObjectName(u"cloneListHeader"_s);
    QBoxLayout *headerRow = StudioWidgets::row(header, 8, {0, 0, 0, 2});
    m_title = StudioWidgets::label(u"sectionHeaderTitle"_s, vantoSystemFont(13.5, QFont::Bold), VantoGlassTokens::textPrimary());
    // A longer language's title takes a second line in a narrow column, only there: the
    // title takes the row's free width, or a wrapping label asks for a narrow one.
    m_title->setWordWrap(true);
    headerRow->addWidget(m_title, 1);
    headerRow->addSpacing(6);
    m_sort = new QComboBox;
    m_sort->setObjectName(u"sortMenu"_s);
    m_sort->setFont(vantoSystemFont(12));
    StudioWidgets::applyPopUpLook(m_sort);
    for (CloneSortOrder order : sortOrders)
        m_sort->addItem({}, QVariant::fromValue(int(order)));
    connect(m_sort, &QComboBox::activated, this,
            [this](int index) { m_viewModel.setSortOrder(CloneSortOrder(m_sort->itemData(index).toInt())); });
    headerRow->addWidget(m_sort);
    m_stopAll = new TintedGlassButton({}, VantoGlassTokens::danger());
    m_stopAll->setObjectName(u"stopAllButton"_s);
    connect(m_stopAll, &QAbstractButton::clicked, this, [this] { m_viewModel.stopAllRunningClones(); });
    headerRow->addWidget(m_stopAll);
    m_refresh = new VantoGlassButtonStyle({});
    m_refresh->setObjectName(u"refreshButton"_s);
    StudioWidgets::setSymbolTitle(m_refresh, u"arrow.clockwise"_s, {});
    connect(m_refresh, &QAbstractButton::clicked, this, [this] {
        m_viewModel.refreshRuntimeStatuses();
        // At once, before the sizes come back (a measure may end before the call returns).
        m_viewModel.showToast(vantoText(u"Refreshed live status & profile sizes"_s, u"Canlı durum ve profil boyutları yenilendi"_s,
                                        m_viewModel.language()),
                              false);
        m_viewModel.refreshProfileSizes();
    });
    headerRow->addWidget(m_refresh);
    m_rows->addWidget(header);

    // The overview strip's ground: surface1 at 75 % with a subtle border.
    m_strip = new VantoGlassSurface(10, withOpacity(VantoGlassTokens::surface1(), 0.75), VantoGlassTokens::borderSubtle());
    m_strip->setObjectName(u"liveOverviewStrip"_s);
    QBoxLayout *strip = StudioWidgets::row(m_strip, 10, {12, 8, 12, 8});
    m_runningValue = metricChip(strip, u"running"_s, u"bolt.circle.fill"_s, VantoGlassTokens::textMuted(), &m_runningIcon);
    m_memoryValue = metricChip(strip, u"memory"_s, u"memorychip"_s, StudioWidgets::accent(), nullptr);
    m_diskValue = metricChip(strip, u"disk"_s, u"internaldrive"_s, VantoGlassTokens::accentCyan(), nullptr);
    strip->addStretch(1);
    strip->addSpacing(4);
    m_cleanCaches = new VantoGlassButtonStyle({});
    m_cleanCaches->setObjectName(u"cleanCachesButton"_s);
    m_cleanCaches->setFont(vantoSystemFont(11, QFont::Medium));
    connect(m_cleanCaches, &QAbstractButton::clicked, this, [this] { m_viewModel.cleanAllCaches(); });
    strip->addWidget(m_cleanCaches);
    m_rows->addWidget(m_strip);
    m_list = new VantoLazyCardList(*m_scroll, m_rows->spacing(),
                                   [this](qsizetype row) -> QWidget * {
        return new CloneRowCard(m_viewModel, m_viewModel.clones().at(m_shown.at(row)));
    });
    m_list->setCardReuse([this](QWidget *card, qsizetype row) {
        static_cast<CloneRowCard *>(card)->showRecord(m_viewModel.clones().at(m_shown.at(row)));
    }, spareCards);
    m_list->setObjectName(u"cloneRows"_s);
    m_rows->addWidget(m_list);
    m_rows->addStretch(1);
    m_scroll->setWidget(content);
    // The list lies on the window's ground (the scroll area would fill it).
    content->setAutoFillBackground(false);
    // A row more or less changes the column's height, below the view: without this, each
    // such change would repaint every card in view.
    content->setAttribute(Qt::WA_StaticContents);
    m_list->setAttribute(Qt::WA_StaticContents);
    m_pages->addWidget(m_scroll);

    connect(&m_viewModel, &CloneStudioViewModel::clonesChanged, this, [this] { showClones(ListChange::records); });
    // Hidden behind the rows, the empty state still speaks the language.
    connect(&m_viewModel, &CloneStudioViewModel::languageChanged, m_empty, &EmptyClonesState::refresh);
    for (auto signal : {&CloneStudioViewModel::runtimeStatusesChanged, &CloneStudioViewModel::storageBreakdownsChanged,
                        &CloneStudioViewModel::languageChanged})
        connect(&m_viewModel, signal, this, [this] { showClones(ListChange::facts); });
    // Neither the rows nor the header depend on these: only what the cards show.
    connect(&m_viewModel, &CloneStudioViewModel::selectedCloneIDChanged, this, [this] {
        for (QWidget *card : m_list->cards())
            static_cast<CloneRowCard *>(card)->refreshSelection();
    });
    for (auto signal : {&CloneStudioViewModel::dockPinnedCloneIDsChanged, &CloneStudioViewModel::dockUnavailableReasonChanged})
        connect(&m_viewModel, signal, this, &CloneListPane::refreshCards);
    for (auto signal : {&CloneStudioViewModel::selectedSectionChanged, &CloneStudioViewModel::searchQueryChanged,
                        &CloneStudioViewModel::sortOrderChanged})
        connect(&m_viewModel, signal, this, [this] { showClones(ListChange::view); });
    connect(&m_viewModel, &CloneStudioViewModel::wentIdle, this, [this] { CloneRowCard::letGoOfPicturesNotShown(m_list->cards()); });
    m_scroll->viewport()->installEventFilter(this);
    takeIDs();
    showClones(ListChange::view);
}

QString CloneListPane::sectionHeaderTitle(CloneSidebarSection section, qsizetype count, VantoLanguage language)
{
    const QString tail = QString::number(count) + u')';
    switch (section) {
    case CloneSidebarSection::allClones: return vantoText(u"All Cloned Instances ("_s + tail, u"Tüm Klonlanmış Uygulamalar ("_s + tail, language);
    case CloneSidebarSection::appClones:
        return vantoText(u"Native & Desktop App Clones ("_s + tail, u"Masaüstü Uygulama Klonları ("_s + tail, language);
    case CloneSidebarSection::webApps: return vantoText(u"Isolated Web Apps ("_s + tail, u"İzole Web Uygulamaları ("_s + tail, language);
    case CloneSidebarSection::runningNow: return vantoText(u"Running Instances ("_s + tail, u"Şu An Çalışanlar ("_s + tail, language);
    case CloneSidebarSection::groups:
    case CloneSidebarSection::installedApps: return {};
    }
    return {};
}

bool CloneListPane::eventFilter(QObject *watched, QEvent *event)
{
    // The order held while the pointer was over the rows applies once it leaves them. Cards
    // hidden by a refresh send a Leave of their own: that refresh already shows the list.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Leave && !m_showing)
        showClones(ListChange::pointerLeft);
    return QWidget::eventFilter(watched, event);
}

// `rows` (positions in the model's list, whose ids are `ids`) in the order of the clones
// `shown` when both hold the same clones; as they are otherwise.
static QList<qsizetype> inShownOrder(const QList<QUuid> &ids, const QList<qsizetype> &rows, const QList<QUuid> &shown)
{
    if (rows.size() != shown.size())
        return rows;
    // Most changes keep the order, or most of it: only the clones after the first one out of
    // place are looked up by their id.
    qsizetype same = 0;
    while (same < rows.size() && ids.at(rows.at(same)) == shown.at(same))
        ++same;
    if (same == rows.size())
        return rows;
    QHash<QUuid, qsizetype> rowByID;
    rowByID.reserve(rows.size() - same);
    for (qsizetype row = same; row < rows.size(); ++row)
        rowByID.insert(ids.at(rows.at(row)), rows.at(row));
    QList<qsizetype> ordered = rows.first(same);
    ordered.reserve(shown.size());
    for (qsizetype row = same; row < shown.size(); ++row) {
        const auto found = rowByID.constFind(shown.at(row));
        if (found == rowByID.constEnd())
            return rows;
        ordered.append(*found);
    }
    return ordered;
}

bool CloneListPane::takeIDs()
{
    const QList<CloneInstance> &clones = m_viewModel.clones();
    // In the list's own order: the records are read one after another, not as the rows jump.
    bool same = clones.size() == m_ids.size();
    for (qsizetype i = 0; same && i < clones.size(); ++i)
        same = clones.at(i).id == m_ids.at(i);
    if (same)
        return false;
    m_ids.resize(clones.size());
    for (qsizetype i = 0; i < clones.size(); ++i)
        m_ids[i] = clones.at(i).id;
    return true;
}

// The rows are positions in the model's list, not copies of its records; the cards made so
// far follow their records in place, and the list's keys change only with the clones shown
// or their order. While the records stay as they were, the same positions are the same rows.
void CloneListPane::showClones(ListChange change)
{
    const QScopedValueRollback showing(m_showing, true);
    const bool recordsChanged = change == ListChange::records;
    const bool holdOrderUnderPointer = recordsChanged || change == ListChange::facts;
    const bool idsChanged = recordsChanged && takeIDs();
    const QList<CloneInstance> &clones = m_viewModel.clones();
    const QList<qsizetype> &filtered = m_viewModel.filteredPositions();
    // An order held under the pointer stays as it is while nothing it was made of changed.
    const bool held = holdOrderUnderPointer && m_scroll->viewport()->underMouse();
    QList<qsizetype> shown;
    if (held && !idsChanged && filtered == m_filtered)
        shown = m_shown;
    else
        shown = held ? inShownOrder(m_ids, filtered, m_shownIDs) : filtered;
    m_filtered = filtered;
    const bool rowsChanged = idsChanged || shown != m_shown;
    m_shown = std::move(shown);
    // Hidden behind the rows, the empty state is filled in only when it is about to show.
    if (m_shown.isEmpty())
        m_empty->refresh();
    m_pages->setCurrentWidget(m_shown.isEmpty() ? static_cast<QWidget *>(m_empty) : m_scroll);
    refreshHeader(m_shown.size());
    if (rowsChanged) {
        QList<QUuid> ids;
        ids.reserve(m_shown.size());
        for (const qsizetype i : std::as_const(m_shown))
            ids.append(m_ids.at(i));
        if (ids != m_shownIDs) {
            m_shownIDs = std::move(ids);
            // A leave of the pointer may come while a card's handler runs (it opened a dialog).
            m_list->setKeys(m_shownIDs, change == ListChange::view ? VantoLazyCardList::Handover::atOnce
                                                                    : VantoLazyCardList::Handover::nextTurn);
        }
    }
    // A change of records leaves what is known of each clone as it was: only cards whose record
    // changed are filled in again.
    for (const auto &[row, widget] : m_list->madeCards()) {
        auto *card = static_cast<CloneRowCard *>(widget);
        if (recordsChanged)
            card->setClone(clones.at(m_shown.at(row)));
        else
            card->showRecord(clones.at(m_shown.at(row)));
    }
    m_list->fillVisible();
}

void CloneListPane::refreshCards()
{
    for (QWidget *card : m_list->cards())
        static_cast<CloneRowCard *>(card)->refresh();
}

void CloneListPane::refreshHeader(qsizetype count)
{
    const VantoLanguage language = m_viewModel.language();
    const auto text = [language](const QString &en, const QString &tr) { return vantoText(en, tr, language); };
    const int running = m_viewModel.runningCount();
    m_title->setText(sectionHeaderTitle(m_viewModel.selectedSection(), count, language));
    // Entries set again only for another language: each new text makes the menu measure every
    // entry again, which took more than the rest of a change of the list.
    if (m_sortLanguage != language) {
        m_sortLanguage = language;
        for (int index = 0; index < m_sort->count(); ++index)
            m_sort->setItemText(index, title(CloneSortOrder(m_sort->itemData(index).toInt()), language));
    }
    // At least 148 wide, and as wide as its longest entry in this language.
    m_sort->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_sort->setMinimumWidth(qMax(sortMenuWidth, m_sort->sizeHint().width()));
    m_sort->setCurrentIndex(m_sort->findData(int(m_viewModel.sortOrder())));
    m_stopAll->setVisible(running >= 2);
    const QString runningTail = QString::number(running) + u')';
    StudioWidgets::setSymbolTitle(m_stopAll, u"stop.circle.fill"_s, text(u"Stop All ("_s + runningTail, u"Tümünü Durdur ("_s + runningTail));
    m_refresh->setToolTip(text(u"Refresh live status, RAM & disk sizes"_s, u"Canlı durum, RAM ve disk boyutlarını yenile"_s));

    // The strip counts the kind the section shows.
    const CloneStudioViewModel::StripFigures figures = m_viewModel.stripFigures();
    m_strip->setVisible(!m_viewModel.clones().isEmpty());
    m_runningIcon->setColor(figures.running >= 1 ? VantoGlassTokens::success() : VantoGlassTokens::textMuted());
    m_strip->findChild<QLabel *>(u"runningLabel"_s)->setText(text(u"Running"_s, u"Çalışan"_s));
    m_runningValue->setText(QString::number(figures.running) + u'/' + QString::number(figures.total));
    m_strip->findChild<QLabel *>(u"memoryLabel"_s)->setText(u"RAM"_s);
    // Nothing runs: the statuses may still hold figures of clones that stopped.
    m_memoryValue->setText(figures.running == 0
                               ? u"0 MB"_s
                               : StudioText::memorySize(figures.memoryBytes, m_viewModel.language()));
    m_strip->findChild<QLabel *>(u"diskLabel"_s)->setText(text(u"Disk"_s, u"Disk"_s));
    m_diskValue->setText(StudioText::fileSize(figures.storageBytes, m_viewModel.language()));
    StudioWidgets::setSymbolTitle(m_cleanCaches, u"sparkles"_s, text(u"Clean Caches"_s, u"Önbellek Temizle"_s));
    m_cleanCaches->setToolTip(text(u"Safely clear browser/Electron caches across all clones without logging out"_s,
                                   u"Oturumları kapatmadan tüm klonlardaki geçici önbellekleri güvenle temizle"_s));
}
