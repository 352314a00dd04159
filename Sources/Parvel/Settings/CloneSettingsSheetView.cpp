/*
 * Builds the settings dialog's widgets once, mostly without text, and from then on writes titles,
 * paths and switch states into those same widgets. A click goes to m_state or to the view model;
 * their change signals come back to render, showTab or applyLanguage, which read the current
 * values afresh instead of taking them from the signal. The header and the cards must all exist
 * before render runs, because it writes through the pointers their builders set. The preferences
 * page lives as long as the dialog and is merely hidden, while the version and logs panel is
 * replaced whenever showTab runs. Closing goes through the view model's show flag, so the dialog
 * can be closed from either side.
 */
#include "Parvel/Settings/CloneSettingsSheetView.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "VantoKit/Chrome/VantoBrandMark.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGlassCard.h"
#include "VantoKit/Chrome/VantoGroundBackground.h"
#include "VantoKit/Chrome/VantoSymbolButton.h"
#include "VantoKit/Chrome/VantoVersionAndLogsView.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Localization/VantoLanguageEnvironment.h"
#include "VantoKit/FoundationUI/Localization/VantoLanguagePicker.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

using StudioWidgets::column;

namespace {

QWidget *card(QWidget *content)
{
    return new VantoGlassCard(14, 14, content);
}

// The title stays empty here; render supplies it through setHeading, so a language change needs no
// new heading.
QWidget *accentHeading(const QString &objectName, const QString &symbol, const QColor &accent)
{
    return StudioWidgets::heading(objectName, symbol, QString(), vantoFont(VantoTextStyle::headline), accent);
}

// Finds the title label by name: a heading called "foldersHeading" must hold a label called
// "foldersHeadingTitle". The lookup runs on every render, so a heading's object name has to stay
// as it was when the heading was built.
void setHeading(QWidget *heading, const QString &title)
{
    heading->findChild<QLabel *>(heading->objectName() + u"Title"_s)->setText(title);
}

} // namespace

// m_state is constructed in the initializer list, with the signature check of the bundle's path
// already done, because the builders called in the body connect widgets to it.
CloneSettingsSheetView::CloneSettingsSheetView(CloneStudioViewModel &viewModel, VantoProductPalette palette, QColor accent,
                                               QWidget *parent, const CloneSettingsUIState::Studio &studio)
    : QDialog(parent)
    , m_viewModel(viewModel)
    , m_palette(palette)
    , m_accent(std::move(accent))
    , m_state(viewModel, studio.signatureCheck(studio.bundle.path()), studio.bundle)
{
    setObjectName(u"cloneSettingsSheet"_s);
    setWindowModality(Qt::WindowModal);
    setFixedSize(700, 560);

    // The ground and the sheet's column share one cell: the ground lies behind.
    auto *stack = new QGridLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(new VantoGroundBackground(m_palette), 0, 0);
    auto *front = new QWidget;
    QVBoxLayout *rows = column(front, 0);
    rows->addWidget(makeHeader());
    rows->addWidget(StudioWidgets::divider(Qt::Horizontal));
    // Holds both pages: the preferences scroll area, added below, and the log panel that showTab
    // appends when its tab is chosen. The stretch of 1 it gets in the outer column hands it all
    // the height the header leaves.
    m_body = StudioWidgets::column(nullptr, 0);
    m_preferences = new QScrollArea;
    m_preferences->setObjectName(u"preferencesScroll"_s);
    m_preferences->setFrameShape(QFrame::NoFrame);
    m_preferences->setWidgetResizable(true);
    m_preferences->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_preferences->setAutoFillBackground(false);
    m_preferences->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget turns on the widget's autoFillBackground, so it has to be switched
    // off after this call; done earlier, it would be undone and the ground would be covered.
    m_preferences->setWidget(makePreferences());
    // Transparent all through: the ground shows behind the cards.
    m_preferences->widget()->setAutoFillBackground(false);
    m_body->addWidget(m_preferences);
    rows->addLayout(m_body, 1);
    // Added to the cell after the ground, which puts it on top in the stacking order; the other
    // way round the ground would cover the controls.
    stack->addWidget(front, 0, 0);

    connect(&m_state, &CloneSettingsUIState::selectedTabChanged, this, &CloneSettingsSheetView::showTab);
    connect(&m_state, &CloneSettingsUIState::launchAtLoginChanged, this, &CloneSettingsSheetView::render);
    connect(&m_viewModel, &CloneStudioViewModel::settingsChanged, this, &CloneSettingsSheetView::render);
    connect(&m_viewModel, &CloneStudioViewModel::isSystemTrayAvailableChanged, this, &CloneSettingsSheetView::render);
    connect(&m_viewModel, &CloneStudioViewModel::dockUnavailableReasonChanged, this, &CloneSettingsSheetView::render);
    // A language change takes its own route because render alone cannot retranslate the log panel.
    connect(&m_viewModel, &CloneStudioViewModel::languageChanged, this, &CloneSettingsSheetView::applyLanguage);
    // Lets the view model close the sheet by clearing its flag. done() is called directly, since
    // the override of reject() would only write the same flag again, and the visibility test makes
    // the change a no-op for a sheet that is already hidden.
    connect(&m_viewModel, &CloneStudioViewModel::showSettingsSheetChanged, this, [this] {
        if (!m_viewModel.showSettingsSheet() && isVisible())
            done(QDialog::Rejected);
    });
    // Comes after all the builders, since it fills the labels they left empty and sets every
    // switch. showTab then puts the picker and the visible page in line with the tab held in
    // m_state.
    render();
    showTab();
}

