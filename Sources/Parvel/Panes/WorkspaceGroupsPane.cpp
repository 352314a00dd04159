/*
 * Shows workspace groups as cards to launch, stop or delete, below a form that makes a new one.
 * Clones and groups come from the view model, while the form's name, picks and open state live in
 * the UI state; handlers write there, and the change signals bring refresh() or refreshForm().
 * refresh() does not build the cards: it lays out empty slots of an estimated height, and
 * scheduleFill() queues fillVisibleSlots(), which makes cards for the slots in or near view.
 * Moving, resizing or showing the pane queues another fill.
 */
#include "Parvel/Panes/WorkspaceGroupsPane.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/MainCloneUIState.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "VantoKit/Chrome/VantoFlowLayout.h"
#include "VantoKit/Chrome/VantoGlassCard.h"
#include "VantoKit/Chrome/VantoGlassInputField.h"
#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Chrome/VantoPrimaryButtonStyle.h"
#include "VantoKit/Chrome/VantoRoundedImage.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Text/VantoCapsuleTag.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

// A member of a group: its icon and name on a capsule.
class MemberChip : public QWidget {
public:
    MemberChip(CloneStudioViewModel &viewModel, const CloneInstance &clone) : m_viewModel(viewModel), m_clone(clone)
    {
        setObjectName(u"memberChip"_s);
        setProperty("cloneID", clone.id);
        // The left margin of 8, the icon's 18 and the gap of 6 put the name at 32 px. paintEvent()
        // draws the icon from the same 8 and 18, so these numbers have to change together.
        QBoxLayout *row = StudioWidgets::row(this, 6, {8, 4, 8, 4});
        // Room for the icon and its gap (a layout adds no spacing beside a spacer).
        row->addSpacing(18 + 6);
        // A long name is cut, never the chip wider than its card.
        auto *name = new VantoElidedLabel;
        name->setObjectName(u"memberName"_s);
        name->setFont(vantoSystemFont(11.5));
        StudioWidgets::setTextColor(name, VantoGlassTokens::textPrimary());
        name->setText(clone.name);
        row->addWidget(name);
        // Each chip hears about every clone's icon and repaints for its own. The image is fetched
        // again in paintEvent(), so a repaint is all that is needed.
        connect(&m_viewModel, &CloneStudioViewModel::previewIconReady, this, [this](const QUuid &id) {
            if (id == m_clone.id)
                update();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        VantoGlassShape::paint(painter, rect(), VantoGlassShape::capsule, VantoGlassTokens::surface2());
        // The icon stands where the row leaves room for it: on the right in right-to-left.
        const QRect icon = QStyle::visualRect(layoutDirection(), rect(), QRect(8, (height() - 18) / 2, 18, 18));
        vantoPaintRoundedImage(painter, icon, 4, m_viewModel.previewIcon(m_clone));
    }

private:
    CloneStudioViewModel &m_viewModel;
    CloneInstance m_clone;
};

// Puts the items in a new box that wraps them over several lines; adding them to the layout makes
// the box their parent. The box itself has no parent until the caller adds it somewhere.
QWidget *flowOf(qreal spacing, qreal lineSpacing, const QList<QWidget *> &items)
{
    auto *box = new QWidget;
    auto *flow = new VantoFlowLayout(spacing, lineSpacing, box);
    for (QWidget *item : items)
        flow->addWidget(item);
    return box;
}

} // namespace

WorkspaceGroupsPane::WorkspaceGroupsPane(CloneStudioViewModel &viewModel, MainCloneUIState &uiState, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_uiState(uiState)
{
    setObjectName(u"workspaceGroupsPane"_s);
    QBoxLayout *column = StudioWidgets::column(this, 14, {16, 16, 16, 16});

    auto *header = new QWidget;
    QBoxLayout *headerRow = StudioWidgets::row(header, 6);
    auto *texts = new QWidget;
    QBoxLayout *textColumn = StudioWidgets::column(texts, 2);
    m_title = StudioWidgets::label(u"groupsTitle"_s, vantoSystemFont(14.5, QFont::Bold), VantoGlassTokens::textPrimary());
    m_subtitle = StudioWidgets::label(u"groupsSubtitle"_s, vantoSystemFont(11.5), VantoGlassTokens::textSecondary());
    m_subtitle->setWordWrap(true);
    m_title->setWordWrap(true);
    textColumn->addWidget(m_title);
    textColumn->addWidget(m_subtitle);
    headerRow->addWidget(texts, 1);
    m_newGroup = new VantoPrimaryButtonStyle({});
    m_newGroup->setObjectName(u"newGroupButton"_s);
    // Works as a toggle: pressing it again closes the form, and the typed name and the picks stay
    // in the UI state.
    connect(m_newGroup, &QAbstractButton::clicked, this, [this] { m_uiState.setShowNewGroupForm(!m_uiState.showNewGroupForm()); });
    headerRow->addWidget(m_newGroup);
    column->addWidget(header);

    auto *formContent = new QWidget;
    QBoxLayout *form = StudioWidgets::column(formContent, 10);
    m_name = new QLineEdit;
    m_name->setObjectName(u"newGroupName"_s);
    vantoGlassInputField(m_name, 9, 10, 7);
    // textEdited comes from the user's typing and not from setText(), so refreshForm() can write
    // the name back into the field without setting off another round.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &name) { m_uiState.setNewGroupName(name); });
    form->addWidget(m_name);
    m_noClones = StudioWidgets::label(u"noClonesWarning"_s, vantoSystemFont(11.5), VantoGlassTokens::warning());
    m_noClones->setWordWrap(true);
    form->addWidget(m_noClones);
    m_pickCaption = StudioWidgets::label(u"pickCaption"_s, vantoSystemFont(11.5, QFont::DemiBold), VantoGlassTokens::textSecondary());
    form->addWidget(m_pickCaption);
    m_chips = new QWidget;
    // refreshForm() discards the chips but keeps this layout, and adds the new box of chips to it.
    StudioWidgets::column(m_chips, 0);
    form->addWidget(m_chips);
    auto *buttons = new QWidget;
    QBoxLayout *buttonRow = StudioWidgets::row(buttons, 6);
    buttonRow->addStretch(1);
    m_cancel = new VantoGlassButtonStyle({});
    m_cancel->setObjectName(u"cancelGroupButton"_s);
    // Cancelling keeps what was typed and picked for the next opening.
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_uiState.setShowNewGroupForm(false); });
    buttonRow->addWidget(m_cancel);
    m_create = new VantoPrimaryButtonStyle({});
    m_create->setObjectName(u"createGroupButton"_s);
    connect(m_create, &QAbstractButton::clicked, this, &WorkspaceGroupsPane::createGroup);
    buttonRow->addWidget(m_create);
    form->addWidget(buttons);
    m_form = new VantoGlassCard(14, 14, formContent);
    m_form->setObjectName(u"newGroupForm"_s);
    // Limited to the form and its children: Escape closes it while the focus is inside, and
    // elsewhere in the window the key keeps its other uses.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_form, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { m_uiState.setShowNewGroupForm(false); });
    column->addWidget(m_form);

