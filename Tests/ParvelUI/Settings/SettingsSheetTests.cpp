/*
 * Works the settings sheet through clicks on its named controls and checks what reaches the model,
 * settings.json, the autostart entry and the drawn sheet. The fixture makes one model per test,
 * and open() puts a new sheet over it, so settings and language carry over from one opened sheet
 * to the next. Saves run on a worker, so the file is read through storedSettings(), which waits
 * for them first. Texts and ticks are read from the widgets, and many tests also save a picture of
 * the sheet.
 */
#include "ParvelStudioModel/StudioTesting.h"
#include "ParvelUI/Settings/ReleaseBundle.h"
#include "ParvelUI/ViewTesting.h"

#include "Parvel/Settings/CloneSettingsSheetView.h"
#include "Platform/Desktop/AutostartEntry.h"
#include "Support/FakeDock.h"
#include "Support/FileManagerProbe.h"
#include "Support/LanguageEnvironment.h"
#include "VantoKit/Chrome/VantoStyledButton.h"
#include "VantoKit/Chrome/VantoVersionLogsViewState.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/FoundationUI/Localization/VantoLanguagePicker.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Status = VantoCodeSignatureStatus;

// Makes a signature check with a fixed answer, whatever path it is asked about. The status is
// captured by value, because the argument may be a temporary that is gone by the time the sheet
// asks.
CloneSettingsUIState::Studio::SignatureCheck answering(const Status &status)
{
    return [status](const QString &) { return status; };
}

// The settings sheet over the real model on a temporary store, with the studio's bundle in
// the temporary home and the menu-bar callback written down.
class SettingsSheet : public StudioTest {
protected:
    SettingsSheet()
    {
        makeModel();
        // The tests compare English words, so the language is fixed here and does not follow the
        // machine's.
        model->setLanguage(VantoLanguage::en);
        // Each call is appended, so a test can count the calls as well as look at the last value.
        model->setOnMenuBarVisibilityChanged([this](bool shown) { menuBarCalls.append(shown); });
    }
    // The sheet is built over the model, so it goes first, while the model and the list its
    // callback appends to are still there.
    ~SettingsSheet() override { sheet.reset(); }

    // Shows a new sheet in place of the one before. The request flag is set first, since the sheet
    // is tied to it: ending the request hides the sheet. The bundle member is read at each call,
    // so a test that assigns another bundle sees it from the next open() on.
    CloneSettingsSheetView &open(const Status &status = Status::unsignedCode())
    {
        model->setShowSettingsSheet(true);
        const VantoProductPalette palette(VantoProductPalette::deepCobalt);
        sheet = std::make_unique<CloneSettingsSheetView>(*model, palette, palette.accentColor(), nullptr,
                                                         CloneSettingsUIState::Studio{bundle, answering(status)});
        sheet->show();
        settle();
        return *sheet;
    }
    // A mouse click and not setChecked(), which would change the tick without sending clicked().
    void click(const QString &objectName) { QTest::mouseClick(child<QAbstractButton>(sheet.get(), objectName), Qt::LeftButton); }
    bool isChecked(const QString &objectName) const { return child<QCheckBox>(sheet.get(), objectName)->isChecked(); }
    QString settingsFile() const { return ParvelPaths::appSupportRoot() + u"/settings.json"_s; }
    // Once the model's saves, made on a worker, have landed.
    QJsonObject storedSettings() const
    {
        EXPECT_TRUE(savesLand());
        QFile file(settingsFile());
        // A file that is missing, cannot be opened or holds no JSON object gives an empty object.
        // A key read from that is false, so only contains() tells a missing key from a switch that
        // is off.
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }
    QString save(const QString &name)
    {
        settle();
        return saveRendered(sheet.get(), u"SettingsSheet-"_s + name);
    }

    // With only another application's record in the log, the version panel has to fall back on the
    // built-in records. A test that wants a record of the studio's own assigns a new bundle before
    // open().
    Platform::Bundle bundle = bundleWith(home, {releaseRecord(u"Kilnor"_s, u"Someone else's"_s)});
    QList<bool> menuBarCalls;
    std::unique_ptr<CloneSettingsSheetView> sheet;
};

} // namespace

