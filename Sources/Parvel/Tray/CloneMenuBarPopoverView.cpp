/*
 * Fills the small menu bar popover from which clones and workspace groups are launched and
 * stopped. Changes to clones, states, groups and language are gathered until the next turn of the
 * event loop and end either in rebuild(), which makes the whole content again, or in refresh(),
 * which updates the widgets that stand. m_rows tells the two bodies apart: it points at the lazy
 * list while clones are listed and is null in the empty state. Rows are made on demand by
 * makeCloneRow() and then kept current through their show().
 */
#include "Parvel/Tray/CloneMenuBarPopoverView.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/StudioText.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "ParvelCore/Model/IsolationStrategy.h"
#include "VantoKit/Chrome/VantoAppKitLauncher.h"
#include "VantoKit/Chrome/VantoBrandMark.h"
#include "VantoKit/Chrome/VantoDot.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGroundBackground.h"
#include "VantoKit/Chrome/VantoLazyCardList.h"
#include "VantoKit/Chrome/VantoPrimaryButtonStyle.h"
#include "VantoKit/Chrome/VantoRoundedImage.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/Foundation/Localization/VantoPlatformTerms.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Localization/VantoLanguageEnvironment.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Text/VantoActionText.h"
#include "VantoKit/FoundationUI/Text/VantoCapsuleTag.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A row's ground: a rounded rectangle in one fill, optionally outlined.
class RowPanel : public QWidget {
public:
    RowPanel(const QColor &fill, qreal radius, bool outlined) : m_fill(fill), m_radius(radius), m_outlined(outlined) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(m_outlined ? QPen(VantoGlassTokens::borderSubtle(), 1) : QPen(Qt::NoPen));
        painter.setBrush(m_fill);
        // A pen of width 1 is centred on its path, so half a pixel is taken off each side: a panel
        // 100 wide is outlined from 0.5 to 99.5, and the line is not cut off at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    QColor m_fill;
    qreal m_radius;
    bool m_outlined;
};

// The button comes back without a parent; the layout it is added to gives it one. The icon is
// sized like 12-pixel text, whatever the symbol.
QToolButton *symbolButton(const QString &objectName, const QString &symbol, const QColor &color, const QString &help)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(VantoSymbolImage::icon(symbol, color));
    const int side = VantoSymbolImage::sizeFor(vantoSystemFont(12));
    button->setIconSize({side, side});
    button->setToolTip(help);
    // HexArgb keeps the colour's alpha in the style sheet, which the shorter hex form would drop.
    button->setStyleSheet(u"QToolButton { border: 1px solid rgba(255,255,255,36); border-radius: 6px;"
                          " background: rgba(255,255,255,26); padding: 2px 6px; color: %1; }"_s.arg(color.name(QColor::HexArgb)));
    return button;
}

// One clone's row, filled in again in place when its record or its state changes: made again,
// every row in view would be, and the list would go back to its top.
class PopoverCloneRow : public RowPanel {
public:
    using Action = std::function<void(const CloneInstance &clone, bool launch)>;