    auto *groups = new QWidget;
    // Kept as the layout and not the widget, since refresh() empties and refills it directly.
    m_groups = StudioWidgets::column(groups, 14);
    column->addWidget(groups);
    column->addStretch(1);

    // Clone changes matter to both halves: the cards show their members, and the form offers the
    // clones to pick from.
    for (auto signal : {&CloneStudioViewModel::groupsChanged, &CloneStudioViewModel::clonesChanged, &CloneStudioViewModel::languageChanged})
        connect(&m_viewModel, signal, this, &WorkspaceGroupsPane::refresh);
    // Typing a letter or picking a clone leads to refreshForm() alone, so the group cards are not
    // rebuilt for it.
    for (auto signal : {&MainCloneUIState::showNewGroupFormChanged, &MainCloneUIState::newGroupNameChanged,
                        &MainCloneUIState::selectedGroupCloneIDsChanged})
        connect(&m_uiState, signal, this, &WorkspaceGroupsPane::refreshForm);
    // The texts and slots are made now. The fill queued with them does nothing if the pane is
    // still hidden by then, and the Show event queues another.
    refresh();
}

// Walks the clone list and not the group's ids, so the result has the list's order and an id
// without a clone drops out. Ids c, x, a with clones a, b, c give a, c.
QList<CloneInstance> WorkspaceGroupsPane::members(const CloneWorkspaceGroup &group, const QList<CloneInstance> &clones)
{
    QList<CloneInstance> found;
    for (const CloneInstance &clone : clones)
        if (group.cloneIDs.contains(clone.id))
            found.append(clone);
    return found;
}

