/*
 * Builds the advanced tab of the clone inspector as a column of glass cards for data storage,
 * launch options, proxy, launch command and maintenance. Each builder starts from startCard(),
 * creates its widgets and connects user input to the shared CloneInspectorUIState, mostly through
 * editDraft(). In the other direction, the cards that show the draft pass a sync lambda to
 * followingDraft(), which runs it once at once and again on each draftChanged. Because sync writes
 * into the widgets that edit the draft, it has to keep those writes from coming back as user
 * edits. The maintenance card shows nothing of the draft and only reads it when a button is
 * clicked.
 */
#include "Parvel/Inspector/CloneInspectorTabs.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/Editors/CloneInspectorUIState.h"
#include "Parvel/ViewModel/StudioText.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "ParvelCore/Model/WebAppUserAgentPreset.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGlassCard.h"
#include "VantoKit/Chrome/VantoGlassInputField.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"
#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace CloneInspectorTabs {

namespace {

// The order here is the order of the rows in the mode picker. autoDetect is left out on purpose:
// it can be shown when a draft already holds it, but not chosen. A strategy missing from this list
// has no row, so findData() in the storage card's sync gives -1 and the picker shows no selection.
constexpr IsolationStrategy pickableStrategies[] = {IsolationStrategy::chromiumProfile, IsolationStrategy::electronProfile,
                                                    IsolationStrategy::geckoProfile,    IsolationStrategy::homeOverride,
                                                    IsolationStrategy::systemLaunch,    IsolationStrategy::apfsBundleClone};
// The picker's rows are filled from this array and a picked row indexes back into it, so row 2
// means chromeDesktop. The storage card's sync also uses the preset's own enumerator value as a
// row number, so this order has to match the order of the enumerators.
constexpr WebAppUserAgentPreset userAgents[] = {WebAppUserAgentPreset::defaultWebKit, WebAppUserAgentPreset::safariDesktop,
                                                WebAppUserAgentPreset::chromeDesktop, WebAppUserAgentPreset::mobileSafari};
// Has to stay in step with the texts added to the scheme picker in proxyCard(): a picked row is
// used as an index here, and the position found here is used as the row. With socks5 stored, the
// search ends at position 2, which is the row "SOCKS5".
constexpr CloneProxyScheme proxySchemes[] = {CloneProxyScheme::http, CloneProxyScheme::https, CloneProxyScheme::socks5};
// Used for the proxy switch's title and symbol while the proxy is on; otherwise they take the
// accent colour. The divisor has to be a floating-point number: 56 / 255.0 is about 0.22, whereas
// 56 / 255 in integers would be 0.
const QColor proxyOnColor = QColor::fromRgbF(56 / 255.0, 232 / 255.0, 1.0);

// What every card starts with: the language of the moment, the state, the view model, and the
// card's content with its column `spacing` apart.
struct Card {
    // Read once, when the card is built. Captions set with it keep that language; code that runs
    // later, such as the storage card's sync, asks the model for its language again.
    VantoLanguage language;
    // Not owned. The cards capture this pointer and the model's in their connections, so both
    // objects have to live as long as the widgets can still send signals.
    CloneInspectorUIState *state;
    CloneStudioViewModel *model;
    // Created without a parent. The builder returns it and advancedTab() hands it to a glass card.
    QWidget *content;
    QVBoxLayout *layout;
};

// Takes the addresses of the state and view model that the context refers to, so the lambdas built
// from a Card do not depend on the context object itself, which may be gone by the time they run.
Card startCard(const Context &c, int spacing)
{
    auto *content = new QWidget;
    return {c.viewModel.language(), &c.state, &c.viewModel, content, StudioWidgets::column(content, spacing)};
}

// Shows the draft in the card now and on every change; returns the card's content.
QWidget *followingDraft(CloneInspectorUIState *state, QWidget *content, const std::function<void()> &sync)
{
    // With the content as the receiver, the connection ends when the card's content is destroyed,
    // so sync cannot run on widgets that were deleted with it. The connection keeps its own copy
    // of the function, which is why each sync captures by value.
    QObject::connect(state, &CloneInspectorUIState::draftChanged, content, sync);
    // The signal only reports later changes, so without this call the card would stay at its
    // widgets' defaults until the first edit. It also means that every widget sync touches must
    // exist before this function is called.
    sync();
    return content;
}

// Returns a layout that belongs to no widget yet. The caller has to add it to a layout of its own,
// which then takes ownership. The caption and the field are already children of the card at that
// point.
QVBoxLayout *captioned(QLabel *caption, QWidget *field)
{
    QVBoxLayout *pair = StudioWidgets::column(nullptr, 3);
    pair->addWidget(caption);
    pair->addWidget(field);
    return pair;
}

// A path or address cut in its middle, so both its start and its end stay in sight.
VantoElidedLabel *middleElided(const QString &objectName, const QFont &font, const QColor &color, int lines, QWidget *parent)
{
    auto *text = new VantoElidedLabel(parent);
    text->setObjectName(objectName);
    text->setFont(font);
    text->setElideMode(Qt::ElideMiddle);
    text->setMaximumLineCount(lines);
    StudioWidgets::setTextColor(text, color);
    return text;
}

// The launch command's block: black at 24 % on a rounded rectangle of radius 7.
class CommandBlock : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Draws the background first and lets QLabel paint the text over it. In the opposite order the
    // translucent black would darken the text as well.
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The alpha is the 24 % written as a byte: 0.24 × 255 is 61.2, so 61.
        painter.setBrush(QColor(0, 0, 0, 61));
        painter.drawPath(VantoGlassShape::path(rect(), 7));
        // Ends this painter before the base class opens its own on the same widget, since Qt
        // allows only one active painter on a paint device at a time.
        painter.end();
        QLabel::paintEvent(event);
    }
};