    // Lays out only the parts that each row has. The hotkey chip and the buttons depend on the
    // clone, so show() adds them, and a row that has not been shown yet has neither.
    PopoverCloneRow(CloneStudioViewModel &viewModel, Action action)
        : RowPanel(VantoGlassTokens::surface1(), 10, true)
        , m_viewModel(viewModel)
        , m_action(std::move(action))
    {
        setObjectName(u"cloneRow"_s);
        m_line = StudioWidgets::row(this, 10, {10, 7, 10, 7});
        // The clone's preview in a rounded square of radius 6.
        m_preview = new VantoRoundedImageView(QSize(28, 28), 6, QImage(), Qt::IgnoreAspectRatio, VantoGlassTokens::surface2());
        m_preview->setObjectName(u"clonePreview"_s);
        m_line->addWidget(m_preview);
        QVBoxLayout *texts = StudioWidgets::column(nullptr, 2);
        m_first = StudioWidgets::row(nullptr, 5);
        m_name = new VantoElidedLabel;
        m_name->setObjectName(u"cloneName"_s);
        m_name->setFont(vantoSystemFont(12.5, QFont::DemiBold));
        StudioWidgets::setTextColor(m_name, VantoGlassTokens::textPrimary());
        // The name takes the spare width, so a hotkey chip added later sits at the right end of
        // the line and a long name gives way to it.
        m_first->addWidget(m_name, 1);
        texts->addLayout(m_first);
        QHBoxLayout *second = StudioWidgets::row(nullptr, 5);
        m_dot = new VantoDot(6, VantoGlassTokens::textMuted());
        second->addWidget(m_dot);
        m_state = StudioWidgets::label(u"cloneState"_s, vantoSystemFont(10.5), VantoGlassTokens::textSecondary());
        second->addWidget(m_state, 1);
        texts->addLayout(second);
        m_line->addLayout(texts, 1);
    }

    const CloneInstance &clone() const { return m_clone; }

    // Brings the row up to date with a record and its current runtime status. It can be called any
    // number of times on the same row, also with a different clone when the list has shifted;
    // parts that have not changed are left alone.
    void show(const CloneInstance &clone)
    {
        const CloneRuntimeStatus status = m_viewModel.runtimeStatus(clone.id);
        const VantoLanguage language = m_viewModel.language();
        const auto text = [language](const QString &en, const QString &tr) { return vantoText(en, tr, language); };
        // Preview, name and hotkey are set again only when the record differs. The status is
        // looked up separately by clone ID, so the dot and the state line below are set on every
        // call.
        if (!m_filled || !(clone == m_clone)) {
            m_preview->setImage(m_viewModel.previewIcon(clone));
            m_name->setText(clone.name);
            showHotkey(clone);
        }
        m_clone = clone;
        m_filled = true;
        m_dot->setColor(status.isRunning ? VantoGlassTokens::success() : VantoGlassTokens::textMuted());
        const QString running = text(u"Running"_s, u"Çalışıyor"_s);
        // A running clone with no memory figure yet (0 bytes) shows just the running word. The
        // text below is chosen in this order: running with memory, running, web engine, isolation
        // badge.
        const bool withMemory = status.isRunning && status.memoryBytes > 0;
        m_state->setFont(withMemory ? vantoMonospaced(vantoSystemFont(10.5)) : vantoSystemFont(10.5));
        StudioWidgets::setTextColor(m_state, withMemory ? VantoGlassTokens::success() : VantoGlassTokens::textSecondary());
        // A web app is shown by its engine, like its card; its strategy says nothing to a user.
        m_state->setText(withMemory          ? running + u" · "_s + StudioText::memorySize(status.memoryBytes, language)
                         : status.isRunning   ? running
                         : clone.kind == CloneKind::webApp ? VantoPlatformTerms::webEngine(language)
                                                          : shortBadge(clone.strategy, language));
        // Buttons are made on the first call and when the clone starts or stops. A mere change in
        // memory use leaves them in place, so a refresh does not take a button away from under the
        // pointer. Their tooltips keep the language they were made in; a language change makes new
        // rows through rebuild().
        if (m_running != status.isRunning || !m_launch)
            showButtons(status.isRunning, text);
    }

    // A preview that arrives late does not change the record, so show() would skip the image; this
    // sets it regardless.
    void showPreview() { m_preview->setImage(m_viewModel.previewIcon(m_clone)); }

private:
    // Keeps the chip in step with the record: removed when there is no hotkey, given a new label
    // when it already exists, made and added to the name line otherwise.
    void showHotkey(const CloneInstance &clone)
    {
        if (!clone.globalHotkey) {
            // Deleting the chip also takes it out of the layout, and the exchange leaves the
            // member null so that a later hotkey makes a new one.
            delete std::exchange(m_hotkey, nullptr);
            return;
        }
        if (m_hotkey) {
            m_hotkey->setText(clone.globalHotkey->displayLabel);
            return;
        }
        m_hotkey = new VantoCapsuleTag(clone.globalHotkey->displayLabel, VantoGlassTokens::accentViolet(), VantoCapsuleTag::keys);
        m_hotkey->setObjectName(u"hotkeyChip"_s);
        m_first->addWidget(m_hotkey);
    }