// Escape, the window's own close and the header's close button all arrive here. The flag is
// cleared before the dialog closes, so it does not stay set for a sheet that is gone.
void CloneSettingsSheetView::reject()
{
    m_viewModel.setShowSettingsSheet(false);
    QDialog::reject();
}

QWidget *CloneSettingsSheetView::makeHeader()
{
    auto *header = new QWidget;
    header->setObjectName(u"settingsHeader"_s);
    QHBoxLayout *row = StudioWidgets::row(header, 10, {16, 16, 16, 16});
    auto *mark = new VantoBrandMark(24, VantoBrandMarkStyle::app(VantoAppIdentity::parvel));
    mark->setObjectName(u"settingsBrandMark"_s);
    row->addWidget(mark, 0, Qt::AlignVCenter);
    m_title = StudioWidgets::label(u"settingsTitle"_s, vantoSystemFont(15.5, QFont::Bold), VantoGlassTokens::textPrimary());
    // A longer language's title takes a second line rather than being cut.
    m_title->setWordWrap(true);
    row->addWidget(m_title, 1, Qt::AlignVCenter);
    // Two empty titles fix the number of segments; render fills them in the same order,
    // preferences first. The activated index is passed straight on as the tab, so the order of
    // segments must match the tab constants of CloneSettingsUIState.
    m_tabPicker = new StudioWidgets::SegmentedPicker(u"settingsTabPicker"_s, {QString(), QString()});
    m_tabPicker->setFixedWidth(260);
    // The picker does not switch pages itself: the choice goes to m_state, whose
    // selectedTabChanged signal runs showTab.
    connect(m_tabPicker, &StudioWidgets::SegmentedPicker::activated, &m_state, &CloneSettingsUIState::setSelectedTab);
    row->addWidget(m_tabPicker, 0, Qt::AlignVCenter);
    m_close = new VantoSymbolButton(u"xmark.circle.fill"_s, vantoSystemFont(18), VantoGlassTokens::textSecondary(), QString());
    m_close->setObjectName(u"settingsClose"_s);
    connect(m_close, &QAbstractButton::clicked, this, &CloneSettingsSheetView::reject);
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    return header;
}