TEST_F(SettingsSheet, TheStateStartsOnPreferencesWithTheLoginItemAsTheDesktopHasIt)
{
    // The entry is written before the state is made, so a true launchAtLogin() can only come from
    // the desktop's entry and not from a default.
    ASSERT_TRUE(Platform::AutostartEntry::forRunningProgram().setEnabled(true));
    CloneSettingsUIState state(*model, Status::unknown());
    EXPECT_EQ(state.selectedTab(), CloneSettingsUIState::preferencesTab);
    EXPECT_TRUE(state.launchAtLogin());
    EXPECT_EQ(state.signatureStatus(), Status::unknown());

    QSignalSpy tabs(&state, &CloneSettingsUIState::selectedTabChanged);
    QSignalSpy login(&state, &CloneSettingsUIState::launchAtLoginChanged);
    state.setSelectedTab(CloneSettingsUIState::versionAndLogsTab);
    // Choosing the tab that is already chosen must stay silent: two calls, one signal.
    state.setSelectedTab(CloneSettingsUIState::versionAndLogsTab);
    EXPECT_EQ(tabs.count(), 1);
    // The entry is already there, so asking for it again changes nothing and sends no signal. Only
    // the switch to false below counts as a change.
    state.changeLaunchAtLogin(true);
    EXPECT_EQ(login.count(), 0);
    state.changeLaunchAtLogin(false);
    EXPECT_EQ(login.count(), 1);
    EXPECT_FALSE(state.launchAtLogin());
    EXPECT_FALSE(QFileInfo::exists(Platform::AutostartEntry::forRunningProgram().filePath()));
}

TEST_F(SettingsSheet, EachSwitchRewritesOnlyItsOwnKeyAndTellsTheMenuBarWhatIsSaved)
{
    // Puts a full settings.json in place first. Without it the first read would be an empty
    // object, and the check that the key is there would fail.
    model->store().saveSettings(model->settings());
    struct Case {
        QString toggle;
        QString key;
        bool ParvelSettings::*field;
    };
    // Each row ties a switch to its key in the file and its field in the model, so one click is
    // checked in three places: file, model and tick.
    const QList<Case> cases{
        {u"showMenuBarToggle"_s, u"showMenuBarController"_s, &ParvelSettings::showMenuBarController},
        {u"addToDockToggle"_s, u"defaultAddToDock"_s, &ParvelSettings::defaultAddToDock},
        {u"keepDockProxyToggle"_s, u"defaultKeepDockProxy"_s, &ParvelSettings::defaultKeepDockProxy},
        {u"confirmResetToggle"_s, u"confirmBeforeDeletingData"_s, &ParvelSettings::confirmBeforeDeletingData},
    };
    open();
    for (const Case &change : cases) {
        SCOPED_TRACE(change.toggle.toStdString());
        const QJsonObject before = storedSettings();
        ASSERT_TRUE(before.contains(change.key));
        EXPECT_EQ(isChecked(change.toggle), before.value(change.key).toBool());
        const qsizetype calls = menuBarCalls.size();
        click(change.toggle);
        QJsonObject after = storedSettings();
        EXPECT_EQ(after.value(change.key).toBool(), !before.value(change.key).toBool());
        EXPECT_EQ(model->settings().*change.field, after.value(change.key).toBool());
        EXPECT_EQ(isChecked(change.toggle), after.value(change.key).toBool());
        // Puts the old value back into the copy. If the two objects are then equal, the click
        // changed no other key in the file.
        after.insert(change.key, before.value(change.key));
        EXPECT_EQ(after, before);
        // The callback hears the saved menu-bar switch, whichever switch changed.
        ASSERT_EQ(menuBarCalls.size(), calls + 1);
        EXPECT_EQ(menuBarCalls.last(), model->settings().showMenuBarController);
    }
    // The first click turns the menu-bar switch from on to off and reports false. The other three
    // clicks leave it alone, and each reports that same false again.
    EXPECT_EQ(menuBarCalls, (QList<bool>{false, false, false, false}));

    // Without a callback the switch still saves.
    model->setOnMenuBarVisibilityChanged({});
    // The loop has already turned this switch off once, so this second click brings it back to
    // true. The empty callback must be passed over and not called.
    click(u"addToDockToggle"_s);
    EXPECT_TRUE(storedSettings().value(u"defaultAddToDock"_s).toBool());
    EXPECT_FALSE(model->toastMessage());
}