    // A template because the caller's text function is a lambda, whose type has no name.
    template <typename Text>
    void showButtons(bool running, const Text &text)
    {
        m_running = running;
        // Deleted at once, not later: this runs on a refresh started by the timer, or on a new row
        // that has no buttons yet, and so not from the click of a button it deletes. Both pointers
        // are null afterwards, which keeps m_stop null for a clone that is not running.
        delete std::exchange(m_launch, nullptr);
        delete std::exchange(m_stop, nullptr);
        // Launching a clone that runs brings its windows to the front.
        m_launch = running ? symbolButton(u"focusButton"_s, u"macwindow.on.rectangle"_s, VantoGlassTokens::textPrimary(),
                                          text(u"Focus windows"_s, u"Pencereyi öne getir"_s))
                           : symbolButton(u"playButton"_s, u"play.fill"_s, VantoGlassTokens::success(),
                                          text(u"Launch clone"_s, u"Klonu başlat"_s));
        // Reads m_clone when clicked, so the button acts on the record last shown, even if that
        // was updated after the button was made.
        connect(m_launch, &QToolButton::clicked, this, [this] { m_action(m_clone, true); });
        m_line->addWidget(m_launch);
        if (running) {
            m_stop = symbolButton(u"stopButton"_s, u"stop.fill"_s, VantoGlassTokens::danger(),
                                  text(u"Stop clone"_s, u"Klonu durdur"_s));
            connect(m_stop, &QToolButton::clicked, this, [this] { m_action(m_clone, false); });
            m_line->addWidget(m_stop);
        }
    }

    // Held by reference, so the view model has to outlive the row.
    CloneStudioViewModel &m_viewModel;
    const Action m_action;
    CloneInstance m_clone;
    // False until the first show(), so the first record is drawn even if it equals the
    // default-made m_clone.
    bool m_filled = false;
    // The state the present buttons were made for; it means nothing while m_launch is null.
    bool m_running = false;
    QHBoxLayout *m_line;
    QHBoxLayout *m_first;
    VantoRoundedImageView *m_preview;
    VantoElidedLabel *m_name;
    // Null while the clone has no hotkey.
    VantoCapsuleTag *m_hotkey = nullptr;
    VantoDot *m_dot;
    QLabel *m_state;
    QToolButton *m_launch = nullptr;
    // Null unless the clone shown is running.
    QToolButton *m_stop = nullptr;
};

} // namespace