// Makes a check box that writes one bool of the clone, chosen by a pointer to member, so one
// function serves switches for different fields. It only covers the way from the box to the draft.
// The caller's sync has to set the box from the draft, with signals blocked, because toggled is
// also sent when code calls setChecked().
QCheckBox *draftToggle(const Context &c, const QString &objectName, const QString &text, const QFont &font,
                       const QColor &color, bool CloneInstance::*field, QWidget *parent)
{
    QCheckBox *box = StudioWidgets::toggle(objectName, font, color, parent);
    box->setText(text);
    CloneInspectorUIState *state = &c.state;
    // The outer lambda copies the pointer to member, since it outlives this call. The inner one
    // may borrow by reference because it is used only while the slot is running.
    QObject::connect(box, &QCheckBox::toggled, state, [state, field](bool on) { editDraft(*state, [&](CloneInstance &d) { d.*field = on; }); });
    return box;
}

// Builds the controls for both kinds of clone up front, web controls and strategy controls alike,
// and leaves it to sync to show the group that fits the draft. A change of kind or strategy
// therefore only changes visibility and never rebuilds the card.
QWidget *dataStorageCard(const Context &c)
{
    const auto [l, state, model, content, layout] = startCard(c, 10);
    QWidget *storageHeading = StudioWidgets::heading(u"dataStorageHeading"_s, u"externaldrive.badge.person.crop"_s,
                             vantoText(u"Data Storage Mode & Path"_s, u"Veri Depolama Modu & Yolu"_s, l),
                             vantoSystemFont(12.5, QFont::Bold), c.accent, content);
    layout->addWidget(storageHeading);

    // A web app: its address, user agent and site icon.
    auto *web = new QWidget(content);
    web->setObjectName(u"webControls"_s);
    QVBoxLayout *webLayout = StudioWidgets::column(web, 10);
    QLineEdit *address = StudioWidgets::glassField(u"webURLField"_s, u"https://…"_s, 7, 8, 5, web);
    // textEdited is sent for typing but not for setText(), so when sync fills the field the text
    // is not written back into the draft as an edit.
    QObject::connect(address, &QLineEdit::textEdited, state,
                     [state](const QString &text) { editDraft(*state, [&](CloneInstance &d) { d.webURL = text; }); });
    QHBoxLayout *agentRow = StudioWidgets::row(nullptr, 8);
    QLabel *agentCaption = StudioWidgets::label(u"userAgentCaption"_s, vantoSystemFont(11), VantoGlassTokens::textSecondary(), web);
    agentCaption->setText(u"User-Agent"_s);
    QComboBox *agentPicker = StudioWidgets::popUpPicker(u"userAgentPicker"_s, web);
    for (const WebAppUserAgentPreset preset : userAgents)
        agentPicker->addItem(title(preset, l));
    // activated is sent only when the user picks a row. The setCurrentIndex() call in sync does
    // not trigger it, so this picker needs no signal blocking. The draft stores the preset's user
    // agent string, not the preset, and sync has to match it back to a row.
    QObject::connect(agentPicker, &QComboBox::activated, state, [state](int index) {
        editDraft(*state, [&](CloneInstance &d) { d.webUserAgent = userAgentString(userAgents[index]); });
    });
    agentRow->addWidget(agentCaption);
    agentRow->addWidget(agentPicker, 1);
    auto *fetch = StudioWidgets::glassButton(
        u"fetchFaviconButton"_s, u"sparkles.rectangle.stack"_s,
        vantoText(u"Fetch Site Favicon as Icon"_s, u"Site İkonunu Otomatik Getir"_s, l), false, web);
    fetch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The draft may change between building the card and the click, so nothing of it is captured
    // here; the state is asked to fetch with whatever it holds at that moment.
    QObject::connect(fetch, &QAbstractButton::clicked, state, [state, model] { state->fetchSiteIcon(*model); });
    webLayout->addWidget(address);
    webLayout->addLayout(agentRow);
    webLayout->addWidget(fetch);
    layout->addWidget(web);

    // An application clone: its isolation strategy.
    auto *app = new QWidget(content);
    app->setObjectName(u"strategyControls"_s);
    QVBoxLayout *appLayout = StudioWidgets::column(app, 10);
    QHBoxLayout *modeRow = StudioWidgets::row(nullptr, 8);
    QLabel *modeLabel = StudioWidgets::label(u"modeLabel"_s, vantoSystemFont(12), VantoGlassTokens::textPrimary(), app);
    modeLabel->setText(vantoText(u"Mode"_s, u"Mod"_s, l));
    // Left empty here, unlike the user agent picker. Its rows depend on the draft's strategy, so
    // sync fills it on each run.
    QComboBox *modePicker = StudioWidgets::popUpPicker(u"modePicker"_s, app);
    modeRow->addWidget(modeLabel);
    modeRow->addWidget(modePicker, 1);
    QLabel *summaryText = StudioWidgets::label(u"strategySummary"_s, vantoSystemFont(10.5), VantoGlassTokens::textSecondary(), app);
    summaryText->setWordWrap(true);
    appLayout->addLayout(modeRow);
    appLayout->addWidget(summaryText);
    layout->addWidget(app);

    VantoElidedLabel *path = middleElided(u"profilePathText"_s, vantoMonospaced(vantoSystemFont(10.5)), VantoGlassTokens::textSecondary(), 2, content);
    layout->addWidget(path);
    QLabel *warning = StudioWidgets::label(u"protectedWarning"_s, vantoSystemFont(10.5), VantoGlassTokens::warning(), content);
    warning->setWordWrap(true);
    // The folder's name is put into the text once, at build time. Whether the warning is seen is
    // decided in sync from the draft's profile path.
    const QString dataHome = CloneStudioViewModel::protectedDataHome();
    warning->setText(vantoText(
        u"Inside "_s + dataHome + u" — move to ~/ParvelData or custom folder to keep it apart from other applications' data."_s,
        dataHome + u" içinde — diğer uygulamaların verilerinden ayırmak için ~/ParvelData veya özel klasöre taşıyın."_s, l));
    layout->addWidget(warning);
    QHBoxLayout *folderRow = StudioWidgets::row(nullptr, 6);
    auto *move = StudioWidgets::glassButton(
        u"browseMoveButton"_s, u"folder.badge.gearshape"_s, vantoText(u"Browse / Move…"_s, u"Gözat / Taşı…"_s, l), false, content);
    move->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Reads the draft at the click rather than when the card is built, so the move starts from the
    // path and settings the draft has by then. The reveal button below does the same.
    QObject::connect(move, &QAbstractButton::clicked, state, [model, state] { model->relocateCloneProfileFolder(state->draft()); });
    VantoStyledButton *reveal = StudioWidgets::glassButton(u"revealFolderButton"_s, u"arrow.up.forward.square"_s, QString(), false, content);
    reveal->setMinimumWidth(28);
    QObject::connect(reveal, &QAbstractButton::clicked, state, [model, state] { model->showDataFolder(state->draft()); });
    folderRow->addWidget(move, 1);
    folderRow->addWidget(reveal);
    layout->addLayout(folderRow);

    // This box is not kept in a variable. The sync lambda finds it again by the object name given
    // here, so the two strings have to be changed together.
    layout->addWidget(draftToggle(c, u"eraseOnExitToggle"_s,
                                  vantoText(u"Automatically erase this shortcut's data when the app closes"_s,
                                            u"Uygulama kapandığında bu kısayolun verilerini otomatik olarak sil"_s, l),
                                  vantoSystemFont(11.5), VantoGlassTokens::warning(), &CloneInstance::eraseDataOnExit, content));
    QCheckBox *isolate = draftToggle(c, u"isolateHomeToggle"_s,
                                     vantoText(u"Full Account Isolation (Virtual HOME + Keyring)"_s,
                                               u"Tam Hesap İzolasyonu (Sanal HOME + Anahtarlık)"_s, l),
                                     vantoSystemFont(11.5, QFont::DemiBold), VantoGlassTokens::success(),
                                     &CloneInstance::isolateHomeAndKeyring, content);
    isolate->setToolTip(vantoText(
        u"Redirects HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME, ~/.gemini, ~/.claude, ~/.cursor and passes --password-store=basic so existing accounts never leak into this clone."_s,
        u"HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME, ~/.gemini, ~/.claude, ~/.cursor yollarını izole eder ve --password-store=basic ile mevcut hesabın klona sızmasını engeller."_s,
        l));
    layout->addWidget(isolate);
    // A native program's own bus: what it means either way, said under the switch.
    QCheckBox *ownBus = draftToggle(c, u"ownSessionBusToggle"_s, ownSessionBusTitle(l), vantoSystemFont(11.5),
                                    VantoGlassTokens::textPrimary(), &CloneInstance::ownSessionBus, content);
    layout->addWidget(ownBus);
    QLabel *ownBusText = StudioWidgets::label(u"ownSessionBusText"_s, vantoSystemFont(10.5), VantoGlassTokens::textSecondary(), content);
    ownBusText->setWordWrap(true);
    layout->addWidget(ownBusText);
    QCheckBox *shareExtensions = draftToggle(
        c, u"shareExtensionsToggle"_s,
        vantoText(u"Share VS Code / Cursor / Antigravity extensions"_s, u"VS Code / Cursor / Antigravity eklentilerini paylaş"_s, l),
        vantoSystemFont(11.5), VantoGlassTokens::textPrimary(), &CloneInstance::shareVSCodeExtensions, content);
    layout->addWidget(shareExtensions);

    auto *homeLinks = new QWidget(content);
    homeLinks->setObjectName(u"homeLinks"_s);
    QVBoxLayout *linksLayout = StudioWidgets::column(homeLinks, 10);
    linksLayout->addWidget(StudioWidgets::divider(Qt::Horizontal, homeLinks));
    QLabel *linksCaption = StudioWidgets::label(u"homeLinksCaption"_s, vantoSystemFont(11, QFont::DemiBold), VantoGlassTokens::textSecondary(), homeLinks);
    linksCaption->setWordWrap(true);
    linksCaption->setText(vantoText(u"Selective Home symlinks (real files accessible inside clone):"_s,
                                    u"Seçici Home sembolik bağları (klon içinden erişilecek klasörler):"_s, l));
    linksLayout->addWidget(linksCaption);
    // The home folders by the names the user knows them by; the dot files as they are named.
    const struct {
        const char16_t *name;
        QString title;
        bool SymlinkShareOptions::*field;
    } links[] = {
        {u"shareDesktopToggle", vantoText(u"Desktop"_s, u"Masaüstü"_s, l), &SymlinkShareOptions::shareDesktop},
        {u"shareDocumentsToggle", vantoText(u"Documents"_s, u"Belgeler"_s, l), &SymlinkShareOptions::shareDocuments},
        {u"shareDownloadsToggle", vantoText(u"Downloads"_s, u"İndirilenler"_s, l), &SymlinkShareOptions::shareDownloads},
        {u"shareSSHToggle", u".ssh"_s, &SymlinkShareOptions::shareSSH},
        {u"shareGitConfigToggle", u".gitconfig"_s, &SymlinkShareOptions::shareGitConfig},
        {u"shareDockerToggle", u".docker"_s, &SymlinkShareOptions::shareDocker},
        {u"shareShellRCToggle", u".zshrc"_s, &SymlinkShareOptions::shareShellRC},
    };
    // Two columns side by side: the three folders go to the left, the four dot files to the right.
    // Both are aligned to the top so that the shorter left column does not spread its rows over
    // the height of the right one.
    QHBoxLayout *columns = StudioWidgets::row(nullptr, 12);
    QVBoxLayout *left = StudioWidgets::column(nullptr, 4);
    QVBoxLayout *right = StudioWidgets::column(nullptr, 4);
    left->setAlignment(Qt::AlignTop);
    right->setAlignment(Qt::AlignTop);
    // Pairs each box with the member it shows, so sync can walk the list. The table above is local
    // to this function, and sync, which runs long after it returns, gets its own copy of this list
    // instead.
    QList<std::pair<QCheckBox *, bool SymlinkShareOptions::*>> linkToggles;
    // The bound has to equal the number of rows in the table. Rows 0 to 2 go to the left column
    // and 3 to 6 to the right, so a new folder placed among the first three also moves the split.
    for (int i = 0; i < 7; ++i) {
        QCheckBox *box = StudioWidgets::toggle(QString::fromUtf16(links[i].name), vantoSystemFont(11.5), VantoGlassTokens::textPrimary(), homeLinks);
        box->setText(links[i].title);
        // Copies the pointer to member out of the table. A reference to the row would dangle once
        // the function returns, while the box can still be toggled.
        QObject::connect(box, &QCheckBox::toggled, state, [state, field = links[i].field](bool on) {
            editDraft(*state, [&](CloneInstance &d) { d.symlinkShare.*field = on; });
        });
        (i < 3 ? left : right)->addWidget(box);
        linkToggles.append({box, links[i].field});
    }
    columns->addLayout(left);
    columns->addLayout(right);
    columns->addStretch();
    linksLayout->addLayout(columns);
    layout->addWidget(homeLinks);

    const QColor accent = c.accent;
    // Captures by value: it gets copies of the widget pointers, the accent and the toggle list,
    // because it is called again long after this function has returned. The draft and the language
    // are fetched anew on each run.
    auto sync = [=] {
        const CloneInstance &draft = state->draft();
        const VantoLanguage language = model->language();
        // One test drives three signs of the same condition: the heading turns to the warning
        // colour, the warning text appears, and the move button becomes active.
        const bool isProtected = CloneStudioViewModel::isInProtectedDataHome(draft.profileDirectoryPath);
        StudioWidgets::setHeadingColor(storageHeading, isProtected ? VantoGlassTokens::warning() : accent);
        const bool isWeb = draft.kind == CloneKind::webApp;
        web->setVisible(isWeb);
        app->setVisible(!isWeb);
        // Writes only when the text differs. While the user types, the draft already holds the
        // same text, so the field is left alone and the cursor stays where it is. Without the
        // test, typing in the middle of an address would throw the cursor to the start. An address
        // that is not set counts as empty.
        if (address->text() != draft.webURL.value_or(QString())) {
            address->setText(draft.webURL.value_or(QString()));
            address->setCursorPosition(0); // the start of a long address, as the other fields show
        }
        // Uses the preset's enumerator value directly as the row, which is correct only while
        // userAgents lists the presets in enumerator order.
        agentPicker->setCurrentIndex(int(matchingUserAgentPreset(draft.webUserAgent)));
        // Disabled for as long as a fetch is running, so this button cannot start a second one
        // meanwhile.
        fetch->setEnabled(!state->isFetchingFavicon());
        fetch->setBusy(state->isFetchingFavicon());

        // A stored autoDetect shows as the current entry, which cannot be picked again.
        const QSignalBlocker blockMode(modePicker);
        // The rows are rebuilt on each run because the autoDetect row comes and goes, and the
        // titles are made in the model's current language. Once the user has picked a real
        // strategy, the next run leaves the autoDetect row out.
        modePicker->clear();
        if (draft.strategy == IsolationStrategy::autoDetect) {
            modePicker->addItem(title(IsolationStrategy::autoDetect, language));
            // The disabled flag belongs to the item, not to the combo box, hence the way through
            // the model. The cast relies on QComboBox using a QStandardItemModel by default;
            // giving this picker another model would break it.
            static_cast<QStandardItemModel *>(modePicker->model())->item(0)->setEnabled(false);
        }
        // Each row carries its strategy as data, since row numbers shift: electronProfile is row 1
        // normally but row 2 when the autoDetect row stands in front. The autoDetect row itself
        // carries no data.
        for (IsolationStrategy strategy : pickableStrategies)
            modePicker->addItem(title(strategy, language), int(strategy));
        modePicker->setCurrentIndex(draft.strategy == IsolationStrategy::autoDetect ? 0 : modePicker->findData(int(draft.strategy)));
        summaryText->setText(summary(draft.strategy, language));

        path->setText(draft.profileDirectoryPath);
        warning->setVisible(isProtected);
        move->setActive(isProtected);
        // Extension sharing is offered for electronProfile alone. For other strategies the switch
        // is hidden, but its stored value is left as it is.
        shareExtensions->setVisible(draft.strategy == IsolationStrategy::electronProfile);
        // The session bus switch and its explanation need both conditions: the clone is not a web
        // app, and its strategy counts as a native virtual home.
        const bool nativeProgram = !isWeb && isNativeVirtualHome(draft.strategy);
        ownBus->setVisible(nativeProgram);
        ownBusText->setVisible(nativeProgram);
        ownBusText->setText(ownSessionBusExplanation(draft.ownSessionBus, language));
        // The links matter where the clone gets a home of its own. homeOverride shows them
        // regardless of the isolation switch; electronProfile and geckoProfile show them only with
        // that switch on. With chromiumProfile they stay hidden even if isolateHomeAndKeyring is
        // true.
        const bool isolatingProfile =
            draft.strategy == IsolationStrategy::electronProfile || draft.strategy == IsolationStrategy::geckoProfile;
        homeLinks->setVisible(draft.strategy == IsolationStrategy::homeOverride ||
                              (isolatingProfile && draft.isolateHomeAndKeyring));
        // Silences all check boxes of the card while they are set. Otherwise, changing to a draft
        // with a different eraseDataOnExit would send toggled, and its handler would start a new
        // edit from inside this update, with the remaining boxes still showing old values.
        for (QCheckBox *box : content->findChildren<QCheckBox *>())
            box->blockSignals(true);
        // Looked up by object name and used without a check for null, so the name has to match the
        // one given when the toggle was made.
        content->findChild<QCheckBox *>(u"eraseOnExitToggle"_s)->setChecked(draft.eraseDataOnExit);
        isolate->setChecked(draft.isolateHomeAndKeyring);
        ownBus->setChecked(draft.ownSessionBus);
        shareExtensions->setChecked(draft.shareVSCodeExtensions);
        for (const auto &[box, field] : linkToggles)
            box->setChecked(draft.symlinkShare.*field);
        // Has to cover the same boxes as the loop that blocked them. A box left blocked would
        // still change on screen when clicked, but its edit would never reach the draft.
        for (QCheckBox *box : content->findChildren<QCheckBox *>())
            box->blockSignals(false);
    };
    // Reads the strategy from the row's data, not from the index, because the index shifts when
    // the autoDetect row is present. The value is taken before the edit, since the sync that
    // follows a draft change clears the rows. A row without data is ignored.
    QObject::connect(modePicker, &QComboBox::activated, state, [state, modePicker](int index) {
        const QVariant strategy = modePicker->itemData(index);
        if (strategy.isValid())
            editDraft(*state, [&](CloneInstance &d) { d.strategy = IsolationStrategy(strategy.toInt()); });
    });
    // Whether a fetch is running is not part of the draft, so draftChanged alone would not keep
    // the button's busy look up to date. The whole sync is reused, which is harmless because it
    // only shows the present state.
    QObject::connect(state, &CloneInspectorUIState::isFetchingFaviconChanged, content, sync);
    return followingDraft(state, content, sync);
}