void WorkspaceGroupsPane::refresh()
{
    const VantoLanguage language = m_viewModel.language();
    const auto text = [language](const QString &en, const QString &tr) { return vantoText(en, tr, language); };
    m_title->setText(text(u"Workspace Launch Groups"_s, u"Çalışma Alanı Başlatma Grupları"_s));
    m_subtitle->setText(text(u"Launch or stop multiple app/web clones together in 1 click (e.g., Work Stack, Client B)."_s,
                             u"Birden fazla uygulama/web klonunu tek tıkla birlikte başlatın veya durdurun (ör. İş Paketi, Müşteri B)."_s));
    StudioWidgets::setSymbolTitle(m_newGroup, u"plus"_s, text(u"New Group"_s, u"Yeni Grup"_s));
    m_name->setPlaceholderText(text(u"Group name (e.g. Work Accounts)"_s, u"Grup adı (ör. İş Hesapları)"_s));
    m_noClones->setText(text(u"Create at least one clone first to add it into a group."_s,
                             u"Gruba eklemek için önce en az bir klon oluşturun."_s));
    m_pickCaption->setText(text(u"Select clones to include:"_s, u"Dahil edilecek klonları seçin:"_s));
    m_cancel->setTitle(text(u"Cancel"_s, u"Vazgeç"_s));
    m_create->setTitle(text(u"Create Group"_s, u"Grubu Oluştur"_s));
    // The chips carry clone names and picks, so they have to be renewed whenever the clones
    // change.
    refreshForm();

    StudioWidgets::discard(m_groups);
    // The slots went with the layout's contents just above. A fill that is already queued would
    // follow dangling pointers if the list were not cleared in the same step.
    m_slots.clear();
    if (m_viewModel.groups().isEmpty())
        m_groups->addWidget(emptyCard());
    m_slots.reserve(m_viewModel.groups().size());
    // Slot number i stands for group number i; fillVisibleSlots() pairs them by index. With no
    // groups the loop does not run and the empty card stands alone.
    for (qsizetype index = 0; index < m_viewModel.groups().size(); ++index) {
        auto *slot = new QWidget;
        slot->setObjectName(u"groupSlot"_s);
        StudioWidgets::column(slot, 0);
        // An empty slot would have no height, and then every one would count as in view. The
        // estimate spreads them out and gives the pane roughly its final length.
        slot->setFixedHeight(m_estimatedCardHeight);
        m_groups->addWidget(slot);
        m_slots.append(slot);
    }
    // Queued and not called directly, as the new slots have not been given their places yet.
    scheduleFill();
}

void WorkspaceGroupsPane::scheduleFill()
{
    // exchange() sets the flag and returns its old value, so a burst of move events while
    // scrolling queues a single fill.
    if (std::exchange(m_fillScheduled, true))
        return;
    // With the pane as context, the queued call is dropped if the pane is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the fill, because new cards can resize the pane, and the event from
            // that must be able to queue the next fill.
            m_fillScheduled = false;
            fillVisibleSlots();
        },
        Qt::QueuedConnection);
}

void WorkspaceGroupsPane::fillVisibleSlots()
{
    // A hidden pane has no visible part to measure. Its slots wait for the Show event, which
    // schedules the fill again.
    if (m_slots.isEmpty() || !isVisible())
        return;
    const QList<CloneWorkspaceGroup> &groups = m_viewModel.groups();
    // Each card made moves the holders below it: their places are read again after each pass.
    for (bool made = true; made;) {
        made = false;
        // Applies pending layout changes now; otherwise the positions read below would be those
        // from before the last cards were added.
        layout()->activate();
        // The visible region leaves out what the surrounding scroll area clips, so this is the
        // part in view, in the pane's own coordinates.
        const QRect shown = visibleRegion().boundingRect();
        if (shown.isEmpty())
            return;
        // Looks one view height further down, so cards are ready before they scroll in. With 100
        // to 499 in view, slots starting at up to 499 + 400 = 899 are filled.
        const int bottom = shown.bottom() + shown.height();
        for (qsizetype index = 0; index < m_slots.size() && index < groups.size(); ++index) {
            QWidget *slot = m_slots.at(index);
            const int top = slot->mapTo(this, QPoint(0, 0)).y();
            // Slots run from top to bottom, so the first one below the limit ends the pass.
            if (top > bottom)
                break;
            // Passes over slots that already hold a card and those wholly above the view: with the
            // view starting at 100, a slot from 0 with height 80 ends before it and stays empty
            // until scrolled to.
            if (slot->layout()->count() > 0 || top + slot->height() < shown.top())
                continue;
            QWidget *card = groupCard(groups.at(index));
            // setFixedHeight() had set both the minimum and the maximum, so both are lifted to let
            // the card take its own height.
            slot->setMinimumHeight(0);
            slot->setMaximumHeight(QWIDGETSIZE_MAX);
            slot->layout()->addWidget(card);
            // The height of the newest card becomes the estimate for the slots of the next
            // refresh(); empty slots already laid out keep theirs.
            m_estimatedCardHeight = card->sizeHint().height();
            // Asks for another pass. The loop ends because a filled slot is skipped from then on,
            // so at the latest it stops when no empty slot is left.
            made = true;
        }
    }
}