// Both callbacks are called without a check, so neither may be empty: an empty std::function
// throws when called. The view model is kept by reference and has to outlive the popover.
CloneMenuBarPopoverView::CloneMenuBarPopoverView(CloneStudioViewModel &viewModel, std::function<void()> onOpenStudio,
                                                 std::function<void()> onClosePopover, VantoProductPalette palette,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_onOpenStudio(std::move(onOpenStudio))
    , m_onClosePopover(std::move(onClosePopover))
{
    setObjectName(u"cloneMenuBarPopoverView"_s);
    setFixedSize(340, 420);
    // The ground and the content share one grid cell. A child added later lies above its siblings,
    // so the ground goes in first and each content that rebuild() makes covers it.
    auto *stack = new QGridLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(new VantoGroundBackground(palette), 0, 0);
    rebuild();

    // Bursts of changes give one refresh, on the next turn of the event loop, so no control
    // goes away under its own click. The clones and their states are shown again in place,
    // where the list stands; the groups and the language make the popover again.
    const auto later = [this](bool whole) {
        // Once a whole rebuild has been asked for, later small changes do not cancel it. Clones
        // changed, then groups, then statuses within one turn: the flag goes false, true, true,
        // and a single rebuild() follows with no refresh().
        m_rebuildWhole = m_rebuildWhole || whole;
        if (m_refreshPending)
            return;
        m_refreshPending = true;
        // With this as the context object, the call is dropped if the popover is destroyed before
        // the timer fires.
        QTimer::singleShot(0, this, [this] {
            // Cleared before the work starts, so a change signalled during the rebuild or refresh
            // books another turn and is not swallowed.
            m_refreshPending = false;
            if (std::exchange(m_rebuildWhole, false))
                rebuild();
            else
                refresh();
        });
    };
    for (auto signal : {&CloneStudioViewModel::clonesChanged, &CloneStudioViewModel::runtimeStatusesChanged})
        connect(&m_viewModel, signal, this, [later] { later(false); });
    for (auto signal : {&CloneStudioViewModel::groupsChanged, &CloneStudioViewModel::languageChanged})
        connect(&m_viewModel, signal, this, [later] { later(true); });
    // Previews skip the gathering above: they touch one image in a row that already stands and
    // remove no widget.
    connect(&m_viewModel, &CloneStudioViewModel::previewIconReady, this, &CloneMenuBarPopoverView::showPreview);
}

// Picks the language at the time of the call. Texts already set do not follow a later change,
// which is why that leads to a rebuild().
QString CloneMenuBarPopoverView::text(const QString &en, const QString &tr) const
{
    return vantoText(en, tr, m_viewModel.language());
}

// The number of clones alone decides between singular and plural: 0 running of 1 gives "0 running
// · 1 clone", and 2 of 5 gives "2 running · 5 clones". In Turkish the noun stays the same after a
// number.
QString CloneMenuBarPopoverView::countsLine(int running, qsizetype clones, VantoLanguage language)
{
    const QString r = QString::number(running);
    const QString n = QString::number(clones);
    return clones == 1 ? vantoText(r + u" running · 1 clone"_s, r + u" çalışıyor · 1 klon"_s, language)
                       : vantoText(r + u" running · "_s + n + u" clones"_s, r + u" çalışıyor · "_s + n + u" klon"_s, language);
}

// Throws away the content and makes it again from the view model's present state, which also sends
// the list back to its top. The ground and the popover itself stay.
void CloneMenuBarPopoverView::rebuild()
{
    // A popup window of its own: it takes the language's direction itself.
    vantoContentLayoutDirection(this, m_viewModel.language());
    delete m_content;
    // The list went with the old content. makeEmptyState() does not touch this pointer, so without
    // the reset it would dangle and refresh() would take the empty state for a list. The header
    // and footer pointers are set again as those parts are made.
    m_rows = nullptr;
    m_content = new QWidget;
    m_content->setObjectName(u"popoverContent"_s);
    QVBoxLayout *column = StudioWidgets::column(m_content, 0);
    column->addWidget(makeHeader());
    column->addWidget(StudioWidgets::divider(Qt::Horizontal));
    column->addWidget(m_viewModel.clones().isEmpty() ? makeEmptyState() : makeBody(), 1);
    column->addWidget(StudioWidgets::divider(Qt::Horizontal));
    column->addWidget(makeFooter());
    // The plain QLayout has no way to name a cell; the cast holds because the constructor
    // installed a QGridLayout.
    static_cast<QGridLayout *>(layout())->addWidget(m_content, 0, 0);
}

// Updates the counts, the stop-all button and the rows without making the popover again, so the
// scroll position is kept. It falls back to rebuild() when the body no longer fits: clones exist
// but m_rows is null, or none exist and m_rows is set.
void CloneMenuBarPopoverView::refresh()
{
    const QList<CloneInstance> &clones = m_viewModel.clones();
    // The list's first clone or its last gone: the body changes between the list and the empty state.
    if (clones.isEmpty() != !m_rows) {
        rebuild();
        return;
    }
    m_counts->setText(countsLine(m_viewModel.runningCount(), clones.size(), m_viewModel.language()));
    showStopAll();
    // Past the check above, a null list means there are no clones and the empty state is already
    // in place.
    if (!m_rows)
        return;
    QList<QUuid> ids;
    ids.reserve(clones.size());
    for (const CloneInstance &clone : clones)
        ids.append(clone.id);
    // The keys go in before the cards are walked, because the row numbers of the cards are used as
    // indexes into the new list of clones.
    m_rows->setKeys(ids);
    // The list gets its cards from makeCloneRow() alone, so the cast to PopoverCloneRow holds.
    for (const auto &[row, card] : m_rows->madeCards())
        static_cast<PopoverCloneRow *>(card)->show(clones.at(row));
    m_rows->fillVisible();
}

// Makes the button exist exactly while at least one clone runs. Going from one running clone to
// three changes nothing and returns early; going back to none deletes it.
void CloneMenuBarPopoverView::showStopAll()
{
    const bool shown = m_viewModel.runningCount() >= 1;
    if (shown == bool(m_stopAll))
        return;
    if (!shown) {
        delete std::exchange(m_stopAll, nullptr);
        return;
    }
    m_stopAll = symbolButton(u"stopAllButton"_s, u"stop.circle.fill"_s, VantoGlassTokens::danger(),
                             text(u"Stop all running clones"_s, u"Tüm çalışan klonları durdur"_s));
    connect(m_stopAll, &QToolButton::clicked, this, [this] { m_viewModel.stopAllRunningClones(); });
    // Index 1 is the place right after New Clone. The stretch and Quit follow it, whether they are
    // already there or are added afterwards by makeFooter().
    m_footer->insertWidget(1, m_stopAll);
}

// Leaves the counts label in m_counts, so that refresh() can change its text without a new header.
QWidget *CloneMenuBarPopoverView::makeHeader()
{
    auto *header = new QWidget;
    QHBoxLayout *line = StudioWidgets::row(header, 8, {14, 10, 14, 10});
    line->addWidget(new VantoBrandMark(20, VantoBrandMarkStyle::app(VantoAppIdentity::parvel)));
    QVBoxLayout *texts = StudioWidgets::column(nullptr, 1);
    QLabel *title = StudioWidgets::label(u"popoverTitle"_s, vantoSystemFont(13.5, QFont::Bold), VantoGlassTokens::textPrimary());
    title->setText(u"Parvel"_s);
    texts->addWidget(title);
    m_counts = StudioWidgets::label(u"countsLine"_s, vantoSystemFont(10.5), VantoGlassTokens::textSecondary());
    m_counts->setText(countsLine(m_viewModel.runningCount(), m_viewModel.clones().size(), m_viewModel.language()));
    texts->addWidget(m_counts);
    line->addLayout(texts);
    line->addStretch(1);
    QAbstractButton *open = new VantoGlassButtonStyle(text(u"Open Studio"_s, u"Stüdyoyu Aç"_s));
    open->setObjectName(u"openStudioButton"_s);
    open->setFont(vantoSystemFont(11, QFont::DemiBold));
    connect(open, &QAbstractButton::clicked, this, [this] { m_onOpenStudio(); });
    line->addWidget(open);
    return header;
}

// Builds the scrolling body: the workspace groups, if there are any, above the lazy list of
// clones. Group rows are all made here, while clone rows wait until they are needed.
QWidget *CloneMenuBarPopoverView::makeBody()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"popoverList"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list takes the width of the viewport. As there is no horizontal scroll bar, long names
    // have to be shortened by their labels.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    auto *list = new QWidget;
    scroll->viewport()->setAutoFillBackground(false);
    QVBoxLayout *rows = StudioWidgets::column(list, 6, {10, 10, 10, 10});
    const QColor accent = VantoProductPalette(VantoProductPalette::deepCobalt).accentColor();

    if (!m_viewModel.groups().isEmpty()) {
        QVBoxLayout *groups = StudioWidgets::column(nullptr, 5, {0, 0, 0, 4});
        QLabel *caption = StudioWidgets::label(u"groupsCaption"_s, vantoSystemFont(9.5, QFont::Bold), VantoGlassTokens::textMuted());
        caption->setText(text(u"WORKSPACE GROUPS"_s, u"ÇALIŞMA GRUPLARI"_s));
        caption->setContentsMargins(4, 0, 4, 0);
        groups->addWidget(caption);
        for (const CloneWorkspaceGroup &group : m_viewModel.groups()) {
            auto *panel = new RowPanel(VantoGlassTokens::surface2(), 9, false);
            panel->setObjectName(u"groupRow"_s);
            QHBoxLayout *line = StudioWidgets::row(panel, 8, {10, 6, 10, 6});
            QWidget *icon = StudioWidgets::symbol(u"rectangle.stack.fill"_s, 11.5, accent);
            icon->setObjectName(u"groupIcon"_s);
            line->addWidget(icon);
            auto *name = new VantoElidedLabel;
            name->setObjectName(u"groupName"_s);
            name->setFont(vantoSystemFont(12, QFont::DemiBold));
            StudioWidgets::setTextColor(name, VantoGlassTokens::textPrimary());
            name->setText(group.name);
            line->addWidget(name, 1);
            QToolButton *play = symbolButton(u"groupPlayButton"_s, u"play.fill"_s, VantoGlassTokens::success(),
                                             text(u"Launch all in group"_s, u"Gruptaki tümünü başlat"_s));
            // The group is captured by value, since the loop's reference is gone by the time of a
            // click. The copy does not go stale for long: a change to the groups makes the whole
            // body again. Launching closes the popover, stopping leaves it open.
            connect(play, &QToolButton::clicked, this, [this, group] {
                m_viewModel.launchGroup(group);
                m_onClosePopover();
            });
            QToolButton *stop = symbolButton(u"groupStopButton"_s, u"stop.fill"_s, VantoGlassTokens::danger(),
                                             text(u"Stop all in group"_s, u"Gruptaki tümünü durdur"_s));
            connect(stop, &QToolButton::clicked, this, [this, group] { m_viewModel.stopGroup(group); });
            line->addWidget(play);
            line->addWidget(stop);
            groups->addWidget(panel);
        }
        rows->addLayout(groups);
    }

    // Tens of thousands of clones: a row is made only when it comes into view.
    m_rows = new VantoLazyCardList(*scroll, rows->spacing(), [this](qsizetype row) { return makeCloneRow(row); });
    m_rows->setObjectName(u"popoverCloneRows"_s);
    // One key for each clone, in the order of the view model's list, so row 3 of the lazy list
    // stands for clones().at(3). refresh() and makeCloneRow() both rely on this.
    QList<QUuid> ids;
    ids.reserve(m_viewModel.clones().size());
    for (const CloneInstance &clone : m_viewModel.clones())
        ids.append(clone.id);
    m_rows->setKeys(ids);
    rows->addWidget(m_rows);
    rows->addStretch(1);
    // setWidget turns on the list's background fill, so the fill has to be switched off after this
    // call; done earlier it would have no effect.
    scroll->setWidget(list);
    // The list lies on the popover's ground.
    list->setAutoFillBackground(false);
    return scroll;
}

