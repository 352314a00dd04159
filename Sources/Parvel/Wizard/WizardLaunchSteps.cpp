/*
 * Builds three parts of the wizard: the card of copies, the Dock effects page and the page of
 * launch options. Each public function returns a new card wired to the sheet's
 * CreateWizardUIState. The state holds the values, so a page can be thrown away and built again
 * without losing them. Editing controls write the user's action to the state, and the state's
 * change signal makes them show its value again. Notices and rows that depend on a value listen to
 * the same signals.
 */
#include "Parvel/Wizard/WizardPages.h"

#include "Parvel/Editors/DockEffectsEditorView.h"
#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/StudioText.h"
#include "Parvel/ViewModel/Wizard/WizardSubmission.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "Parvel/Wizard/CreateCloneWizardSheet.h"
#include "Parvel/Wizard/MultiCopyCard.h"
#include "ParvelCore/Model/AppearanceOverride.h"
#include "ParvelCore/Model/CloneOptionParser.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGlassCard.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Design/VantoProductPalette.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace WizardPages {

namespace {

// The position in this table is the picker's item index: step3AdvancedLaunchOptions() adds the
// titles in this order, writes strategies[index] on a choice and searches the table to show the
// state's value. Changing the order here changes the picker with it.
constexpr IsolationStrategy strategies[] = {IsolationStrategy::autoDetect,      IsolationStrategy::chromiumProfile,
                                            IsolationStrategy::electronProfile, IsolationStrategy::geckoProfile,
                                            IsolationStrategy::homeOverride,    IsolationStrategy::systemLaunch,
                                            IsolationStrategy::apfsBundleClone};
// Used like the strategies, but the picker's handler checks its index against a literal 3, which
// has to grow with this table.
constexpr AppearanceOverride appearances[] = {AppearanceOverride::followSystem, AppearanceOverride::light, AppearanceOverride::dark};
// The titles in proxySection() are written by hand in this same order, and its two bounds are the
// literal 3. A new scheme needs an entry here, a title there and both bounds raised.
constexpr CloneProxyScheme proxySchemes[] = {CloneProxyScheme::http, CloneProxyScheme::https, CloneProxyScheme::socks5};
// Red 56, green 232 and blue 255 of 255, for the proxy toggle's text while the proxy is on.
const QColor proxyOnColor = QColor::fromRgbF(56 / 255.0, 232 / 255.0, 1.0);

// The Dock effects editor gets this fixed accent, whereas the copies card takes the sheet's own.
QColor studioAccent() { return VantoProductPalette(VantoProductPalette::deepCobalt).accentColor(); }

// The title (medium 11.5, 175 wide, trailing) before the content, spacing 10.
QWidget *labeledFieldRow(const QString &objectName, const QString &title, QWidget *content)
{
    auto *row = new QWidget;
    row->setObjectName(objectName);
    QHBoxLayout *layout = StudioWidgets::row(row, 10);
    QLabel *caption = StudioWidgets::label(objectName + u"Title"_s, vantoSystemFont(11.5, QFont::Medium), VantoGlassTokens::textSecondary());
    caption->setText(title);
    // One width for every caption lines up the fields of different rows. Rows with an empty title
    // rely on it to place a notice under the field above.
    StudioWidgets::setCaptionWidth(caption, 175);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(caption);
    layout->addWidget(content, 1);
    return row;
}

// A row of widgets without margins.
QWidget *inRow(int spacing, std::initializer_list<QWidget *> widgets, bool trailingStretch = false)
{
    auto *row = new QWidget;
    QHBoxLayout *layout = StudioWidgets::row(row, spacing);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    // The stretch takes the spare width, so the widgets stay together at the leading edge instead
    // of being spread over the row.
    if (trailingStretch)
        layout->addStretch(1);
    return row;
}

// A text field bound to one text of the state: typing writes it, a change shows it.
QLineEdit *boundField(CreateWizardUIState *state, const QString &objectName, const QString &placeholder,
                      const QString &(CreateWizardUIState::*read)() const, void (CreateWizardUIState::*write)(const QString &),
                      void (CreateWizardUIState::*changed)())
{
    QLineEdit *field = StudioWidgets::glassField(objectName, placeholder);
    // textEdited fires for typing only, so text that show() puts into the field is not written
    // back to the state.
    QObject::connect(field, &QLineEdit::textEdited, state, write);
    const auto show = [field, state, read] { StudioWidgets::showText(field, (state->*read)()); };
    // With the field as context object the connection ends when the field is destroyed, even
    // though the state lives on. The lambda holds copies of the pointers because it runs long
    // after this function has returned.
    QObject::connect(state, changed, field, show);
    show();
    return field;
}

QCheckBox *boundToggle(CreateWizardUIState *state, const QString &objectName, const QString &text, const QFont &font,
                       const QColor &color, bool (CreateWizardUIState::*read)() const, void (CreateWizardUIState::*write)(bool),
                       void (CreateWizardUIState::*changed)())
{
    QCheckBox *box = StudioWidgets::toggle(objectName, font, color);
    box->setText(text);
    // Set before toggled is connected, so the first value is not written back. Later the circle of
    // toggled, write, changed and setChecked() ends by itself, because setChecked() emits nothing
    // when the check stays the same.
    box->setChecked((state->*read)());
    QObject::connect(box, &QCheckBox::toggled, state, write);
    QObject::connect(state, changed, box, [box, state, read] { box->setChecked((state->*read)()); });
    return box;
}

// The state takes the proxy config only as a whole. Changing a copy of the current one keeps the
// other fields: typing a host leaves the scheme and the on/off flag as they were. `change` is run
// before this returns, so callers may capture locals by reference.
void editProxy(CreateWizardUIState *state, const std::function<void(CloneProxyConfig &)> &change)
{
    CloneProxyConfig proxy = state->proxy();
    change(proxy);
    state->setProxy(proxy);
}

// The toggle, scheme and host are parts of one CloneProxyConfig, so they are written through
// editProxy() and shown together by the single sync lambda.
QWidget *proxySection(CreateWizardUIState *state, VantoLanguage l)
{
    auto *section = new QWidget;
    section->setObjectName(u"proxySection"_s);
    QVBoxLayout *layout = StudioWidgets::column(section, 8);
    QCheckBox *toggle = StudioWidgets::toggle(u"proxyToggle"_s, vantoSystemFont(12, QFont::DemiBold), VantoGlassTokens::textPrimary());
    toggle->setText(vantoText(u"Route this clone through a dedicated Proxy (HTTP / HTTPS / SOCKS5)"_s,
                              u"Bu klonu özel bir Proxy üzerinden geçir (HTTP / HTTPS / SOCKS5)"_s, l));
    QObject::connect(toggle, &QCheckBox::toggled, state, [state](bool on) { editProxy(state, [on](CloneProxyConfig &p) { p.isEnabled = on; }); });
    layout->addWidget(toggle);

    QComboBox *scheme = StudioWidgets::popUpPicker(u"proxySchemePicker"_s);
    scheme->addItems({u"HTTP"_s, u"HTTPS"_s, u"SOCKS5"_s});
    scheme->setFixedWidth(90);
    // activated fires for the user's choice only, so setCurrentIndex() in sync does not write to
    // the state. The bound keeps the table read in range.
    QObject::connect(scheme, &QComboBox::activated, state, [state](int index) {
        if (index >= 0 && index < 3)
            editProxy(state, [index](CloneProxyConfig &p) { p.scheme = proxySchemes[index]; });
    });
    QLineEdit *host = StudioWidgets::glassField(u"proxyHostField"_s, u"127.0.0.1"_s);
    QObject::connect(host, &QLineEdit::textEdited, state,
                     [state](const QString &text) { editProxy(state, [&](CloneProxyConfig &p) { p.host = text; }); });
    // The state keeps the port as a text of its own, apart from the config edited by editProxy().
    // It is therefore bound directly, and sync leaves it alone.
    QLineEdit *port = boundField(state, u"proxyPortField"_s, u"8080"_s, &CreateWizardUIState::proxyPortText,
                                 &CreateWizardUIState::setProxyPortText, &CreateWizardUIState::proxyPortTextChanged);
    port->setFixedWidth(72);
    QWidget *server = labeledFieldRow(u"proxyServerRow"_s, vantoText(u"Proxy Server:"_s, u"Proxy Sunucusu:"_s, l),
                                      inRow(6, {scheme, host, port}));
    layout->addWidget(server);

    // Captured by value, as the lambda outlives this function's local pointers; the widgets and
    // the state they point to live on.
    const auto sync = [=] {
        const CloneProxyConfig &proxy = state->proxy();
        toggle->setChecked(proxy.isEnabled);
        StudioWidgets::setTextColor(toggle, proxy.isEnabled ? proxyOnColor : VantoGlassTokens::textPrimary());
        // Off hides the server row; what it holds stays.
        server->setVisible(proxy.isEnabled);
        // Turns the scheme back into its item index, so socks5 selects item 2. A scheme missing
        // from the table would leave the picker as it is.
        for (int index = 0; index < 3; ++index)
            if (proxySchemes[index] == proxy.scheme)
                scheme->setCurrentIndex(index);
        StudioWidgets::showText(host, proxy.host);
    };
    QObject::connect(state, &CreateWizardUIState::proxyChanged, section, sync);
    sync();
    return section;
}

} // namespace