// Has two sorts of fields. The environment, argument and plist fields pass raw text to setters of
// the UI state and are filled once; the switches write bools of the draft and are refreshed by
// sync.
QWidget *launchOptionsCard(const Context &c)
{
    const auto [l, state, model, content, layout] = startCard(c, 9);
    layout->addWidget(StudioWidgets::heading(u"launchOptionsHeading"_s, u"terminal"_s,
                              vantoText(u"Launch Arguments, Env & Info.plist"_s, u"Ortam, Argümanlar & Info.plist"_s, l),
                              vantoSystemFont(12.5, QFont::Bold), c.accent, content));
    const QFont captionFont = vantoSystemFont(11);
    auto caption = [&](const QString &name, const QString &en, const QString &tr) {
        QLabel *shown = StudioWidgets::label(name, captionFont, VantoGlassTokens::textSecondary(), content);
        shown->setText(vantoText(en, tr, l));
        return shown;
    };
    // The setter is a member of the UI state and is connected directly, so the text goes there as
    // typed, without editDraft(). Since textEdited ignores setText(), the initial fill further
    // down does not call the setters.
    auto textField = [&](const QString &name, const QString &placeholder, void (CloneInspectorUIState::*setter)(const QString &)) {
        QLineEdit *field = StudioWidgets::glassField(name, placeholder, 7, 8, 5, content);
        QObject::connect(field, &QLineEdit::textEdited, state, setter);
        return field;
    };
    QLineEdit *env = textField(u"envField"_s,
                               StudioText::environmentExample(l),
                               &CloneInspectorUIState::setEnvText);
    layout->addLayout(captioned(caption(u"envCaption"_s, u"Environment Variables:"_s, u"Ortam Değişkenleri:"_s), env));
    // Under the field, as it is typed: names the save refuses, in red; loader variables, as a warning.
    QLabel *envNotice = StudioWidgets::label(u"envNotice"_s, vantoSystemFont(10.5), VantoGlassTokens::warning(), content);
    envNotice->setWordWrap(true);
    // Asks the state for the notice instead of taking the signal's text, so the same lambda serves
    // both the signal and the first call below. An empty notice hides the label, so it takes no
    // room under the field.
    const auto showEnvNotice = [envNotice, state, l] {
        const VariablesNotice notice = state->envNotice(l);
        envNotice->setText(notice.text);
        StudioWidgets::setTextColor(envNotice, notice.refuses ? VantoGlassTokens::danger() : VantoGlassTokens::warning());
        envNotice->setVisible(!notice.text.isEmpty());
    };
    QObject::connect(state, &CloneInspectorUIState::envTextChanged, envNotice, showEnvNotice);
    layout->addWidget(envNotice);
    // The caption and field share a widget of their own, unlike the other two pairs, because sync
    // hides them together and a bare layout cannot be hidden.
    auto *argsGroup = new QWidget(content);
    argsGroup->setObjectName(u"argumentsGroup"_s);
    auto *argsLayout = StudioWidgets::column(argsGroup, 3);
    QLabel *argsCaption = caption(u"argsCaption"_s, u"Command-line Arguments:"_s, u"Komut bağımsız değişkenleri:"_s);
    QLineEdit *args = textField(u"argsField"_s,
                                vantoText(u"Enter command-line arguments (optional)"_s, u"Komut satırı bağımsız değişkenlerini girin (isteğe bağlı)"_s, l),
                                &CloneInspectorUIState::setCustomArgsText);
    argsLayout->addWidget(argsCaption);
    argsLayout->addWidget(args);
    layout->addWidget(argsGroup);
    QLineEdit *plist = textField(u"plistField"_s,
                                 vantoText(u"Example: CFBundleDisplayName=Work Chat; (the name its autostart entry shows)"_s,
                                           u"Örnek: CFBundleDisplayName=İş Sohbeti; (otomatik başlatma kaydının gösterdiği ad)"_s, l),
                                 &CloneInspectorUIState::setInfoPlistText);
    layout->addLayout(captioned(caption(u"plistCaption"_s, u"Info.plist Overrides:"_s, u"Info.plist Geçersiz Kılmaları:"_s), plist));
    const auto launchSwitch = [&](const QString &name, const QString &en, const QString &tr, bool CloneInstance::*field) {
        return draftToggle(c, name, vantoText(en, tr, l), vantoSystemFont(11.5), VantoGlassTokens::textPrimary(), field, content);
    };
    QCheckBox *openWith = launchSwitch(u"openWithToggle"_s, u"Enable Open With & URL forwarding"_s,
                                       u"Open With ve URL geçişini etkinleştir"_s, &CloneInstance::enableOpenWithAndURLForwarding);
    QCheckBox *keepProxy = launchSwitch(u"keepDockProxyToggle"_s, u"Keep custom icon active in Dock (Proxy Mode)"_s,
                                        u"Özel ikonu Dock'ta aktif tut (Proxy Modu)"_s, &CloneInstance::keepDockProxy);
    keepProxy->setToolTip(StudioText::dockProxyExplained(l));
    QCheckBox *restart = launchSwitch(u"autoRestartToggle"_s, u"Auto-restart app after it exits"_s,
                                      u"Çıkışta otomatik yeniden başlat"_s, &CloneInstance::autoRestartOnExit);
    QCheckBox *startup = launchSwitch(u"launchAtStartupToggle"_s, u"Launch automatically when Parvel starts"_s,
                                      u"Parvel açıldığında otomatik başlat"_s, &CloneInstance::launchAtStartup);
    for (QCheckBox *box : {openWith, keepProxy, restart, startup})
        layout->addWidget(box);

    // The three texts are filled here and not in sync, so a draft change made elsewhere in the
    // inspector does not rewrite a field that is being typed in.
    env->setText(state->envText());
    // Setting the field's text does not go through the state's setter and so brings no
    // envTextChanged. Without this call, a stored text that deserves a notice would show none
    // until the next edit.
    showEnvNotice();
    args->setText(state->customArgsText());
    plist->setText(state->infoPlistText());
    auto sync = [=] {
        const CloneInstance &draft = state->draft();
        // Arguments, Open With, the dock proxy and auto-restart are shown only for application
        // clones. Environment, plist overrides and launch at startup stay visible for both kinds.
        const bool isApp = draft.kind == CloneKind::appInstance;
        argsGroup->setVisible(isApp);
        openWith->setVisible(isApp);
        keepProxy->setVisible(isApp);
        restart->setVisible(isApp);
        // setChecked() sends toggled on a change, which would write back into the draft that is
        // being shown. The blockers last until the lambda ends and then restore the earlier
        // blocking state by themselves.
        const QSignalBlocker b1(openWith), b2(keepProxy), b3(restart), b4(startup);
        openWith->setChecked(draft.enableOpenWithAndURLForwarding);
        keepProxy->setChecked(draft.keepDockProxy);
        restart->setChecked(draft.autoRestartOnExit);
        startup->setChecked(draft.launchAtStartup);
    };
    return followingDraft(state, content, sync);
}