// Called by the lazy list for a row it needs. The row gets one callback for both its buttons, with
// launch telling them apart.
QWidget *CloneMenuBarPopoverView::makeCloneRow(qsizetype row)
{
    auto *made = new PopoverCloneRow(m_viewModel, [this](const CloneInstance &clone, bool launch) {
        // Stopping leaves the popover open, so the row can be seen to change; launching closes it.
        if (!launch) {
            m_viewModel.stopClone(clone, false);
            return;
        }
        m_viewModel.launchClone(clone);
        m_onClosePopover();
    });
    // The row of the list as it was when the keys were given; a change since then is shown on
    // the next turn, and the row stands empty until then.
    if (row < m_viewModel.clones().size())
        made->show(m_viewModel.clones().at(row));
    return made;
}

// Looks for the clone by its ID, because rows may have shifted since the preview was asked for. A
// clone without a row needs nothing here: its row fetches the icon when it is made and first
// shown.
void CloneMenuBarPopoverView::showPreview(const QUuid &cloneID)
{
    // In the row made for it, if any: a rebuild would make every row in view again and lose
    // the scroll, once for each preview that lands.
    if (!m_rows)
        return;
    for (const auto &[row, card] : m_rows->madeCards())
        if (auto *cloneRow = static_cast<PopoverCloneRow *>(card); cloneRow->clone().id == cloneID)
            cloneRow->showPreview();
}