TEST_F(SettingsSheet, AFailedSaveKeepsTheValueInMemoryAndSaysSoInAnErrorToast)
{
    // settings.json is a folder with something in it: no file can take its place.
    QDir().mkpath(settingsFile() + u"/kept"_s);
    open();
    // The same switch is clicked once per language, so the second round turns back what the first
    // one turned. The value in memory has to follow both times, although neither save reaches the
    // file.
    for (const VantoLanguage language : {VantoLanguage::en, VantoLanguage::tr}) {
        model->setLanguage(language);
        const bool before = model->settings().defaultKeepDockProxy;
        click(u"keepDockProxyToggle"_s);
        EXPECT_EQ(model->settings().defaultKeepDockProxy, !before);
        EXPECT_EQ(isChecked(u"keepDockProxyToggle"_s), !before);
        // The two prefixes differ, so the toast left over from the first round cannot satisfy the
        // wait in the second.
        const QString prefix = language == VantoLanguage::en ? u"Settings could not be saved: "_s : u"Ayarlar kaydedilemedi: "_s;
        // Said once the worker's save has failed.
        EXPECT_TRUE(eventuallyWithEvents([&] { return model->toastMessage() && model->toastMessage()->startsWith(prefix); }));
        // Stops the test here if no toast came, because the lines below read through the optional.
        ASSERT_TRUE(model->toastMessage());
        EXPECT_TRUE(model->toastIsError());
        EXPECT_TRUE(model->toastMessage()->startsWith(prefix)) << model->toastMessage()->toStdString();
        // Anything longer than the prefix means that a reason follows the colon.
        EXPECT_GT(model->toastMessage()->size(), prefix.size());
    }
    // The failed saves must not have cleared away the folder that stood in their place.
    EXPECT_TRUE(QFileInfo(settingsFile() + u"/kept"_s).isDir());
    // One call for each click: the menu-bar callback is told even when the save fails.
    EXPECT_EQ(menuBarCalls.size(), 2);
}

// A desktop without a tray or a dock says so where the switches are: a line under the tray switch,
// the Dock switch off limits with the reason as its tooltip; both go once the desktop has them.
TEST_F(SettingsSheet, TheTrayAndDockSwitchesSayWhatThisDesktopLacks)
{
    FakeDock dock;
    dock.available = false;
    // The refresh carries the dock's state into the model, so it has to finish before the sheet is
    // opened. The same step is needed again below, once the dock is there.
    ASSERT_TRUE(finishes(model->backgroundRefresh().refreshDockPinStates()));
    model->setSystemTrayAvailable(false);
    ParvelSettings settings = model->settings();
    // Saved as on, so that an unticked box can only come from the missing dock and not from the
    // setting.
    settings.defaultAddToDock = true;
    model->setSettings(settings);
    open();
    QLabel *note = child<QLabel>(sheet.get(), u"showMenuBarNote"_s);
    QCheckBox *addToDock = child<QCheckBox>(sheet.get(), u"addToDockToggle"_s);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), u"This desktop shows no tray icons."_s);
    EXPECT_FALSE(addToDock->isEnabled());
    // Nothing is pinned here, whatever is saved: the switch is not shown ticked.
    EXPECT_FALSE(addToDock->isChecked());
    // The setting stays on behind the unticked box, which is why the tick comes back by itself at
    // the end of the test, when the dock does.
    EXPECT_TRUE(model->settings().defaultAddToDock);
    EXPECT_EQ(addToDock->toolTip(), u"This desktop has no dock to pin to."_s);
    EXPECT_TRUE(child<QCheckBox>(sheet.get(), u"showMenuBarToggle"_s)->isEnabled()) << "the icon comes with a tray";
    save(u"no-tray-no-dock"_s);
    model->setLanguage(VantoLanguage::tr);
    settle();
    EXPECT_EQ(note->text(), u"Bu masaüstü tepsi simgelerini göstermiyor."_s);
    EXPECT_EQ(addToDock->toolTip(), u"Bu masaüstünde sabitlenecek bir dock yok."_s);
    save(u"no-tray-no-dock-tr"_s);

    model->setSystemTrayAvailable(true);
    dock.available = true;
    ASSERT_TRUE(finishes(model->backgroundRefresh().refreshDockPinStates()));
    settle();
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(addToDock->isEnabled());
    EXPECT_TRUE(addToDock->isChecked());
    EXPECT_TRUE(addToDock->toolTip().isEmpty());
}

TEST_F(SettingsSheet, TheLoginItemSwitchWritesAndRemovesTheAutostartEntryAndShowsWhatTheDesktopHas)
{
    const QString entry = Platform::AutostartEntry::forRunningProgram().filePath();
    open();
    // Nothing has written an entry in this test's temporary home yet, so the switch starts off.
    EXPECT_FALSE(isChecked(u"launchAtLoginToggle"_s));
    click(u"launchAtLoginToggle"_s);
    EXPECT_TRUE(QFileInfo::exists(entry));
    EXPECT_TRUE(isChecked(u"launchAtLoginToggle"_s));
    EXPECT_TRUE(sheet->uiState().launchAtLogin());
    click(u"launchAtLoginToggle"_s);
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(isChecked(u"launchAtLoginToggle"_s));

    // Where the entry cannot be written, the switch falls back to off.
    const QString folder = QFileInfo(entry).path();
    // Puts a plain file where the autostart folder was. The entry's path then runs through a file,
    // so neither the folder nor the entry can be made.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The click ticks the box by itself, so the sheet has to take the tick back after the write
    // fails. The box and the state are both checked, since one could be right without the other.
    click(u"launchAtLoginToggle"_s);
    EXPECT_FALSE(isChecked(u"launchAtLoginToggle"_s));
    EXPECT_FALSE(sheet->uiState().launchAtLogin());
    EXPECT_TRUE(model->settings() == ParvelSettings()) << "the login item is no setting";
}