bool WorkspaceGroupsPane::event(QEvent *event)
{
    // Scrolling moves the pane in its scroll area; a resize or a show changes what is in view.
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        scheduleFill();
        break;
    default:
        break;
    }
    // The event is only observed here; QWidget still has to handle it.
    return QWidget::event(event);
}

void WorkspaceGroupsPane::refreshForm()
{
    // Read before setVisible() changes it. The focus then moves to the name just when the form
    // opens, and not again at each keystroke or pick that leads here.
    const bool opening = m_uiState.showNewGroupForm() && m_form->isHidden();
    m_form->setVisible(m_uiState.showNewGroupForm());
    // Typing goes to the name at once.
    if (opening)
        m_name->setFocus(Qt::OtherFocusReason);
    // setText() moves the cursor to the end, so writing back the same text would throw it out of
    // the middle of a word while typing. The call remains for changes from elsewhere, such as the
    // clearing after a group is made.
    if (m_name->text() != m_uiState.newGroupName())
        m_name->setText(m_uiState.newGroupName());
    const QList<CloneInstance> &clones = m_viewModel.clones();
    m_noClones->setVisible(clones.isEmpty());
    m_pickCaption->setVisible(!clones.isEmpty());
    StudioWidgets::discardChildren(m_chips);
    if (clones.isEmpty())
        return;
    QList<QWidget *> chips;
    for (const CloneInstance &clone : clones) {
        const bool picked = m_uiState.selectedGroupCloneIDs().contains(clone.id);
        auto *chip = new VantoGlassButtonStyle({}, picked);
        chip->setObjectName(u"cloneChip"_s);
        chip->setProperty("cloneID", clone.id);
        StudioWidgets::setSymbolTitle(chip, picked ? u"checkmark.circle.fill"_s : u"circle"_s, clone.name);
        chip->setSymbolColor(picked ? VantoGlassTokens::success() : VantoGlassTokens::textMuted());
        // Works on a copy of the set: remove() returns false when the id was not in it, and then
        // it is inserted, so a press turns the pick on or off. Setting the whole set back lets the
        // UI state signal the change, and that redraws the chips.
        connect(chip, &QAbstractButton::clicked, this, [this, id = clone.id] {
            QSet<QUuid> ids = m_uiState.selectedGroupCloneIDs();
            if (!ids.remove(id))
                ids.insert(id);
            m_uiState.setSelectedGroupCloneIDs(ids);
        });
        chips.append(chip);
    }
    m_chips->layout()->addWidget(flowOf(8, 8, chips));
}

void WorkspaceGroupsPane::createGroup()
{
    // The picked clones in the clone list's order: a stable order for the new group.
    QList<QUuid> picked;
    for (const CloneInstance &clone : m_viewModel.clones())
        if (m_uiState.selectedGroupCloneIDs().contains(clone.id))
            picked.append(clone.id);
    // Called before the state is cleared, since the name, colour and picks all come from it. A
    // picked id whose clone is no longer in the list was left out by the loop above.
    m_viewModel.createGroup(m_uiState.newGroupName(), m_uiState.newGroupColorHex(), picked);
    // Whatever the model made of it, the form starts over.
    m_uiState.setNewGroupName({});
    // Cleared here because cancelling does not do it; otherwise the next opening would offer the
    // finished group's picks again.
    m_uiState.setSelectedGroupCloneIDs({});
    m_uiState.setShowNewGroupForm(false);
}