QWidget *CloneSettingsSheetView::makePreferences()
{
    auto *body = new QWidget;
    body->setObjectName(u"preferencesBody"_s);
    QVBoxLayout *cards = StudioWidgets::column(body, 14, {16, 16, 16, 16});
    cards->addWidget(makeLanguageCard());
    cards->addWidget(makeFoldersCard());
    cards->addWidget(makeCommandLineCard());
    // Takes up spare height below the last card, so the cards keep their own height at the top
    // instead of being stretched.
    cards->addStretch();
    return body;
}

QCheckBox *CloneSettingsSheetView::makeToggle(const QString &objectName)
{
    return StudioWidgets::toggle(objectName, vantoFont(VantoTextStyle::body), VantoGlassTokens::textPrimary());
}

QWidget *CloneSettingsSheetView::makeLanguageCard()
{
    auto *content = new QWidget;
    QVBoxLayout *lines = column(content, 10);
    m_languageHeading = accentHeading(u"languageHeading"_s, u"globe"_s, m_accent);
    lines->addWidget(m_languageHeading);

    QHBoxLayout *languageRow = StudioWidgets::row(nullptr, 10);
    m_languageCaption = StudioWidgets::label(u"languageCaption"_s, vantoFont(VantoTextStyle::body), VantoGlassTokens::textSecondary());
    languageRow->addWidget(m_languageCaption);
    languageRow->addStretch();
    // The picker stores and announces the choice; the model takes it from the announcement.
    m_languagePicker = new VantoLanguagePicker(std::nullopt, m_viewModel.language(), false, {});
    m_languagePicker->setObjectName(u"languagePicker"_s);
    StudioWidgets::applyPopUpLook(m_languagePicker->comboBox());
    languageRow->addWidget(m_languagePicker);
    lines->addLayout(languageRow);

    // Makes a switch tied to one bool of ParvelSettings through a pointer to member. Both the
    // write on a click and the read in render use that pointer, so a further switch needs just one
    // more call here. The inner lambda copies the field because it outlives this function.
    const auto settingToggle = [&](const QString &objectName, bool ParvelSettings::*field, const QString &english,
                                   const QString &turkish) {
        QCheckBox *box = makeToggle(objectName);
        // Listens to clicked, not toggled: setChecked does not emit clicked, so render can set the
        // box without the value being written back as if the user had chosen it.
        connect(box, &QAbstractButton::clicked, this, [this, field](bool checked) { m_state.writeSetting(field, checked); });
        // Keeps both texts with the box, so that render can relabel it in either language.
        m_settingToggles.append({box, field, english, turkish});
        lines->addWidget(box);
    };
    settingToggle(u"showMenuBarToggle"_s, &ParvelSettings::showMenuBarController,
                  u"Show quick launcher icon in the system tray"_s, u"Sistem tepsisinde hızlı başlatıcı ikonunu göster"_s);
    // Belongs to the tray switch above it; render shows it only while the desktop has no system
    // tray. The switch itself stays usable, so the choice can still be saved.
    m_trayNote = StudioWidgets::label(u"showMenuBarNote"_s, vantoSystemFont(11), VantoGlassTokens::textSecondary());
    m_trayNote->setContentsMargins(24, 0, 0, 0); // under the switch's text, not its box
    lines->addWidget(m_trayNote);
    // Not part of m_settingToggles, because its value comes from m_state.launchAtLogin() and not
    // from a field of ParvelSettings. render therefore updates it separately.
    m_launchAtLogin = makeToggle(u"launchAtLoginToggle"_s);
    connect(m_launchAtLogin, &QAbstractButton::clicked, this, [this](bool checked) {
        m_state.changeLaunchAtLogin(checked);
        render(); // the box shows the desktop's answer, also when it did not change the state
    });
    lines->addWidget(m_launchAtLogin);
    // render finds this switch again by its field, to disable it when there is no dock.
    settingToggle(u"addToDockToggle"_s, &ParvelSettings::defaultAddToDock,
                  u"Automatically add new clones to the Dock"_s,
                  u"Yeni oluşturulan klonları otomatik olarak Dock'a ekle"_s);
    settingToggle(u"keepDockProxyToggle"_s, &ParvelSettings::defaultKeepDockProxy,
                  u"Enable Dock Proxy Mode by default for new clones"_s, u"Yeni klonlar için Dock Proxy Modunu varsayılan aç"_s);
    settingToggle(u"confirmResetToggle"_s, &ParvelSettings::confirmBeforeDeletingData,
                  u"Ask confirmation before resetting profile data"_s, u"Profil verisini sıfırlamadan önce onay iste"_s);
    return card(content);
}