TEST_F(SettingsSheet, TheSignatureRowForEveryStatusInBothLanguages)
{
    struct Case {
        Status status;
        QString symbol;
        QColor color;
        QString english;
        QString turkish;
        QString shot;
    };
    const QString requirement = u"cdhash H\"4f2a9c\""_s;
    // Linux asks no code signature: a missing one is told in a neutral colour, not as a warning.
    const QString none = u"Parvel and its shortcuts: not code-signed on Linux"_s;
    const QString noneTR = u"Parvel ve kısayolları: Linux'ta kod imzası yok"_s;
    // The four statuses differ, but the symbol, the colour and both texts expected for them are
    // the same. A row that treated one of them as a warning would fail here.
    const QList<Case> cases{
        // What a bundle claims of its signature counts for nothing here.
        {Status::stableCertificate(u"anchor apple generic and certificate leaf = H\"ab\""_s), u"info.circle.fill"_s,
         VantoGlassTokens::textSecondary(), none, noneTR, u"stable"_s},
        {Status::adHocCDHash(requirement), u"info.circle.fill"_s, VantoGlassTokens::textSecondary(), none, noneTR, u"adhoc"_s},
        {Status::unsignedCode(), u"info.circle.fill"_s, VantoGlassTokens::textSecondary(), none, noneTR, u"unsigned"_s},
        {Status::unknown(), u"info.circle.fill"_s, VantoGlassTokens::textSecondary(), none, noneTR, u"unknown"_s},
    };
    for (const Case &shown : cases) {
        SCOPED_TRACE(shown.shot.toStdString());
        // The round before left the model in Turkish, so English has to be set again before the
        // English text is compared.
        model->setLanguage(VantoLanguage::en);
        open(shown.status);
        // The state still keeps the status it was given; only the row shows them all alike.
        EXPECT_EQ(sheet->uiState().signatureStatus(), shown.status);
        const auto *symbol = child<VantoSymbolView>(sheet.get(), u"signatureSymbol"_s);
        EXPECT_EQ(symbol->symbolName(), shown.symbol);
        EXPECT_TRUE(VantoSymbolImage::isKnown(shown.symbol));
        EXPECT_EQ(symbol->color(), shown.color);
        EXPECT_EQ(labelText(sheet.get(), u"signatureText"_s), shown.english);
        model->setLanguage(VantoLanguage::tr);
        // There is no settle() between the change of language and this check, so the label must
        // have its new text as soon as setLanguage() returns.
        EXPECT_EQ(labelText(sheet.get(), u"signatureText"_s), shown.turkish);
        if (shown.shot != u"unsigned"_s)
            save(u"signature-"_s + shown.shot + u"-tr"_s);
    }
}

