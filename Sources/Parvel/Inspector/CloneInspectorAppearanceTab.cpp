/*
 * Builds the inspector's appearance and dock effects tabs as cards of widgets bound to one shared
 * draft of a clone. A user's edit goes through editDraft, which stores a changed copy of the draft
 * in the UI state; the state's draftChanged signal then brings the widgets back in step. Pinning
 * to the Dock and asking for a deletion go to the view model instead. Texts are picked while a tab
 * is built, so the inspector view builds the tab again when the language changes.
 */
#include "Parvel/Inspector/CloneInspectorTabs.h"

#include "Parvel/Editors/DockEffectsEditorView.h"
#include "Parvel/Editors/IconAppearanceEditorView.h"
#include "Parvel/Inspector/CloneHotkeyRecorderView.h"
#include "ParvelCore/Model/AppearanceOverride.h"
#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/Editors/CloneInspectorUIState.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGlassCard.h"
#include "VantoKit/Chrome/VantoGlassInputField.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace CloneInspectorTabs {

namespace {

// The order is shared: an entry's place here is also its segment's index in the appearance picker,
// both when a click is stored and when the draft is shown. A new value needs an entry here and a
// title in the picker's list.
constexpr AppearanceOverride appearances[] = {AppearanceOverride::followSystem, AppearanceOverride::light,
                                              AppearanceOverride::dark};

// Card 1: name, note, source, Dock pin and the hot key.
QWidget *identityCard(const Context &c, QWidget *parent)
{
    // Lays out the widgets first, then defines one sync function that fills them from the draft
    // and the view model, and runs it on each signal that can alter what the card shows.
    const VantoLanguage l = c.viewModel.language();
    auto *content = new QWidget;
    QVBoxLayout *layout = StudioWidgets::column(content, 8);
    const QFont captionFont = vantoSystemFont(11, QFont::DemiBold);

    // Captions take a second line in a longer language rather than widening the column.
    QLabel *nameCaption = StudioWidgets::label(u"nameCaption"_s, captionFont, VantoGlassTokens::textSecondary(), content);
    nameCaption->setText(vantoText(u"Shortcut Name"_s, u"Kısayol Adı"_s, l));
    nameCaption->setWordWrap(true);
    QLineEdit *name = StudioWidgets::glassField(u"nameField"_s, vantoText(u"Shortcut display name"_s, u"Kısayol görünen adı"_s, l), 7, 8, 5, content);
    QLabel *notesCaption = StudioWidgets::label(u"notesCaption"_s, captionFont, VantoGlassTokens::textSecondary(), content);
    notesCaption->setText(vantoText(u"Account Note / Description"_s, u"Hesap Notu / Açıklama"_s, l));
    notesCaption->setWordWrap(true);
    QLineEdit *notes = StudioWidgets::glassField(
        u"notesField"_s, vantoText(u"e.g. work@company.example · Client B"_s, u"ör. is@sirket.example · Müşteri B"_s, l), 7,
        8, 5, content);
    // The connections keep pointers to the state and the view model, not the context: the caller's
    // Context is a local or temporary value that is gone by the time a signal arrives.
    CloneInspectorUIState *state = &c.state;
    // textEdited fires for the user's typing but not for setText, so when sync fills the field it
    // does not write to the draft again.
    QObject::connect(name, &QLineEdit::textEdited, state,
                     [state](const QString &text) { editDraft(*state, [&](CloneInstance &d) { d.name = text; }); });
    QObject::connect(notes, &QLineEdit::textEdited, state,
                     [state](const QString &text) { editDraft(*state, [&](CloneInstance &d) { d.notes = text; }); });
    for (QWidget *w : std::initializer_list<QWidget *>{nameCaption, name, notesCaption, notes})
        layout->addWidget(w);

    QHBoxLayout *sourceRow = StudioWidgets::row(nullptr, 6);
    QLabel *sourceCaption = StudioWidgets::label(u"sourceCaption"_s, vantoSystemFont(10.5), VantoGlassTokens::textMuted(), content);
    sourceCaption->setText(vantoText(u"Source:"_s, u"Uygulama:"_s, l));
    // One line, cut with "…" where a long address runs out of room.
    auto *source = new VantoElidedLabel(content);
    source->setObjectName(u"sourceValue"_s);
    source->setFont(vantoSystemFont(10.5, QFont::Medium));
    StudioWidgets::setTextColor(source, VantoGlassTokens::textSecondary());
    sourceRow->addWidget(sourceCaption);
    sourceRow->addWidget(source, 1);
    layout->addLayout(sourceRow);
    layout->addWidget(StudioWidgets::divider(Qt::Horizontal, content));

    QHBoxLayout *dockRow = StudioWidgets::row(nullptr, 8);
    QWidget *dockSymbol = StudioWidgets::symbolView(u"dockStatusSymbol"_s, u"dock.rectangle"_s, 12, c.accent, content);
    QLabel *dockStatus = StudioWidgets::label(u"dockStatusText"_s, vantoSystemFont(11.5, QFont::Medium), VantoGlassTokens::textPrimary(), content);
    auto *dockButton = StudioWidgets::glassButton(u"dockPinButton"_s, QString(), QString(), false, content);
    dockButton->setFont(vantoSystemFont(11, QFont::DemiBold));
    CloneStudioViewModel *model = &c.viewModel;
    // The draft is read at the click, so the toggle gets edits that have not been saved yet. It
    // changes the pin at once, without waiting for the save button.
    QObject::connect(dockButton, &QAbstractButton::clicked, state, [model, state] { model->toggleDockPin(state->draft()); });
    dockRow->addWidget(dockSymbol);
    dockRow->addWidget(dockStatus);
    dockRow->addStretch();
    dockRow->addWidget(dockButton);
    layout->addLayout(dockRow);
    layout->addWidget(StudioWidgets::divider(Qt::Horizontal, content));

    QLabel *hotkeyCaption = StudioWidgets::label(u"hotkeyCaption"_s, captionFont, VantoGlassTokens::textSecondary(), content);
    hotkeyCaption->setText(vantoText(u"Global Launch / Switch Hotkey"_s, u"Global Başlat / Öne Getir Kısayolu"_s, l));
    hotkeyCaption->setWordWrap(true);
    // No conflict is passed at first; the sync call at the end of this function looks up the owner
    // and sets it.
    auto *recorder = new CloneHotkeyRecorderView(c.state.draft().globalHotkey, std::nullopt, l, c.accent, content);
    // The optional is stored as it comes, so an empty one leaves the draft without a hot key.
    QObject::connect(recorder, &CloneHotkeyRecorderView::hotkeyEdited, state, [state](const std::optional<CloneHotkeyConfig> &hotkey) {
        editDraft(*state, [&](CloneInstance &d) { d.globalHotkey = hotkey; });
    });
    QVBoxLayout *hotkeyGroup = StudioWidgets::column(nullptr, 5);
    hotkeyGroup->addWidget(hotkeyCaption);
    hotkeyGroup->addWidget(recorder);
    layout->addLayout(hotkeyGroup);

    const QColor accent = c.accent;
    // Captures by value copy the widget pointers and the accent colour, which keeps the function
    // usable after identityCard has returned.
    auto sync = [=] {
        const CloneInstance &draft = state->draft();
        // Setting a line edit's text moves the cursor to its end. Typing "x" in the middle of
        // "Mail" has already put the same text in the draft, so the comparison skips setText and
        // the cursor stays where the user is typing.
        if (name->text() != draft.name)
            name->setText(draft.name);
        if (notes->text() != draft.notes)
            notes->setText(draft.notes);
        // A web app shows its address, or an empty text if it has none; other kinds show the
        // source app's name.
        source->setText(draft.kind == CloneKind::webApp ? draft.webURL.value_or(QString()) : draft.sourceAppName);
        const bool pinned = model->dockPinnedCloneIDs().contains(draft.id);
        StudioWidgets::setSymbol(dockSymbol, u"dock.rectangle"_s, pinned ? VantoGlassTokens::success() : accent);
        const VantoLanguage language = model->language();
        dockStatus->setText(pinned ? vantoText(u"Pinned in the Dock"_s, u"Dock'ta Sabit"_s, language)
                                   : vantoText(u"Dock Shortcut"_s, u"Dock Kısayolu"_s, language));
        dockButton->setTitle(pinned ? vantoText(u"Remove"_s, u"Kaldır"_s, language)
                                    : vantoText(u"Add to Dock"_s, u"Dock'a Ekle"_s, language));
        dockButton->setActive(pinned);
        // The reason serves as the switch too: an empty one enables the button and clears its
        // tooltip, any other text disables the button and explains why, even for a pinned clone.
        const QString noDock = model->dockUnavailableReason();
        dockButton->setEnabled(noDock.isEmpty());
        dockButton->setToolTip(noDock);
        recorder->setHotkey(draft.globalHotkey);
        recorder->setConflictingCloneName(model->conflictingHotkeyOwner(draft.globalHotkey, draft.id));
    };
    // The card also depends on things outside the draft: the pinned set, the Dock's availability
    // and the list of clones, where another clone may take or give up the same hot key. With
    // content as the receiver, Qt drops these connections when the tab is replaced.
    QObject::connect(state, &CloneInspectorUIState::draftChanged, content, sync);
    QObject::connect(model, &CloneStudioViewModel::dockPinnedCloneIDsChanged, content, sync);
    QObject::connect(model, &CloneStudioViewModel::dockUnavailableReasonChanged, content, sync);
    QObject::connect(model, &CloneStudioViewModel::clonesChanged, content, sync);
    sync();
    return new VantoGlassCard(12, 14, content, parent);
}

// The style editor starts from the draft and follows it both ways. The reference to the draft
// serves the construction only; the connections read the draft afresh at each signal.
QWidget *iconCard(const Context &c, QWidget *parent)
{
    CloneInspectorUIState *state = &c.state;
    const CloneInstance &draft = state->draft();
    auto *editor = new IconAppearanceEditorView(draft.iconStyle, previewOf(draft), c.viewModel.language(), true, c.accent);
    QObject::connect(editor, &IconAppearanceEditorView::styleEdited, state, [state](const IconStyleConfig &style) {
        editDraft(*state, [&](CloneInstance &d) { d.iconStyle = style; });
    });
    // The preview is built from more than the style, so a name typed in the card above has to
    // reach this editor as well.
    QObject::connect(state, &CloneInspectorUIState::draftChanged, editor, [state, editor] {
        editor->setStyleAndPreviewInputs(state->draft().iconStyle, previewOf(state->draft()));
    });
    return new VantoGlassCard(12, 14, editor, parent);
}

QWidget *windowAppearanceCard(const Context &c, QWidget *parent)
{
    const VantoLanguage l = c.viewModel.language();
    auto *content = new QWidget;
    QVBoxLayout *layout = StudioWidgets::column(content, 8);
    layout->addWidget(StudioWidgets::heading(u"windowAppearanceHeading"_s, u"circle.lefthalf.filled"_s,
                              vantoText(u"Window Appearance"_s, u"Pencere Teması"_s, l), vantoSystemFont(12, QFont::Bold),
                              c.accent, content));
    auto *picker = new StudioWidgets::SegmentedPicker(u"appearancePicker"_s,
                                       {title(appearances[0], l), title(appearances[1], l), title(appearances[2], l)}, content);
    CloneInspectorUIState *state = &c.state;
    // The index selects the value directly and must lie within the array: segment 2 stores dark.
    QObject::connect(picker, &StudioWidgets::SegmentedPicker::activated, state,
                     [state](int index) { editDraft(*state, [&](CloneInstance &d) { d.appearance = appearances[index]; }); });
    // What the switch can do on Linux: only programs drawn with GTK follow it.
    QLabel *note = StudioWidgets::label(u"appearanceNote"_s, vantoSystemFont(11), VantoGlassTokens::textSecondary());
    note->setWordWrap(true);
    auto sync = [state, picker, note, l] {
        const AppearanceOverride chosen = state->draft().appearance;
        // The distance from the array's start is the segment to mark, so followSystem gives 0 and
        // dark gives 2.
        picker->setCurrentIndex(int(std::find(std::begin(appearances), std::end(appearances), chosen) - std::begin(appearances)));
        note->setText(linuxEffect(chosen, l));
        note->setVisible(!note->text().isEmpty());
    };
    QObject::connect(state, &CloneInspectorUIState::draftChanged, picker, sync);
    sync();
    layout->addWidget(picker);
    layout->addWidget(note);
    return new VantoGlassCard(12, 14, content, parent);
}

} // namespace