// The switch stays in sight and the details below it appear only while the proxy is on. Turning it
// off changes isEnabled alone, so the scheme, host, port and bypass list are still there when it
// is turned on again.
QWidget *proxyCard(const Context &c)
{
    const auto [l, state, model, content, layout] = startCard(c, 9);
    // The switch's title is the card's heading: the symbol, then the title, in one colour.
    QHBoxLayout *switchRow = StudioWidgets::row(nullptr, 6);
    QWidget *proxySymbol = StudioWidgets::symbolView(u"proxyToggleSymbol"_s, u"network.badge.shield.half.filled"_s, 14, c.accent, content);
    QCheckBox *enable = StudioWidgets::toggle(u"proxyToggle"_s, vantoSystemFont(12, QFont::Bold), c.accent, content);
    enable->setText(vantoText(u"Per-Clone Proxy (HTTP / SOCKS5)"_s, u"Klona Özel Proxy (HTTP / SOCKS5)"_s, l));
    QObject::connect(enable, &QCheckBox::toggled, state,
                     [state](bool on) { editDraft(*state, [&](CloneInstance &d) { d.proxy.isEnabled = on; }); });
    switchRow->addWidget(proxySymbol);
    switchRow->addWidget(enable, 1);
    layout->addLayout(switchRow);

    auto *details = new QWidget(content);
    details->setObjectName(u"proxyDetails"_s);
    QVBoxLayout *detailsLayout = StudioWidgets::column(details, 9);
    QHBoxLayout *serverRow = StudioWidgets::row(nullptr, 6);
    QComboBox *scheme = StudioWidgets::popUpPicker(u"proxySchemePicker"_s, details);
    // In the order of proxySchemes, because the picked row is used as an index into that array
    // just below.
    scheme->addItems({u"HTTP"_s, u"HTTPS"_s, u"SOCKS5"_s});
    scheme->setFixedWidth(84);
    QObject::connect(scheme, &QComboBox::activated, state,
                     [state](int index) { editDraft(*state, [&](CloneInstance &d) { d.proxy.scheme = proxySchemes[index]; }); });
    auto *host = new QLineEdit(details);
    host->setObjectName(u"proxyHostField"_s);
    host->setPlaceholderText(u"127.0.0.1"_s);
    vantoGlassInputField(host, 7, 7, 5);
    QObject::connect(host, &QLineEdit::textEdited, state,
                     [state](const QString &text) { editDraft(*state, [&](CloneInstance &d) { d.proxy.host = text; }); });
    auto *port = new QLineEdit(details);
    port->setObjectName(u"proxyPortField"_s);
    port->setPlaceholderText(u"8080"_s);
    vantoGlassInputField(port, 7, 7, 5);
    port->setFixedWidth(60);
    // The port is edited as text held by the UI state, not as a member of the draft's proxy. It is
    // filled once here and is not touched by sync, so half-typed input is not replaced.
    port->setText(state->proxyPortText());
    QObject::connect(port, &QLineEdit::textEdited, state, &CloneInspectorUIState::setProxyPortText);
    serverRow->addWidget(scheme);
    serverRow->addWidget(host, 1);
    serverRow->addWidget(port);
    detailsLayout->addLayout(serverRow);
    QLabel *bypassCaption = StudioWidgets::label(u"bypassCaption"_s, vantoSystemFont(10.5), VantoGlassTokens::textSecondary(), details);
    bypassCaption->setText(vantoText(u"Bypass List (NO_PROXY):"_s, u"İstisna Listesi (NO_PROXY):"_s, l));
    QLineEdit *bypass = StudioWidgets::glassField(u"bypassField"_s, u"localhost,127.0.0.1,::1"_s, 7, 8, 4, details);
    QObject::connect(bypass, &QLineEdit::textEdited, state,
                     [state](const QString &text) { editDraft(*state, [&](CloneInstance &d) { d.proxy.bypassList = text; }); });
    detailsLayout->addLayout(captioned(bypassCaption, bypass));
    QLabel *note = StudioWidgets::label(u"proxyNote"_s, vantoSystemFont(10), VantoGlassTokens::textMuted(), details);
    note->setWordWrap(true);
    note->setText(vantoText(
        u"Applies natively to Qt WebEngine Web Apps, Chromium/Electron flags, and HTTP_PROXY/ALL_PROXY env vars."_s,
        u"Qt WebEngine Web Uygulamalarına, Chromium/Electron bayraklarına ve HTTP_PROXY/ALL_PROXY ortamına otomatik uygulanır."_s, l));
    detailsLayout->addWidget(note);
    layout->addWidget(details);

    const QColor accent = c.accent;
    auto sync = [=] {
        const CloneProxyConfig &proxy = state->draft().proxy;
        // Only the switch needs its signals blocked. The picker listens to activated and the text
        // fields to textEdited, and neither is sent when code changes the value.
        const QSignalBlocker blocker(enable);
        enable->setChecked(proxy.isEnabled);
        StudioWidgets::setTextColor(enable, proxy.isEnabled ? proxyOnColor : accent);
        StudioWidgets::setSymbol(proxySymbol, u"network.badge.shield.half.filled"_s, proxy.isEnabled ? proxyOnColor : accent);
        details->setVisible(proxy.isEnabled);
        // Turns the stored scheme into its row by its distance from the start of the array: http
        // gives 0, https 1 and socks5 2.
        scheme->setCurrentIndex(int(std::find(std::begin(proxySchemes), std::end(proxySchemes), proxy.scheme) - std::begin(proxySchemes)));
        // Skips the write when the text is already the same, as it is just after the user typed
        // it; setText() would otherwise move the cursor to the end in the middle of typing. The
        // bypass field follows the same rule.
        if (host->text() != proxy.host)
            host->setText(proxy.host);
        if (bypass->text() != proxy.bypassList)
            bypass->setText(proxy.bypassList);
    };
    return followingDraft(state, content, sync);
}