TEST_F(SettingsSheet, ALanguageChoiceRendersEveryTextAgain)
{
    // Makes Turkish the system's language for this test, which is what the system entry must
    // resolve to at the end.
    LanguageEnvironment environment("tr");
    open();
    EXPECT_EQ(sheet->size(), QSize(700, 560));
    struct Text {
        QString objectName;
        QString english;
        QString turkish;
    };
    const QList<Text> texts{
        {u"settingsTitle"_s, u"Parvel · Settings & Logs"_s, u"Parvel · Ayarlar & Loglar"_s},
        {u"settingsTabPickerSegment0"_s, u"Preferences"_s, u"Tercihler"_s},
        {u"settingsTabPickerSegment1"_s, u"Version & Logs"_s, u"Sürüm & Loglar"_s},
        {u"languageHeadingTitle"_s, u"Language & General"_s, u"Dil ve Genel"_s},
        {u"languageCaption"_s, u"Application Language"_s, u"Uygulama Dili"_s},
        {u"showMenuBarToggle"_s, u"Show quick launcher icon in the system tray"_s,
         u"Sistem tepsisinde hızlı başlatıcı ikonunu göster"_s},
        {u"launchAtLoginToggle"_s, u"Launch Parvel at login"_s, u"Oturum açılışında Parvel'i başlat"_s},
        {u"addToDockToggle"_s, u"Automatically add new clones to the Dock"_s,
         u"Yeni oluşturulan klonları otomatik olarak Dock'a ekle"_s},
        {u"keepDockProxyToggle"_s, u"Enable Dock Proxy Mode by default for new clones"_s,
         u"Yeni klonlar için Dock Proxy Modunu varsayılan aç"_s},
        {u"confirmResetToggle"_s, u"Ask confirmation before resetting profile data"_s,
         u"Profil verisini sıfırlamadan önce onay iste"_s},
        {u"foldersHeadingTitle"_s, u"Shortcuts & Data Profiles"_s, u"Kısayollar ve Veri Klasörü"_s},
        {u"outputCaption"_s, u"Generated .app Shortcuts Folder:"_s, u"Oluşturulan .app Kısayollar Klasörü:"_s},
        {u"profilesCaption"_s, u"Default Clone Data Profiles Root:"_s,
         u"Varsayılan Klon Veri Klasörü Kökü:"_s},
        {u"chooseOutputButton"_s, u"Choose…"_s, u"Seç…"_s},
        {u"openOutputButton"_s, u"Open"_s, u"Aç"_s},
        {u"chooseProfilesButton"_s, u"Choose…"_s, u"Seç…"_s},
        {u"openProfilesButton"_s, u"Open"_s, u"Aç"_s},
        {u"signatureText"_s, u"Parvel and its shortcuts: not code-signed on Linux"_s,
         u"Parvel ve kısayolları: Linux'ta kod imzası yok"_s},
        {u"commandLineHeadingTitle"_s, u"Headless Companion CLI (parvel-cli)"_s, u"Komut Satırı Aracı (parvel-cli)"_s},
    };
    // The texts sit on three kinds of widget. child() gives null when the name belongs to another
    // type, so the lookup tries the styled button, then the check box, and leaves the rest to
    // labelText().
    const auto shownText = [&](const QString &objectName) {
        if (auto *button = child<VantoStyledButton>(sheet.get(), objectName))
            return button->title();
        if (auto *box = child<QCheckBox>(sheet.get(), objectName))
            return box->text();
        return labelText(sheet.get(), objectName);
    };
    for (const Text &text : texts)
        EXPECT_EQ(shownText(text.objectName), text.english) << text.objectName.toStdString();
    save(u"preferences"_s);

    QComboBox *languages = child<VantoLanguagePicker>(sheet.get(), u"languagePicker"_s)->comboBox();
    const int turkish = languages->findData(u"tr"_s);
    ASSERT_GE(turkish, 0);
    // Qt sends activated() only for a choice made by the user, not for setCurrentIndex(), so the
    // signal is sent by hand to stand for the click.
    languages->setCurrentIndex(turkish);
    emit languages->activated(turkish);
    EXPECT_EQ(model->language(), VantoLanguage::tr);
    EXPECT_EQ(VantoLanguage::storedPreferenceCode(), u"tr"_s);
    for (const Text &text : texts)
        EXPECT_EQ(shownText(text.objectName), text.turkish) << text.objectName.toStdString();
    save(u"preferences-tr"_s);

    // The system entry: the resolved system language, while the preference stays "system".
    model->setLanguage(VantoLanguage::en);
    // Coming from English, the change to Turkish can be seen. Left in Turkish, the check below
    // would pass even if the system entry did nothing.
    languages->setCurrentIndex(0);
    emit languages->activated(0);
    EXPECT_EQ(model->language(), VantoLanguage::tr);
    EXPECT_EQ(VantoLanguage::storedPreferenceCode(), u"system"_s);
    EXPECT_EQ(shownText(u"settingsTitle"_s), u"Parvel · Ayarlar & Loglar"_s);
}

TEST_F(SettingsSheet, TheLanguagePickerAndItsListAreDarkLikeTheSheet)
{
    open();
    QComboBox *languages = child<VantoLanguagePicker>(sheet.get(), u"languagePicker"_s)->comboBox();
    languages->showPopup();
    settle();
    // The open list is a window of its own and does not appear in a picture of the sheet, so it is
    // grabbed separately.
    QWidget *popup = languages->view()->window();
    ASSERT_TRUE(popup->isVisible());
    const QImage list = popup->grab().toImage();
    Screenshots::save(list, u"ParvelUI"_s, u"SettingsSheet-language-list"_s);
    save(u"language-picker"_s);
    // Sampled right of the entries' texts: the list's own ground and the closed picker's.
    EXPECT_LT(list.pixelColor(list.width() - 12, list.height() / 2).lightness(), 80);
    const QImage whole = sheet->grab().toImage();
    // The picker lies deep inside the sheet, so its sample point is mapped into the sheet's
    // coordinates before the pixel is read. Lightness runs from 0 to 255, so below 128 is the
    // darker half.
    EXPECT_LT(whole.pixelColor(languages->mapTo(sheet.get(), QPoint(languages->width() - 30, languages->height() / 2))).lightness(), 128);
    // With the text above 180 and the list's ground below 80, the two stay more than 100 steps
    // apart.
    EXPECT_GT(languages->view()->palette().color(QPalette::Text).lightness(), 180);
    languages->hidePopup();
}