// The card knows nothing of the sheet: its folder buttons call the lambda, which passes the copy's
// index and the suggested name on to chooseDataFolder(). The lambda keeps a pointer to the sheet,
// so the sheet must live as long as the card.
QWidget *multiCopyCard(CreateCloneWizardSheet &sheet)
{
    CreateCloneWizardSheet *owner = &sheet;
    auto *copies = new MultiCopyCard(sheet.uiState(), sheet.viewModel().language(), sheet.accent(),
                                     [owner](int index, const QString &suggestedName) { owner->chooseDataFolder(index, suggestedName); });
    auto *card = new VantoGlassCard(14, 14, copies);
    card->setObjectName(u"copiesCard"_s);
    return card;
}

// The editor starts with the state's present effects and preview inputs. From then on its edits go
// to setDockEffects(), and a change of the effects from elsewhere is handed back through
// setEffects().
QWidget *step2DockEffects(CreateCloneWizardSheet &sheet)
{
    CreateWizardUIState *state = &sheet.uiState();
    ClonePreviewInputs preview = previewInputs(*state);
    auto *editor = new DockEffectsEditorView(state->dockEffects(), preview, sheet.viewModel().language(), false, studioAccent());
    editor->setObjectName(u"dockEffectsEditor"_s);
    QObject::connect(editor, &DockEffectsEditorView::effectsEdited, state, &CreateWizardUIState::setDockEffects);
    QObject::connect(state, &CreateWizardUIState::dockEffectsChanged, editor, [editor, state] { editor->setEffects(state->dockEffects()); });
    // The inputs are gathered afresh on each call, since they depend on several values of the
    // state. A new value that previewInputs() reads needs its signal in the list below, or the
    // preview would lag behind.
    const auto updatePreview = [editor, state] { editor->setPreviewInputs(previewInputs(*state)); };
    for (auto signal : {&CreateWizardUIState::kindChanged, &CreateWizardUIState::selectedAppChanged,
                        &CreateWizardUIState::customBaseNameChanged, &CreateWizardUIState::webURLChanged,
                        &CreateWizardUIState::iconStyleChanged})
        QObject::connect(state, signal, editor, updatePreview);
    auto *card = new VantoGlassCard(16, 14, editor);
    card->setObjectName(u"step2Page"_s);
    return card;
}