// Builds a caption above a line with the path and two buttons. The four pointers are references to
// the caller's fields and are set here, so the same code serves both folders. The name is the stem
// of every object name and must not be empty, as its first character is read.
QWidget *CloneSettingsSheetView::makeFolderRow(const QString &name, QLabel *&caption, VantoElidedLabel *&path,
                                               VantoStyledButton *&choose, VantoStyledButton *&open)
{
    auto *folder = new QWidget;
    QVBoxLayout *lines = column(folder, 4);
    caption = StudioWidgets::label(name + u"Caption"_s, vantoSystemFont(11, QFont::DemiBold), VantoGlassTokens::textSecondary());
    lines->addWidget(caption);
    QHBoxLayout *row = StudioWidgets::row(nullptr, 8);
    path = new VantoElidedLabel;
    // Cuts a long path in the middle, so both its beginning and its last folder stay readable.
    path->setElideMode(Qt::ElideMiddle);
    path->setObjectName(name + u"Path"_s);
    path->setFont(vantoMonospaced(vantoSystemFont(11.5)));
    StudioWidgets::setTextColor(path, VantoGlassTokens::textPrimary());
    row->addWidget(path, 1);
    choose = new VantoGlassButtonStyle(QString());
    // Capitalises the stem inside the name: "output" is split into "O" and "utput", giving
    // "chooseOutputButton", and likewise "openOutputButton" below.
    choose->setObjectName(u"choose"_s + name.at(0).toUpper() + name.mid(1) + u"Button"_s);
    open = new VantoGlassButtonStyle(QString());
    open->setObjectName(u"open"_s + name.at(0).toUpper() + name.mid(1) + u"Button"_s);
    row->addWidget(choose);
    row->addWidget(open);
    lines->addLayout(row);
    return folder;
}

QWidget *CloneSettingsSheetView::makeFoldersCard()
{
    auto *content = new QWidget;
    QVBoxLayout *lines = column(content, 10);
    m_foldersHeading = accentHeading(u"foldersHeading"_s, u"folder.badge.checkmark"_s, m_accent);
    lines->addWidget(m_foldersHeading);
    lines->addWidget(makeFolderRow(u"output"_s, m_outputCaption, m_outputPath, m_chooseOutput, m_openOutput));
    lines->addWidget(makeFolderRow(u"profiles"_s, m_profilesCaption, m_profilesPath, m_chooseProfiles, m_openProfiles));
    // These connections must follow the two makeFolderRow calls, which are what give the button
    // pointers their values. The lambdas also drop the checked flag that clicked carries.
    connect(m_chooseOutput, &QAbstractButton::clicked, this, [this] { m_viewModel.chooseOutputDirectory(); });
    connect(m_openOutput, &QAbstractButton::clicked, this, [this] { m_viewModel.revealOutputFolder(); });
    connect(m_chooseProfiles, &QAbstractButton::clicked, this, [this] { m_viewModel.chooseDefaultProfilesDirectory(); });
    connect(m_openProfiles, &QAbstractButton::clicked, this, [this] { m_state.openProfilesFolder(); });

    QHBoxLayout *status = StudioWidgets::row(nullptr, 8);
    const QFont font = vantoSystemFont(11);
    // Sized to the height of the text's font and aligned to the top, so it sits beside the first
    // line when the text wraps. Its symbol and colour stay unset until render.
    m_signatureSymbol = new VantoSymbolView(QString(), QFontMetrics(font).height(), QColor());
    m_signatureSymbol->setObjectName(u"signatureSymbol"_s);
    status->addWidget(m_signatureSymbol, 0, Qt::AlignTop);
    m_signatureText = StudioWidgets::label(u"signatureText"_s, font, VantoGlassTokens::textSecondary());
    m_signatureText->setWordWrap(true);
    status->addWidget(m_signatureText, 1);
    lines->addLayout(status);
    return card(content);
}