// Light ink over the row's own ground (its rightmost pixel), summed over the row.
static double inkOver(const QImage &image, const QRect &row)
{
    // The rightmost pixel stands for the ground, so no glyph may reach the row's right end.
    // QRect::right() is the last column inside the row, not the one after it.
    const int ground = qGray(image.pixel(row.right(), row.center().y()));
    double ink = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x)
            ink += qMax(0, qGray(image.pixel(x, y)) - ground);
    return ink;
}

TEST_F(SettingsSheet, CjkNamesInTheLanguageListAreDrawnAtTheWeightOfTheLatinOnes)
{
    open();
    QComboBox *languages = child<VantoLanguagePicker>(sheet.get(), u"languagePicker"_s)->comboBox();
    languages->showPopup();
    settle();
    QWidget *popup = languages->view()->window();
    ASSERT_TRUE(popup->isVisible());
    const QImage list = popup->grab().toImage();
    Screenshots::save(list, u"ParvelUI"_s, u"SettingsSheet-language-list-cjk"_s);
    // Each name drawn again on its row's ground in the list's font, regular and bold: the list's ink
    // stays with the regular drawing (a bold or emboldened fallback face would come out with the bold one).
    for (const VantoLanguage language : {VantoLanguage::zhHans, VantoLanguage::ja, VantoLanguage::ko, VantoLanguage::de}) {
        // Rows are found by language code, so the order of the list does not matter. German goes
        // through the same check as the Latin name beside the three CJK ones.
        const int index = languages->findData(language.rawValue());
        ASSERT_GE(index, 0);
        QAbstractItemView *view = languages->view();
        // The row may be outside the visible part of the list. It is scrolled into view and the
        // popup is grabbed again, since the picture taken above shows the list before scrolling.
        view->scrollTo(view->model()->index(index, 0));
        settle();
        const QImage shown = popup->grab().toImage();
        const QRect item = view->visualRect(view->model()->index(index, 0));
        // visualRect() is in the viewport's coordinates and the picture in the popup's, so the row
        // is mapped over. It is then clipped to the viewport, so that a partly visible row takes
        // in nothing beyond it, and cut by 4 pixels on the right, where the ground is sampled.
        const QRect row = QRect(view->viewport()->mapTo(popup, item.topLeft()), item.size())
                              .intersected(QRect(view->viewport()->mapTo(popup, QPoint()), view->viewport()->size()))
                              .adjusted(0, 0, -4, 0);
        // Draws the name at the given weight on an image of the row's size, filled with the row's
        // own ground colour. Ground, font and text colour match the list, so the amounts of ink
        // can be compared directly.
        const auto drawn = [&](QFont::Weight weight) {
            QImage image(row.size(), QImage::Format_ARGB32);
            image.fill(shown.pixelColor(row.right(), row.center().y()));
            QPainter painter(&image);
            QFont font = view->font();
            font.setWeight(weight);
            painter.setFont(font);
            painter.setPen(view->palette().color(QPalette::Text));
            painter.drawText(image.rect().adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, languages->itemText(index));
            // Painting has to be finished before the pixels are read.
            painter.end();
            return inkOver(image, image.rect());
        };
        const double inList = inkOver(shown, row);
        const double regular = drawn(QFont::Normal);
        const double bold = drawn(QFont::Bold);
        // The list's ink need not equal either drawing, only lie nearer the regular one. With 1000
        // in the list, 980 regular and 1400 bold, the distances are 20 and 400, and the name
        // passes.
        EXPECT_LT(qAbs(inList - regular), qAbs(inList - bold))
            << languages->itemText(index).toStdString() << " list " << inList << " regular " << regular << " bold " << bold;
    }
    languages->hidePopup();
}

TEST_F(SettingsSheet, TheExamplesAreOneSelectablePlainTextBlock)
{
    open();
    const auto *examples = child<QLabel>(sheet.get(), u"commandLineExamples"_s);
    ASSERT_TRUE(examples);
    EXPECT_EQ(examples->textFormat(), Qt::PlainText);
    EXPECT_TRUE(examples->textInteractionFlags() & Qt::TextSelectableByMouse);
    const QStringList lines = examples->text().split(u'\n');
    // The lines are read by index below, so a wrong count stops the test before one is out of
    // range.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], u"parvel-cli list --json"_s);
    EXPECT_EQ(lines[1], u"parvel-cli detect /usr/share/applications/chromium.desktop --json"_s);
    EXPECT_EQ(lines[2], u"parvel-cli create /usr/share/applications/chromium.desktop --name \"Chromium\" --count 3"_s);
    // Only the two ends of this line are compared; the address between them is left open.
    EXPECT_TRUE(lines[3].startsWith(u"parvel-cli create-web \"https://"_s));
    EXPECT_TRUE(lines[3].endsWith(u"\" --name \"WhatsApp\" --count 2"_s));
    EXPECT_EQ(lines[4], u"parvel-cli launch \"Chromium — 2\""_s);
    EXPECT_EQ(lines[5], u"parvel-cli stop \"Chromium — 2\""_s);
    EXPECT_EQ(lines[6], u"parvel-cli doctor --json"_s);
    // The picture shows only what is scrolled into view, so the page is moved to its end first.
    QScrollBar *scroll = child<QScrollArea>(sheet.get(), u"preferencesScroll"_s)->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    save(u"examples"_s);
    // The block stays the same in every language.
    model->setLanguage(VantoLanguage::tr);
    // Joining the lines again gives back the exact text that was split, so this compares the whole
    // block with its English state.
    EXPECT_EQ(examples->text(), lines.join(u'\n'));
}