// Starts from the draft as it is now and replaces the whole record, so a caller that sets one
// field keeps earlier edits to the others: choosing dark after typing a name keeps the name. The
// change runs before this function returns, which is why callers may capture their arguments by
// reference.
void editDraft(CloneInspectorUIState &state, const std::function<void(CloneInstance &)> &change)
{
    CloneInstance draft = state.draft();
    change(draft);
    state.setDraft(draft);
}

// Values are matched by position, so their order must follow the fields of ClonePreviewInputs.
// Dock effects are not among them and reach their editor separately.
ClonePreviewInputs previewOf(const CloneInstance &draft)
{
    return {draft.kind, draft.sourceAppPath, draft.name, draft.webURL, draft.iconStyle};
}

// The tab has no parent yet; the caller's layout takes it in. The cards stand from top to bottom
// in the order they are added.
QWidget *appearanceTab(const Context &c)
{
    auto *tab = new QWidget;
    tab->setObjectName(u"appearanceTab"_s);
    QVBoxLayout *layout = StudioWidgets::column(tab, 12);
    layout->addWidget(identityCard(c, tab));
    layout->addWidget(iconCard(c, tab));
    layout->addWidget(windowAppearanceCard(c, tab));
    return tab;
}

// Works like the icon card, but the card itself is the whole tab and so carries the tab's object
// name.
QWidget *dockEffectsTab(const Context &c)
{
    CloneInspectorUIState *state = &c.state;
    const CloneInstance &draft = state->draft();
    auto *editor = new DockEffectsEditorView(draft.dockEffects, previewOf(draft), c.viewModel.language(), true, c.accent);
    QObject::connect(editor, &DockEffectsEditorView::effectsEdited, state, [state](const DockIconEffectsConfig &effects) {
        editDraft(*state, [&](CloneInstance &d) { d.dockEffects = effects; });
    });
    // Two calls are needed, since the effects are not part of the preview inputs. The inputs
    // include the icon style, so an edit made on the appearance tab shows here too.
    QObject::connect(state, &CloneInspectorUIState::draftChanged, editor, [state, editor] {
        editor->setEffects(state->draft().dockEffects);
        editor->setPreviewInputs(previewOf(state->draft()));
    });
    auto *card = new VantoGlassCard(12, 14, editor);
    card->setObjectName(u"dockEffectsTab"_s);
    return card;
}

// Passes the draft rather than the stored record, so unsaved edits such as a new name go along.
// Nothing is deleted at this point.
void requestDelete(const Context &c)
{
    c.viewModel.setPendingDeleteClone(c.state.draft());
}

} // namespace CloneInspectorTabs