QWidget *CloneSettingsSheetView::makeCommandLineCard()
{
    auto *content = new QWidget;
    QVBoxLayout *lines = column(content, 8);
    m_commandLineHeading = accentHeading(u"commandLineHeading"_s, u"terminal.fill"_s, m_accent);
    lines->addWidget(m_commandLineHeading);
    // Black at 28 percent opacity: 0.28 * 255 is 71.4, rounded to an alpha of 71.
    auto *block = new VantoGlassSurface(8, QColor(0, 0, 0, qRound(0.28 * 255)));
    block->setObjectName(u"commandLineBlock"_s);
    block->setContentsMargins(10, 10, 10, 10);
    QLabel *examples = StudioWidgets::label(u"commandLineExamples"_s, vantoMonospaced(vantoSystemFont(11)),
                                             VantoGlassTokens::textPrimary());
    // Set once, as the commands do not depend on the language; render changes only this card's
    // heading.
    examples->setText(CloneSettingsUIState::exampleCommands());
    // Lets the commands be selected by mouse or keyboard and copied from the label.
    examples->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QVBoxLayout *inside = column(block, 0);
    inside->addWidget(examples);
    lines->addWidget(block);
    return card(content);
}

// Brings the picker and the page in line with the selected tab; any value other than
// preferencesTab counts as the log tab. It may be called again for the same tab, which then simply
// makes a fresh log panel.
void CloneSettingsSheetView::showTab()
{
    const bool preferences = m_state.selectedTab() == CloneSettingsUIState::preferencesTab;
    m_tabPicker->setCurrentIndex(preferences ? CloneSettingsUIState::preferencesTab : CloneSettingsUIState::versionAndLogsTab);
    // The panel loads its history and log as it comes on screen: a new one every time.
    delete m_versionAndLogs;
    // A hidden widget takes no room in its layout, so the log panel gets the whole body while the
    // preferences are hidden.
    m_preferences->setVisible(preferences);
    if (preferences)
        return;
    m_versionAndLogs = new VantoVersionAndLogsView(
        u"Parvel"_s, VantoAppVersion::current(m_state.studioBundle()), m_viewModel.logger(), m_palette,
        m_viewModel.language(), defaultReleaseRecords(), {}, m_state.studioBundle());
    m_body->addWidget(m_versionAndLogs);
    // A widget added to a layout whose window is already on screen is not visible at once, so it
    // is shown explicitly.
    m_versionAndLogs->show();
}

// The preferences are retranslated in place by render. showTab runs only when a log panel exists,
// since only that has to be rebuilt.
void CloneSettingsSheetView::applyLanguage()
{
    render();
    // The panel is made in one language: a new one in the new language.
    if (m_versionAndLogs)
        showTab();
}