// Shows the command and the automation URL for the current draft in a body that is folded at
// first. The card's spacing is 0 so that the folded body leaves no gap under the button; the space
// between them is a margin of the body itself.
QWidget *launchCommandCard(const Context &c)
{
    const auto [l, state, model, content, layout] = startCard(c, 0);
    auto *disclosure = StudioWidgets::glassButton(u"launchCommandDisclosure"_s, u"chevron.left.forwardslash.chevron.right"_s,
                    vantoText(u"Launch Command & Automation URL"_s, u"Başlatma Komutu & Otomasyon Linki"_s, l), false, content);
    disclosure->setCheckable(true);
    disclosure->setFont(vantoSystemFont(11.5, QFont::Bold));
    StudioWidgets::setTextColor(disclosure, c.accent);
    layout->addWidget(disclosure);

    auto *body = new QWidget(content);
    body->setObjectName(u"launchCommandBody"_s);
    QVBoxLayout *bodyLayout = StudioWidgets::column(body, 8, {0, 8, 0, 0});
    auto *command = new CommandBlock(body);
    vantoPlainLabel(command, QString(), vantoMonospaced(vantoSystemFont(10)), VantoGlassTokens::textSecondary());
    command->setObjectName(u"launchCommandText"_s);
    command->setWordWrap(true);
    // Ignoring the width hint keeps a long command from widening the card and with it the whole
    // inspector. The label takes the width it is given and wraps the text within it.
    command->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    command->setContentsMargins(8, 8, 8, 8);
    VantoElidedLabel *url = middleElided(u"automationURLText"_s, vantoMonospaced(vantoSystemFont(10)), c.accent, 1, body);
    QHBoxLayout *copyRow = StudioWidgets::row(nullptr, 6);
    VantoStyledButton *copyCommand = StudioWidgets::glassButton(u"copyCommandButton"_s, u"doc.on.doc"_s,
                                                 vantoText(u"Copy Command"_s, u"Komutu Kopyala"_s, l), false, body);
    VantoStyledButton *copyURL =
        StudioWidgets::glassButton(u"copyURLButton"_s, u"link"_s, vantoText(u"Copy URL"_s, u"Deep-Link"_s, l), false, body);
    for (VantoStyledButton *button : {copyCommand, copyURL}) {
        button->setFont(vantoSystemFont(11));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        copyRow->addWidget(button);
    }
    // Copies the text the label holds at the click, so the clipboard gets the command on display,
    // not one worked out anew. The word for the message is translated at that moment, in the
    // model's current language.
    QObject::connect(copyCommand, &QAbstractButton::clicked, state, [model, command] {
        model->copyToClipboard(command->text(),
                               vantoText(u"launch command"_s, u"başlatma komutu"_s, model->language()));
    });
    QObject::connect(copyURL, &QAbstractButton::clicked, state,
                     [model, url] { model->copyToClipboard(url->text(), u"Deep-Link"_s); });
    bodyLayout->addWidget(command);
    bodyLayout->addWidget(url);
    bodyLayout->addLayout(copyRow);
    // Matches the disclosure button, which starts unchecked. The connection below only reacts to
    // changes, so it would not hide the body by itself.
    body->hide();
    layout->addWidget(body);
    QObject::connect(disclosure, &QAbstractButton::toggled, body, &QWidget::setVisible);

    // Runs on each draft change even while the body is folded, so the texts are already current
    // when it is opened.
    auto sync = [=] {
        const CloneInstance &draft = state->draft();
        command->setText(model->launchCommandPreview(draft));
        url->setText(model->deepLinkURL(draft));
    };
    return followingDraft(state, content, sync);
}