// Stands in for the list while there are no clones. It leaves m_rows null, and refresh() takes
// that as the sign to change the body once the first clone appears.
QWidget *CloneMenuBarPopoverView::makeEmptyState()
{
    auto *empty = new QWidget;
    empty->setObjectName(u"emptyState"_s);
    QVBoxLayout *column = StudioWidgets::column(empty, 10, {16, 16, 16, 16});
    column->addStretch(1);
    QWidget *symbol = StudioWidgets::symbol(u"square.on.square.dashed"_s, 28, VantoGlassTokens::textMuted());
    symbol->setObjectName(u"emptySymbol"_s);
    QLabel *message = StudioWidgets::label(u"emptyText"_s, vantoSystemFont(12.5, QFont::DemiBold), VantoGlassTokens::textPrimary());
    message->setText(text(u"No clones created yet"_s, u"Henüz klon oluşturulmadı"_s));
    auto *create = new VantoPrimaryButtonStyle(QString());
    StudioWidgets::setSymbolTitle(create, u"plus"_s, text(u"Create First Clone"_s, u"İlk Klonu Oluştur"_s));
    create->setObjectName(u"createFirstCloneButton"_s);
    // The same two calls, in the same order, as New Clone in the footer; a change to one belongs
    // in both.
    connect(create, &QAbstractButton::clicked, this, [this] {
        m_onOpenStudio();
        m_viewModel.openCreateWizard(CloneKind::appInstance, std::nullopt);
    });
    // Added from top to bottom in this order; the equal stretches above and below keep the group
    // in the middle.
    for (QWidget *widget : std::initializer_list<QWidget *>{symbol, message, create})
        column->addWidget(widget, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return empty;
}

// Lays out New Clone on the left and Quit on the right, with the stop-all button coming and going
// between them.
QWidget *CloneMenuBarPopoverView::makeFooter()
{
    auto *footer = new QWidget;
    QHBoxLayout *line = StudioWidgets::row(footer, 6, {12, 8, 12, 8});
    auto *newClone = new VantoGlassButtonStyle(QString());
    StudioWidgets::setSymbolTitle(newClone, u"plus"_s, text(u"New Clone"_s, u"Yeni Klon"_s));
    newClone->setObjectName(u"newCloneButton"_s);
    newClone->setFont(vantoSystemFont(11.5, QFont::Medium));
    connect(newClone, &QAbstractButton::clicked, this, [this] {
        m_onOpenStudio();
        m_viewModel.openCreateWizard(CloneKind::appInstance, std::nullopt);
    });
    line->addWidget(newClone);
    // Has to be set, with New Clone already in the line, before showStopAll() inserts at index 1.
    m_footer = line;
    // After a rebuild this still points at the button deleted with the old footer. Left as it was,
    // showStopAll() would take that button for the present one and add none while clones run, or
    // delete it a second time when none do.
    m_stopAll = nullptr;
    showStopAll();
    line->addStretch(1);
    QAbstractButton *quit = new VantoGlassButtonStyle(text(u"Quit"_s, u"Çık"_s));
    quit->setObjectName(u"quitButton"_s);
    quit->setFont(vantoSystemFont(11.5));
    connect(quit, &QAbstractButton::clicked, this, [] { VantoAppKitLauncher::terminate(); });
    line->addWidget(quit);
    return footer;
}