// Writes the whole current state into the widgets, whichever signal called it, so callers need not
// say what changed. It can run any number of times and must not trigger a write of its own, which
// is why the switches are set with their signals blocked.
void CloneSettingsSheetView::render()
{
    const VantoLanguage language = m_viewModel.language();
    vantoContentLayoutDirection(this, language); // a window of its own
    const auto text = [language](const QString &en, const QString &tr) { return vantoText(en, tr, language); };
    const ParvelSettings &settings = m_viewModel.settings();

    m_title->setText(u"Parvel · "_s + text(u"Settings & Logs"_s, u"Ayarlar & Loglar"_s));
    m_tabPicker->setTitles({text(u"Preferences"_s, u"Tercihler"_s), text(u"Version & Logs"_s, u"Sürüm & Loglar"_s)});
    m_close->setAccessibleName(text(u"Close"_s, u"Kapat"_s));

    setHeading(m_languageHeading, text(u"Language & General"_s, u"Dil ve Genel"_s));
    m_languageCaption->setText(text(u"Application Language"_s, u"Uygulama Dili"_s));
    m_languagePicker->setLanguage(language);
    for (const SettingToggle &toggle : std::as_const(m_settingToggles)) {
        // setChecked would emit toggled when the value differs; blocking it for this pass keeps an
        // update from the model from looking like a change made in the sheet.
        const QSignalBlocker blocker(toggle.box);
        toggle.box->setText(text(toggle.english, toggle.turkish));
        // Reads the bool the stored pointer names: for confirmResetToggle this is
        // settings.confirmBeforeDeletingData.
        toggle.box->setChecked(settings.*toggle.field);
    }
    m_trayNote->setText(text(u"This desktop shows no tray icons."_s, u"Bu masaüstü tepsi simgelerini göstermiyor."_s));
    m_trayNote->setVisible(!m_viewModel.isSystemTrayAvailable());
    // Has to come after the loop above, whose result it overrides. With defaultAddToDock true and
    // a reason given, the box is first checked, then unchecked and disabled here, with the reason
    // as its tooltip. The saved setting is left alone, so once the reason is empty the next render
    // checks and enables the box again.
    for (const SettingToggle &toggle : std::as_const(m_settingToggles)) {
        if (toggle.field != &ParvelSettings::defaultAddToDock)
            continue;
        const QString noDock = m_viewModel.dockUnavailableReason();
        toggle.box->setEnabled(noDock.isEmpty());
        toggle.box->setToolTip(noDock);
        // Without a dock nothing is pinned, whatever the saved setting says: the box shows so.
        if (!noDock.isEmpty()) {
            const QSignalBlocker blocker(toggle.box);
            toggle.box->setChecked(false);
        }
    }
    {
        const QSignalBlocker blocker(m_launchAtLogin);
        m_launchAtLogin->setText(text(u"Launch Parvel at login"_s, u"Oturum açılışında Parvel'i başlat"_s));
        m_launchAtLogin->setChecked(m_state.launchAtLogin());
    }

    setHeading(m_foldersHeading, text(u"Shortcuts & Data Profiles"_s, u"Kısayollar ve Veri Klasörü"_s));
    m_outputCaption->setText(text(u"Generated .app Shortcuts Folder:"_s, u"Oluşturulan .app Kısayollar Klasörü:"_s));
    m_outputPath->setText(settings.defaultOutputDirectoryPath);
    m_profilesCaption->setText(
        text(u"Default Clone Data Profiles Root:"_s, u"Varsayılan Klon Veri Klasörü Kökü:"_s));
    m_profilesPath->setText(settings.defaultProfilesDirectoryPath);
    for (VantoStyledButton *choose : {m_chooseOutput, m_chooseProfiles})
        choose->setTitle(text(u"Choose…"_s, u"Seç…"_s));
    for (VantoStyledButton *open : {m_openOutput, m_openProfiles})
        open->setTitle(text(u"Open"_s, u"Aç"_s));
    // Symbol, colour and text come from a single result, so they cannot disagree about the
    // signature's status.
    const CloneSettingsUIState::SignatureLine signature = CloneSettingsUIState::signatureLine(m_state.signatureStatus(), language);
    m_signatureSymbol->setSymbolName(signature.symbol);
    m_signatureSymbol->setColor(signature.color);
    m_signatureText->setText(signature.text);

    setHeading(m_commandLineHeading, text(u"Headless Companion CLI (parvel-cli)"_s, u"Komut Satırı Aracı (parvel-cli)"_s));
}