// Has no sync, as none of its buttons shows anything of the draft. Each handler reads the draft
// when it is clicked, so it acts on the clone as the inspector holds it then.
QWidget *maintenanceCard(const Context &c)
{
    const auto [l, state, model, content, layout] = startCard(c, 8);
    auto action = [&](const QString &name, const QString &symbol, const QString &en, const QString &tr) {
        VantoStyledButton *button = StudioWidgets::glassButton(name, symbol, vantoText(en, tr, l), false, content);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return button;
    };
    VantoStyledButton *clean = action(u"cleanCachesButton"_s, u"sparkles"_s, u"Clean Caches (Keep Logins)"_s,
                                      u"Önbelleği Temizle (Oturum Korunur)"_s);
    VantoStyledButton *backup = action(u"exportBackupButton"_s, u"square.and.arrow.up"_s, u"Export Portable Backup (.zip)…"_s,
                                       u"Taşınabilir Yedek Dışa Aktar (.zip)…"_s);
    VantoStyledButton *reset = action(u"resetDataButton"_s, u"eraser"_s, u"Reset Data"_s, u"Veriyi Sıfırla"_s);
    VantoStyledButton *remove = action(u"deleteCloneCardButton"_s, u"trash.fill"_s, u"Delete Clone…"_s, u"Klonu Sil…"_s);
    StudioWidgets::setTextColor(remove, VantoGlassTokens::danger());
    QObject::connect(clean, &QAbstractButton::clicked, state, [model, state] { model->cleanCache(state->draft()); });
    QObject::connect(backup, &QAbstractButton::clicked, state, [model, state] { model->exportCloneBackup(state->draft()); });
    QObject::connect(reset, &QAbstractButton::clicked, state, [model, state] { model->resetProfileData(state->draft()); });
    // The handler runs after this function has returned, so it keeps its own copy of the context
    // and not the reference parameter, which might dangle. The copy still refers to the same view
    // model and state, which therefore have to outlive the button.
    const Context context = c;
    QObject::connect(remove, &QAbstractButton::clicked, state, [context] { requestDelete(context); });
    layout->addWidget(clean);
    layout->addWidget(backup);
    QHBoxLayout *row = StudioWidgets::row(nullptr, 6);
    row->addWidget(reset);
    row->addWidget(remove);
    layout->addLayout(row);
    return content;
}

} // namespace

// The caller receives a widget without a parent and has to place it. The tab takes its language
// and accent from the context while it is being built, so captions that no sync refreshes change
// only when the tab is built again.
QWidget *advancedTab(const Context &c)
{
    auto *tab = new QWidget;
    tab->setObjectName(u"advancedTab"_s);
    QVBoxLayout *layout = StudioWidgets::column(tab, 12);
    // Elements of a braced list are evaluated from left to right, so the cards are built in the
    // order in which they are shown. Each builder returns bare content, and the glass card around
    // it is added here, the same for all.
    for (QWidget *content : {dataStorageCard(c), launchOptionsCard(c), proxyCard(c), launchCommandCard(c), maintenanceCard(c)})
        layout->addWidget(new VantoGlassCard(12, 14, content, tab));
    return tab;
}

} // namespace CloneInspectorTabs