TEST_F(SettingsSheet, LongFolderPathsAreCutInTheMiddle)
{
    ParvelSettings settings = model->settings();
    settings.defaultOutputDirectoryPath =
        u"/Volumes/External Archive Drive/Users/someone/Parvel Generated Shortcut Applications/2026/December/Work"_s;
    // A label that guessed its format would take the tags for bold text, and the line break would
    // add a second line. Here the tags have to be shown as typed and the break as a space.
    settings.defaultProfilesDirectoryPath = u"<b>~/Parvel\nData</b>"_s;
    model->setSettings(settings);
    open();
    const auto *output = child<VantoElidedLabel>(sheet.get(), u"outputPath"_s);
    // text() keeps the whole path; only shownText() is cut to the width.
    EXPECT_EQ(output->text(), settings.defaultOutputDirectoryPath);
    const QString shown = output->shownText();
    EXPECT_LT(shown.size(), settings.defaultOutputDirectoryPath.size());
    EXPECT_TRUE(shown.startsWith(u"/Volumes/"_s)) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(u"/December/Work"_s)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"…"_s));
    // Markup and line breaks are text on one line.
    EXPECT_EQ(child<VantoElidedLabel>(sheet.get(), u"profilesPath"_s)->shownText(), u"<b>~/Parvel Data</b>"_s);
    save(u"long-paths"_s);
}

TEST_F(SettingsSheet, OpenMakesTheProfilesFolderAndShowsItButNeverForAnEmptyOrRelativePath)
{
    // The requests to the file manager travel over the session bus, so without one there is
    // nothing to listen to.
    if (!bus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    FileManagerProbe fileManager;
    ASSERT_TRUE(fileManager.isReady());
    const auto nextShown = [&] { return fileManager.nextRequest(); };
    const auto showItems = [](const QString &path) { return FileManagerProbe::request(u"ShowItems"_s, path); };
    open();
    // Sets the path in the model and then clicks, so the button has to use the settings as they
    // are at the click and not as they were when the sheet opened.
    const auto openWith = [&](const QString &path) {
        ParvelSettings settings = model->settings();
        settings.defaultProfilesDirectoryPath = path;
        model->setSettings(settings);
        click(u"openProfilesButton"_s);
    };

    // Neither "Clone Data" nor "Root" exists yet, so the whole path has to be made, not just its
    // last folder.
    openWith(home.filePath(u"Clone Data/Root"_s));
    EXPECT_TRUE(QFileInfo(home.filePath(u"Clone Data/Root"_s)).isDir());
    EXPECT_EQ(nextShown(), showItems(home.filePath(u"Clone Data/Root"_s)));
    // The tilde must be resolved to the home folder, which is the temporary one here, and the file
    // manager must be given the full path.
    openWith(u"~/Tilde Data"_s);
    EXPECT_TRUE(QFileInfo(home.filePath(u"Tilde Data"_s)).isDir());
    EXPECT_EQ(nextShown(), showItems(home.filePath(u"Tilde Data"_s)));

    // A relative path would be made under the working folder, so that is where its absence is
    // checked.
    const QDir before = QDir::current();
    openWith(QString());
    openWith(u"Relative Data/Root"_s);
    EXPECT_FALSE(QFileInfo::exists(before.filePath(u"Relative Data"_s)));
    // Nothing was shown for either: the next request the file manager hears is the one after.
    openWith(home.filePath(u"After"_s));
    // Requests are heard in order. Had the empty or the relative path sent one, it would come out
    // here in place of the request for "After".
    EXPECT_EQ(nextShown(), showItems(home.filePath(u"After"_s)));
}

// In the sheet's fixed size the logs card's title keeps one line in both languages: beside
// its controls where they fit, else above them; the controls stay whole.
TEST_F(SettingsSheet, TheLogsCardTitleKeepsOneLineInBothLanguages)
{
    for (VantoLanguage language : {VantoLanguage::en, VantoLanguage::tr}) {
        model->setLanguage(language);
        open();
        click(u"settingsTabPickerSegment1"_s);
        settle();
        auto *title = child<QLabel>(sheet.get(), u"logsCardTitle"_s);
        ASSERT_TRUE(title);
        // A height of exactly one text line shows that the title has not wrapped; the width check
        // after it shows that the line is not cut off either.
        EXPECT_EQ(title->height(), title->fontMetrics().height()) << language.rawValue().toStdString();
        EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()));
        QWidget *card = child(sheet.get(), u"logsCard"_s);
        for (const QString &name : {u"logLevelFilter"_s, u"refreshLogs"_s, u"copyLogs"_s, u"revealLogs"_s, u"clearLogs"_s}) {
            QWidget *control = child(sheet.get(), name);
            // A control narrower than its minimum hint would have its content squeezed, even while
            // it still lies inside the card.
            EXPECT_GE(control->width(), control->minimumSizeHint().width()) << name.toStdString();
            // The controls may sit in nested widgets, so each rectangle is mapped to the card
            // before the two are compared.
            const QRect place(control->mapTo(card, QPoint(0, 0)), control->size());
            EXPECT_TRUE(card->rect().contains(place)) << name.toStdString();
        }
        // The card may lie below the visible part of the page. Each scroll area around it is asked
        // to bring it into view before the picture is taken.
        for (QWidget *up = card->parentWidget(); up; up = up->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(up))
                scroll->ensureWidgetVisible(card, 0, 0);
        save(u"logs-card-"_s + language.rawValue());
    }
    sheet.reset();
    model->setLanguage(VantoLanguage::en);
}