// Stands in for the cards while there are no groups. Its texts are set once, since refresh() makes
// a new card when the language changes.
QWidget *WorkspaceGroupsPane::emptyCard()
{
    const VantoLanguage language = m_viewModel.language();
    auto *content = new QWidget;
    QBoxLayout *row = StudioWidgets::row(content, 12);
    row->addWidget(StudioWidgets::symbol(u"rectangle.stack.badge.plus"_s, 26, StudioWidgets::accent()));
    auto *texts = new QWidget;
    QBoxLayout *column = StudioWidgets::column(texts, 3);
    QLabel *title = StudioWidgets::label(u"emptyGroupsTitle"_s, vantoSystemFont(13.5, QFont::DemiBold), VantoGlassTokens::textPrimary());
    title->setText(vantoText(u"No Workspace Groups Yet"_s, u"Henüz Çalışma Grubu Yok"_s, language));
    QLabel *message = StudioWidgets::label(u"emptyGroupsMessage"_s, vantoSystemFont(11.5), VantoGlassTokens::textSecondary());
    message->setWordWrap(true);
    message->setText(vantoText(
        u"Group your Work Chrome, Work Slack, and Work WhatsApp Web clones to launch your entire workspace in one click."_s,
        u"İş Chrome, İş Slack ve İş WhatsApp Web klonlarınızı tek grupta toplayıp tek tıkla başlatın."_s, language));
    column->addWidget(title);
    column->addWidget(message);
    row->addWidget(texts, 1);
    auto *card = new VantoGlassCard(22, 14, content);
    card->setObjectName(u"emptyGroupsCard"_s);
    return card;
}

// Makes the card for one group, without a parent, for fillVisibleSlots() to put in its slot. Name,
// members and language are those of this moment; a change to any of them reaches the screen
// through refresh(), which discards the card.
QWidget *WorkspaceGroupsPane::groupCard(const CloneWorkspaceGroup &group)
{
    const VantoLanguage language = m_viewModel.language();
    const QList<CloneInstance> found = members(group, m_viewModel.clones());
    auto *content = new QWidget;
    QBoxLayout *column = StudioWidgets::column(content, 10);
    auto *titleLine = new QWidget;
    QBoxLayout *titleRow = StudioWidgets::row(titleLine, 6);
    auto *name = new VantoElidedLabel;
    name->setObjectName(u"groupName"_s);
    name->setFont(vantoSystemFont(14, QFont::Bold));
    StudioWidgets::setTextColor(name, VantoGlassTokens::textPrimary());
    name->setText(group.name);
    titleRow->addWidget(name, 1);
    // Counts the clones that were found and not the ids stored in the group: 5 ids of which 2 have
    // no clone show as 3.
    auto *count = StudioWidgets::pillTag(QString::number(found.size()), StudioWidgets::accent());
    count->setObjectName(u"memberCount"_s);
    titleRow->addWidget(count);
    auto *launch = new VantoPrimaryButtonStyle({});
    launch->setObjectName(u"launchGroupButton"_s);
    StudioWidgets::setSymbolTitle(launch, u"play.fill"_s, vantoText(u"Launch All"_s, u"Tümünü Başlat"_s, language));
    // The group is captured by value, like in the handlers below, as the reference points into the
    // model's list, which can change while the card is still there.
    connect(launch, &QAbstractButton::clicked, this, [this, group] { m_viewModel.launchGroup(group); });
    auto *stop = new VantoGlassButtonStyle({});
    stop->setObjectName(u"stopGroupButton"_s);
    StudioWidgets::setSymbolTitle(stop, u"stop.fill"_s, vantoText(u"Stop All"_s, u"Tümünü Durdur"_s, language));
    connect(stop, &QAbstractButton::clicked, this, [this, group] { m_viewModel.stopGroup(group); });
    auto *remove = new TintedGlassButton({}, VantoGlassTokens::danger());
    remove->setObjectName(u"deleteGroupButton"_s);
    StudioWidgets::setSymbolTitle(remove, u"trash"_s, {});
    // At once, without a question.
    connect(remove, &QAbstractButton::clicked, this, [this, group] { m_viewModel.deleteGroup(group); });
    // The name gives way first: the buttons stay whole.
    for (QWidget *button : std::initializer_list<QWidget *>{launch, stop, remove}) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        titleRow->addWidget(button);
    }
    column->addWidget(titleLine);
    // A group without members gets no chip row, so the column leaves no gap under the title line.
    if (!found.isEmpty()) {
        QList<QWidget *> chips;
        for (const CloneInstance &clone : found)
            chips.append(new MemberChip(m_viewModel, clone));
        column->addWidget(flowOf(8, 6, chips));
    }
    auto *card = new VantoGlassCard(14, 14, content);
    card->setObjectName(u"groupCard"_s);
    card->setProperty("groupID", group.id);
    return card;
}