// Builds the page from top to bottom; the order of the addWidget() calls is the order on screen.
// Rows that depend on the kind of clone are kept in variables, because showForKind at the end
// switches them. A new row for applications only has to join that list too.
QWidget *step3AdvancedLaunchOptions(CreateCloneWizardSheet &sheet)
{
    CreateWizardUIState *state = &sheet.uiState();
    CreateCloneWizardSheet *owner = &sheet;
    const VantoLanguage l = sheet.viewModel().language();
    // The language is fixed when the page is built; for another one the page has to be built
    // again.
    const auto text = [l](const QString &en, const QString &tr) { return vantoText(en, tr, l); };
    auto *content = new QWidget;
    QVBoxLayout *layout = StudioWidgets::column(content, 12);

    QLabel *headerText = StudioWidgets::label(u"launchOptionsHeaderText"_s, vantoSystemFont(11.5), VantoGlassTokens::textSecondary());
    headerText->setWordWrap(true);
    headerText->setText(text(u"Advanced Launch Options — Configure storage path, env vars, CLI args, Info.plist overrides & Open With forwarding."_s,
                             u"Gelişmiş Başlatma Seçenekleri — Veri yolu, ortam değişkenleri, CLI argümanları, Info.plist geçersiz kılmaları ve Open With ayarları."_s));
    QWidget *header = inRow(8, {StudioWidgets::symbolView(u"launchOptionsSymbol"_s, u"checkmark.seal.fill"_s, 14, VantoGlassTokens::success()),
                                headerText});
    header->setObjectName(u"launchOptionsHeader"_s);
    layout->addWidget(header);

    QComboBox *strategy = StudioWidgets::popUpPicker(u"strategyPicker"_s);
    for (IsolationStrategy each : strategies)
        strategy->addItem(title(each, l));
    // Wide enough for the longest title.
    strategy->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QObject::connect(strategy, &QComboBox::activated, state, [state](int index) {
        if (index >= 0 && index < int(std::size(strategies)))
            state->setStrategy(strategies[index]);
    });
    const auto showStrategy = [strategy, state] {
        // The distance from the start of the table is the item index: geckoProfile gives 3. A
        // strategy not in the table would give 7, one past the last item, and the picker would
        // then show no selection.
        strategy->setCurrentIndex(int(std::find(std::begin(strategies), std::end(strategies), state->strategy()) - std::begin(strategies)));
    };
    QObject::connect(state, &CreateWizardUIState::strategyChanged, strategy, showStrategy);
    showStrategy();
    QWidget *strategyRow = labeledFieldRow(u"strategyRow"_s, text(u"Data Storage Mode:"_s, u"Veri Depolama Modu:"_s),
                                           inRow(0, {strategy}, true));
    layout->addWidget(strategyRow);

    QLineEdit *dataPath = boundField(state, u"dataPathField"_s, text(u"Data storage folder root"_s, u"Veri Depolama Yolu"_s),
                                     &CreateWizardUIState::sharedDataRootPath, &CreateWizardUIState::setSharedDataRootPath,
                                     &CreateWizardUIState::sharedDataRootPathChanged);
    VantoStyledButton *browse = StudioWidgets::glassButton(u"browseDataPathButton"_s, QString(), text(u"Browse"_s, u"Gözat"_s));
    QObject::connect(browse, &QAbstractButton::clicked, owner, &CreateCloneWizardSheet::chooseSharedDataRoot);
    layout->addWidget(labeledFieldRow(u"dataPathRow"_s, text(u"Data Storage Path:"_s, u"Veri Depolama Yolu:"_s), inRow(6, {dataPath, browse})));
    // Under the field, as it is typed: a path that is no full folder once "~" is expanded.
    QLabel *dataPathProblem = StudioWidgets::label(u"dataPathProblem"_s, vantoSystemFont(11), VantoGlassTokens::warning());
    dataPathProblem->setWordWrap(true);
    QWidget *dataPathProblemRow = labeledFieldRow(u"dataPathProblemRow"_s, QString(), dataPathProblem);
    // No problem means no value, and then the whole row is hidden rather than left as an empty
    // line. This runs for each change of the path, whether typed or set by other code.
    const auto showDataPathProblem = [dataPathProblem, dataPathProblemRow, state, l] {
        const std::optional<QString> problem = dataStoragePathProblem(state->sharedDataRootPath(), l);
        dataPathProblem->setText(problem.value_or(QString()));
        dataPathProblemRow->setVisible(problem.has_value());
    };
    QObject::connect(state, &CreateWizardUIState::sharedDataRootPathChanged, dataPathProblem, showDataPathProblem);
    showDataPathProblem();
    layout->addWidget(dataPathProblemRow);

    QCheckBox *isolate = boundToggle(state, u"isolateToggle"_s,
                                     text(u"Full Account Isolation — isolate Virtual HOME, ~/.gemini / ~/.claude / ~/.cursor & keyring (recommended for fresh login)"_s,
                                          u"Tam Hesap İzolasyonu — Sanal HOME, ~/.gemini / ~/.claude / ~/.cursor ve anahtarlığı ayır (yeni hesapla açılış için önerilir)"_s),
                                     vantoSystemFont(12, QFont::DemiBold), VantoGlassTokens::success(), &CreateWizardUIState::isolateHomeAndKeyring,
                                     &CreateWizardUIState::setIsolateHomeAndKeyring, &CreateWizardUIState::isolateHomeAndKeyringChanged);
    layout->addWidget(isolate);
    layout->addWidget(boundToggle(state, u"eraseToggle"_s,
                                  text(u"Automatically erase this shortcut's data when the app closes"_s,
                                       u"Uygulama kapandığında bu kısayolun verilerini otomatik olarak sil"_s),
                                  vantoSystemFont(12), VantoGlassTokens::warning(), &CreateWizardUIState::eraseDataOnExit,
                                  &CreateWizardUIState::setEraseDataOnExit, &CreateWizardUIState::eraseDataOnExitChanged));

    layout->addWidget(labeledFieldRow(
        u"envVarsRow"_s, text(u"Environment Variables:"_s, u"Ortam Değişkenleri:"_s),
        boundField(state, u"envVarsField"_s, StudioText::environmentExample(l),
                   &CreateWizardUIState::envVarsText, &CreateWizardUIState::setEnvVarsText, &CreateWizardUIState::envVarsTextChanged)));
    // Under the field, as it is typed: names the creation refuses, in red; loader variables, as a warning.
    QLabel *envNotice = StudioWidgets::label(u"envVarsNotice"_s, vantoSystemFont(11), VantoGlassTokens::warning());
    envNotice->setWordWrap(true);
    QWidget *envNoticeRow = labeledFieldRow(u"envVarsNoticeRow"_s, QString(), envNotice);
    // The text is parsed again on every change, and the notice decides both wording and colour:
    // `refuses` picks the danger colour, otherwise the warning colour is used. An empty text hides
    // the whole row, so no gap is left under the field.
    const auto showEnvNotice = [envNotice, envNoticeRow, state, l] {
        const VariablesNotice notice = variablesNotice(CloneOptionParser::parseKeyValuePairs(state->envVarsText()), l);
        envNotice->setText(notice.text);
        StudioWidgets::setTextColor(envNotice, notice.refuses ? VantoGlassTokens::danger() : VantoGlassTokens::warning());
        envNoticeRow->setVisible(!notice.text.isEmpty());
    };
    QObject::connect(state, &CreateWizardUIState::envVarsTextChanged, envNotice, showEnvNotice);
    showEnvNotice();
    layout->addWidget(envNoticeRow);
    // Kept in a variable, unlike the rows for environment variables and Info.plist overrides,
    // because a web app hides it.
    QWidget *cliRow = labeledFieldRow(
        u"cliArgsRow"_s, text(u"Command-line Arguments:"_s, u"Komut bağımsız değişkenleri:"_s),
        boundField(state, u"cliArgsField"_s,
                   text(u"Enter command-line arguments (optional)"_s, u"Komut satırı bağımsız değişkenlerini girin (isteğe bağlı)"_s),
                   &CreateWizardUIState::cliArgsText, &CreateWizardUIState::setCliArgsText, &CreateWizardUIState::cliArgsTextChanged));
    layout->addWidget(cliRow);
    layout->addWidget(labeledFieldRow(
        u"infoPlistRow"_s, text(u"Info.plist Overrides:"_s, u"Info.plist Geçersiz Kılmaları:"_s),
        boundField(state, u"infoPlistField"_s,
                   text(u"Example: CFBundleDisplayName=Work Chat; (the name its autostart entry shows)"_s,
                        u"Örnek: CFBundleDisplayName=İş Sohbeti; (otomatik başlatma kaydının gösterdiği ad)"_s),
                   &CreateWizardUIState::infoPlistOverridesText, &CreateWizardUIState::setInfoPlistOverridesText,
                   &CreateWizardUIState::infoPlistOverridesTextChanged)));

    auto *openWith = new QWidget;
    openWith->setObjectName(u"openWithBox"_s);
    QVBoxLayout *openWithLayout = StudioWidgets::column(openWith, 4);
    openWithLayout->addWidget(boundToggle(state, u"openWithToggle"_s,
                                          text(u"Enable Open With and URL forwarding"_s, u"Open With ve URL geçişini etkinleştir"_s),
                                          vantoSystemFont(12, QFont::Medium), VantoGlassTokens::textPrimary(),
                                          &CreateWizardUIState::enableOpenWithAndURLForwarding,
                                          &CreateWizardUIState::setEnableOpenWithAndURLForwarding,
                                          &CreateWizardUIState::enableOpenWithAndURLForwardingChanged));
    QLabel *help = StudioWidgets::label(u"openWithHelp"_s, vantoSystemFont(10.5), VantoGlassTokens::textSecondary());
    help->setWordWrap(true);
    help->setText(text(u"Gives this clone's menu entry the source app's file and link types (MimeType), so the file manager lists it under 'Open With' and it can open links, alongside the original app."_s,
                       u"Bu klonun menü girdisine kaynak uygulamanın dosya ve bağlantı türlerini (MimeType) verir; böylece dosya yöneticisi onu 'Birlikte Aç' altında listeler ve klon, orijinal uygulamanın yanında bağlantıları da açabilir."_s));
    openWithLayout->addWidget(help);
    layout->addWidget(openWith);

    QWidget *firstDivider = StudioWidgets::divider(Qt::Horizontal);
    firstDivider->setObjectName(u"proxyDividerAbove"_s);
    layout->addWidget(firstDivider);
    layout->addWidget(proxySection(state, l));
    QWidget *secondDivider = StudioWidgets::divider(Qt::Horizontal);
    secondDivider->setObjectName(u"proxyDividerBelow"_s);
    layout->addWidget(secondDivider);

    const QFont bottomFont = vantoSystemFont(11.5);
    QLabel *appearanceLabel = StudioWidgets::label(u"appearanceLabel"_s, bottomFont, VantoGlassTokens::textPrimary());
    appearanceLabel->setText(text(u"Appearance"_s, u"Tema"_s));
    QComboBox *appearance = StudioWidgets::popUpPicker(u"appearancePicker"_s);
    for (AppearanceOverride each : appearances)
        appearance->addItem(title(each, l));
    QObject::connect(appearance, &QComboBox::activated, state, [state](int index) {
        if (index >= 0 && index < 3)
            state->setAppearance(appearances[index]);
    });
    // The tooltip depends on the chosen appearance, so it is renewed together with the selection
    // instead of being set once.
    const auto showAppearance = [appearance, state, l] {
        appearance->setCurrentIndex(int(std::find(std::begin(appearances), std::end(appearances), state->appearance()) - std::begin(appearances)));
        // What the switch can do on Linux: only programs drawn with GTK follow it.
        appearance->setToolTip(linuxEffect(state->appearance(), l));
    };
    QObject::connect(state, &CreateWizardUIState::appearanceChanged, appearance, showAppearance);
    showAppearance();
    // The picker itself is 240 wide, its visible label before it.
    appearance->setFixedWidth(240);
    QWidget *appearanceBox = inRow(6, {appearanceLabel, appearance});
    appearanceBox->setObjectName(u"appearanceRow"_s);
    QCheckBox *dockProxy = boundToggle(state, u"dockProxyToggle"_s, text(u"Dock Proxy"_s, u"Dock Vekili"_s), bottomFont, VantoGlassTokens::textPrimary(),
                                       &CreateWizardUIState::keepDockProxy, &CreateWizardUIState::setKeepDockProxy,
                                       &CreateWizardUIState::keepDockProxyChanged);
    dockProxy->setToolTip(StudioText::dockProxyExplained(l));
    QCheckBox *autoRestart = boundToggle(state, u"autoRestartToggle"_s, text(u"Auto-Restart"_s, u"Oto-Yeniden Başlat"_s), bottomFont,
                                         VantoGlassTokens::textPrimary(), &CreateWizardUIState::autoRestartOnExit,
                                         &CreateWizardUIState::setAutoRestartOnExit, &CreateWizardUIState::autoRestartOnExitChanged);
    // The appearance picker stays for both kinds of clone, while the two toggles are hidden for a
    // web app. The stretch then keeps the picker at the leading edge.
    QWidget *bottom = inRow(14, {appearanceBox, dockProxy, autoRestart}, true);
    bottom->setObjectName(u"bottomRow"_s);
    layout->addWidget(bottom);

    // Rows of application clones only; their values stay while a web app is shown.
    const QList<QWidget *> appOnly{strategyRow, isolate, cliRow, openWith, dockProxy, autoRestart};
    // The list is copied into the lambda, as the local one ends with this function. Only
    // visibility changes here: a hidden control stays connected, so switching to a web app and
    // back shows the same values. The erase toggle, the storage path and the proxy are not in the
    // list and stay for both kinds.
    const auto showForKind = [appOnly, state] {
        for (QWidget *widget : appOnly)
            widget->setVisible(state->kind() == CloneKind::appInstance);
    };
    QObject::connect(state, &CreateWizardUIState::kindChanged, content, showForKind);
    // Called once the rows are in the page's layout, because showing a widget that has no parent
    // would open it as a window of its own.
    showForKind();

    auto *card = new VantoGlassCard(16, 14, content);
    card->setObjectName(u"step3Page"_s);
    return card;
}

} // namespace WizardPages