TEST_F(SettingsSheet, VersionAndLogsListsTheBuiltInRecordsOnlyWithoutAStudioRecordAndReopeningShowsPreferences)
{
    open();
    click(u"settingsTabPickerSegment1"_s);
    EXPECT_EQ(sheet->uiState().selectedTab(), CloneSettingsUIState::versionAndLogsTab);
    EXPECT_FALSE(isShown(child(sheet.get(), u"preferencesScroll"_s)));
    auto *panel = child(sheet.get(), u"vantoVersionAndLogsView"_s);
    ASSERT_TRUE(panel);
    // No header or ground of its own: the sheet's stay in charge.
    EXPECT_FALSE(child(panel, u"versionAndLogsHeader"_s));
    EXPECT_FALSE(child(panel, u"versionAndLogsGround"_s));
    const auto *state = panel->findChild<VantoVersionLogsViewState *>(u"vantoVersionLogsViewState"_s);
    ASSERT_EQ(state->releases().size(), 1);
    // The bundle holds only the other application's record, so this version can come only from the
    // built-in list.
    EXPECT_EQ(state->releases().first().toVersion, u"1.0.5"_s);
    save(u"version-and-logs"_s);

    // Back and forth: a new panel each time it shows.
    const QPointer<QWidget> first = panel;
    click(u"settingsTabPickerSegment0"_s);
    settle();
    EXPECT_FALSE(first);
    EXPECT_TRUE(isShown(child(sheet.get(), u"preferencesScroll"_s)));

    click(u"settingsTabPickerSegment1"_s);
    // Escape is sent to the sheet itself while the second tab shows. It must end the request in
    // the model as well as hide the window.
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_FALSE(model->showSettingsSheet());
    EXPECT_TRUE(sheet->isHidden());

    // The new log is read by the next sheet, which open() makes with this bundle.
    bundle = bundleWith(home, {releaseRecord(u"Kilnor"_s, u"Someone else's"_s), releaseRecord(u"Parvel"_s, u"Our own"_s)});
    open();
    // The sheet before was closed on the logs tab, and that choice must not carry over to the next
    // one.
    EXPECT_EQ(sheet->uiState().selectedTab(), CloneSettingsUIState::preferencesTab);
    EXPECT_TRUE(isShown(child(sheet.get(), u"preferencesScroll"_s)));
    EXPECT_FALSE(child(sheet.get(), u"vantoVersionAndLogsView"_s));
    click(u"settingsTabPickerSegment1"_s);
    // The state found earlier went with the old sheet when open() replaced it, so the pointer has
    // to be looked up again.
    state = child(sheet.get(), u"vantoVersionAndLogsView"_s)->findChild<VantoVersionLogsViewState *>(u"vantoVersionLogsViewState"_s);
    ASSERT_EQ(state->releases().size(), 1);
    EXPECT_EQ(state->releases().first().summary, u"Our own"_s);

    // The close button ends the request too, and the sheet closes when the request ends.
    click(u"settingsClose"_s);
    EXPECT_FALSE(model->showSettingsSheet());
    EXPECT_TRUE(sheet->isHidden());
    open();
    // This time the model ends the request, with no click or key on the sheet, and the sheet has
    // to follow.
    model->setShowSettingsSheet(false);
    EXPECT_TRUE(sheet->isHidden());
}
