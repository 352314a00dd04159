/*
 * Drives the delete confirmation sheet over a real model and real files: it opens for a pending
 * clone, measures the clone's disk use in the background, then offers to remove the shortcut alone
 * or the data as well. An engine that can hold a measurement back or replace its result lets the
 * tests stop the sheet at each stage. The model's pending clone ties the steps together: opening
 * sets it, and cancelling or finishing a deletion clears it. Texts, layout, the files on disk and
 * the stored clones are checked, in English, Turkish and the other languages.
 */
#include "ParvelStudioModel/StudioTesting.h"
#include "ParvelUI/ViewTesting.h"

#include "Parvel/Sheets/DeleteCloneConfirmSheet.h"
#include "Platform/Files/Files.h"
#include "VantoKit/Chrome/VantoStyledButton.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoByteCount.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// A size as the sheet writes it in the language ("1,5 MB" in Turkish).
QString fileSize(quint64 bytes, VantoLanguage language = VantoLanguage::en)
{
    // Sizes are counted unsigned, but the formatter takes a signed number, hence the cast.
    return vantoByteCount(qint64(bytes), Platform::ByteCountStyle::File, language);
}

QString buttonTitle(const QObject *root, const QString &objectName)
{
    // A missing button gives an empty title, so the caller's comparison fails instead of a null
    // pointer being read.
    const auto *button = child<VantoStyledButton>(root, objectName);
    return button ? button->title() : QString();
}

bool buttonEnabled(const QObject *root, const QString &objectName)
{
    const auto *button = child<QAbstractButton>(root, objectName);
    return button && button->isEnabled();
}

// The real engine, except that the next `toHold` measurements wait until the test lets them
// go, and that every measurement gives `answer` once the test sets one.
class MeasuringEngine : public CloneStudioEngine {
public:
    CloneProcessCoordinator::StorageBreakdown calculateStorageBreakdown(const CloneInstance &clone) const override
    {
        // A set answer wins before the counter and the gate are touched, so such a measurement
        // neither waits nor counts as finished.
        if (answer)
            return *answer;
        // Takes one of the places to hold without a lock. A failed exchange reloads `left`, so the
        // loop tests the current value and the counter cannot drop below zero. With toHold at 1,
        // the first caller swaps 1 for 0, keeps `left` at 1 and goes on to wait; a second caller
        // sees 0 and measures at once.
        int left = toHold.load();
        while (left > 0 && !toHold.compare_exchange_weak(left, left - 1)) {
        }
        if (left <= 0)
            return CloneStudioEngine::calculateStorageBreakdown(clone);
        // The disk is walked after the gate opens, so a held measurement describes the files as
        // they are at its release, not at its start.
        gate.acquire();
        auto result = CloneStudioEngine::calculateStorageBreakdown(clone);
        // Counted before the result is returned: a test that sees the count rise still has to wait
        // for the worker before the result can have been handed on.
        ++finished;
        return result;
    }

    // A plain field without a lock, so set it before opening the sheet that will measure.
    std::optional<CloneProcessCoordinator::StorageBreakdown> answer;
    // Mutable because the overridden measuring method is const yet has to use up places, wait and
    // count.
    mutable std::atomic<int> toHold{0};
    // Starts without permits, so a held measurement blocks until a test releases one.
    mutable QSemaphore gate;
    // Held measurements that have ended.
    mutable std::atomic<int> finished{0};
};

class DeleteSheet : public CloneStudioTest {
protected:
    // The engine is exchanged here, before a test builds its model. `measuring` keeps the derived
    // type, so tests can reach the gate and the answer.
    DeleteSheet() { engine = measuring; }
    // The order matters. The sheet goes first, while the model it refers to still exists. Then the
    // permits free a measurement that a test left held, as the one pressed while measuring does;
    // without them waitForDone() would never return. The wait keeps workers from running on into
    // the teardown of the fixture.
    ~DeleteSheet() override
    {
        sheet.reset();
        measuring->gate.release(100);
        studioWorkers().waitForDone();
    }

    // The model pending the clone's deletion, and the sheet for it, shown.
    DeleteCloneConfirmSheet &open(const CloneInstance &clone)
    {
        // The request is set first, as it is in the studio: the tests recognise a cancelled or
        // finished deletion by this value becoming empty.
        model->setPendingDeleteClone(clone);
        const VantoProductPalette palette(VantoProductPalette::deepCobalt);
        // Assigning destroys the sheet opened before, so a reference returned by an earlier open()
        // must not be used after the next one.
        sheet = std::make_unique<DeleteCloneConfirmSheet>(*model, clone, palette, palette.accentColor(), nullptr);
        sheet->show();
        settle();
        return *sheet;
    }
    // Runs the event loop while waiting, since the measurement's result reaches the sheet through
    // it. False means that it did not arrive in time.
    bool measured() { return eventuallyWithEvents([&] { return !sheet->uiState().isCalculating(); }); }
    void save(const QString &name)
    {
        settle();
        saveRendered(sheet.get(), u"DeleteSheet-"_s + name);
        // Every button keeps its natural width, the red one's title whole.
        for (const QString &button : {u"cancel"_s, u"removeShortcutOnly"_s, u"deleteCloneAndData"_s}) {
            // A button squeezed by its neighbours would be narrower than its size hint, and its
            // title could be cut.
            const QWidget *shown = child(sheet.get(), button);
            EXPECT_EQ(shown->width(), shown->sizeHint().width()) << name.toStdString() << " " << button.toStdString();
        }
    }

    // A clone of the fixture application with three profile files, a link that must not count
    // and a 2,048-byte preview icon. Its data folder is named by the test, not by its random
    // id, so the pictures show the same path on every run.
    CloneInstance furnished(const QString &name)
    {
        CloneInstance clone = build(name, app, home.filePath(u"ParvelData/"_s + name));
        // The baseline comes straight from the coordinator, not from the engine, so it uses up no
        // held place. It is taken before the files below, because a freshly built clone may
        // already have content.
        before = CloneProcessCoordinator::calculateStorageBreakdown(clone);
        // 1500 + 2500 + 10 = 4010 bytes in three files, two of them in a subfolder, so the count
        // must descend into folders.
        Platform::writeFileAtomically(clone.profileDirectoryPath + u"/a"_s, QByteArray(1500, 'a'));
        Platform::writeFileAtomically(clone.profileDirectoryPath + u"/d/b"_s, QByteArray(2500, 'b'));
        Platform::writeFileAtomically(clone.profileDirectoryPath + u"/d/c"_s, QByteArray(10, 'c'));
        QFile::link(app, clone.profileDirectoryPath + u"/link"_s);
        // The icon path is set on the returned copy, so the model has to be given that copy for
        // the icon to enter the total.
        clone.previewIconPath = home.filePath(u"Thumbnails/"_s + name + u".png"_s);
        Platform::writeFileAtomically(clone.previewIconPath, QByteArray(2048, 'p'));
        return clone;
    }

    // The clone as built, before the test's files.
    CloneProcessCoordinator::StorageBreakdown before;
    // Initialised before the constructor's body runs, which is why the body can already hand it to
    // the base class.
    const std::shared_ptr<MeasuringEngine> measuring = std::make_shared<MeasuringEngine>();
    std::unique_ptr<DeleteCloneConfirmSheet> sheet;
};

} // namespace

TEST(DeleteSheetSymbols, AreInTheTable)
{
    for (const QString &name : {u"internaldrive.fill"_s, u"app.badge"_s, u"folder.fill"_s, u"bolt.circle.fill"_s, u"trash.fill"_s})
        EXPECT_TRUE(VantoSymbolImage::isKnown(name)) << name.toStdString();
}

TEST_F(DeleteSheet, ShowsEllipsesWhileMeasuringThenEveryPartAndTheTotal)
{
    // Markup in both names and a line break in the source name: the title and subtitle must show
    // them as typed, which the plain text format checks below confirm.
    CloneInstance clone = furnished(u"Work <b>&</b>"_s);
    clone.sourceAppName = u"Line\n<i>Source</i>"_s;
    modelWith({clone});
    // Holds the sheet's measurement, so the state before any size is known lasts as long as the
    // checks need it.
    measuring->toHold = 1;
    DeleteCloneConfirmSheet &shown = open(clone);
    EXPECT_EQ(shown.width(), 620);
    EXPECT_EQ(labelText(&shown, u"title"_s), u"Delete Clone \"Work <b>&</b>\"?"_s);
    EXPECT_EQ(child<QLabel>(&shown, u"title"_s)->textFormat(), Qt::PlainText);
    EXPECT_EQ(child<QLabel>(&shown, u"subtitle"_s)->textFormat(), Qt::PlainText);
    EXPECT_EQ(labelText(&shown, u"subtitle"_s),
              u"Original app ("_s + clone.sourceAppName + u") and linked Desktop/Documents/Downloads are never touched."_s);
    EXPECT_TRUE(isShown(child(&shown, u"calculating"_s)));
    EXPECT_EQ(labelText(&shown, u"calculatingText"_s), u"Calculating MB…"_s);
    EXPECT_FALSE(isShown(child(&shown, u"details"_s)));
    EXPECT_FALSE(isShown(child(&shown, u"totalCapsuleBox"_s)));
    EXPECT_EQ(buttonTitle(&shown, u"removeShortcutOnly"_s), u"Remove Shortcut Only (…)"_s);
    EXPECT_EQ(buttonTitle(&shown, u"deleteCloneAndData"_s), u"Delete Clone & Data (…)"_s);
    // Nothing waits for the measurement.
    EXPECT_TRUE(buttonEnabled(&shown, u"removeShortcutOnly"_s));
    EXPECT_TRUE(buttonEnabled(&shown, u"deleteCloneAndData"_s));
    save(u"measuring"_s);

    // One permit for the one held measurement; the result then arrives through the event loop.
    measuring->gate.release();
    ASSERT_TRUE(measured());
    const CloneProcessCoordinator::StorageBreakdown sizes = *shown.uiState().breakdown();
    // The link counts nothing; the preview icon only in the total.
    EXPECT_EQ(sizes.profileDataBytes, before.profileDataBytes + 4010);
    EXPECT_EQ(sizes.profileFileCount, before.profileFileCount + 3);
    EXPECT_EQ(sizes.thumbnailBytes, 2048u);
    const QString files = QString::number(sizes.profileFileCount);
    // The total has three parts, shortcut, profile and the 2048 bytes of the icon, although only
    // the first two have rows of their own.
    const QString total = fileSize(sizes.shortcutBundleBytes + sizes.profileDataBytes + 2048);
    EXPECT_FALSE(isShown(child(&shown, u"calculating"_s)));
    EXPECT_TRUE(isShown(child(&shown, u"details"_s)));
    EXPECT_EQ(labelText(&shown, u"totalCapsule"_s), total);
    EXPECT_EQ(labelText(&shown, u"totalSize"_s), total);
    EXPECT_EQ(labelText(&shown, u"shortcutSize"_s), fileSize(sizes.shortcutBundleBytes));
    EXPECT_EQ(labelText(&shown, u"shortcutPath"_s), clone.shortcutBundlePath);
    EXPECT_EQ(labelText(&shown, u"profileSize"_s), fileSize(sizes.profileDataBytes));
    EXPECT_EQ(labelText(&shown, u"profilePath"_s), clone.profileDirectoryPath);
    EXPECT_EQ(labelText(&shown, u"profileTitle"_s), u"Isolated Profile, Cookies & Cache Data"_s);
    EXPECT_EQ(labelText(&shown, u"profileDetail"_s), u"· Files: "_s + files);
    EXPECT_EQ(labelText(&shown, u"totalTitle"_s), u"Total Disk Space Freed (Clone + All Data):"_s);
    EXPECT_EQ(buttonTitle(&shown, u"removeShortcutOnly"_s), u"Remove Shortcut Only ("_s + fileSize(sizes.shortcutBundleBytes) + u")"_s);
    EXPECT_EQ(buttonTitle(&shown, u"deleteCloneAndData"_s), u"Delete Clone & Data ("_s + total + u")"_s);
    EXPECT_FALSE(isShown(child(&shown, u"runningWarning"_s)));
    save(u"measured"_s);

    // The sheet stays open and keeps its measurement: a change of language must rewrite its texts
    // and format the same byte counts anew.
    model->setLanguage(VantoLanguage::tr);
    EXPECT_EQ(labelText(&shown, u"title"_s), u"\"Work <b>&</b>\" Klonu Silinsin mi?"_s);
    EXPECT_EQ(labelText(&shown, u"subtitle"_s),
              u"Orijinal uygulama ("_s + clone.sourceAppName + u") ve bağlı Masaüstü/Belgeler/İndirilenler klasörlerinize dokunulmaz."_s);
    EXPECT_EQ(labelText(&shown, u"cardHeading"_s), u"Silinecek Veriler & Kazanılacak Alan"_s);
    // The measuring row is hidden by now, as is the running warning checked below, but hidden
    // texts must be translated too, since either row may be shown later.
    EXPECT_EQ(labelText(&shown, u"calculatingText"_s), u"Boyut hesaplanıyor…"_s);
    EXPECT_EQ(labelText(&shown, u"profileTitle"_s), u"İzole Profil, Çerez & Önbellek Verisi"_s);
    EXPECT_EQ(labelText(&shown, u"profileDetail"_s), u"· Dosya: "_s + files);
    EXPECT_EQ(labelText(&shown, u"totalTitle"_s), u"Toplam Kazanılacak Disk Alanı (Klon + Tüm Veriler):"_s);
    EXPECT_EQ(buttonTitle(&shown, u"cancel"_s), u"Vazgeç"_s);
    EXPECT_EQ(buttonTitle(&shown, u"removeShortcutOnly"_s),
              u"Yalnızca Kısayolu Sil ("_s + fileSize(sizes.shortcutBundleBytes, VantoLanguage::tr) + u")"_s);
    EXPECT_EQ(buttonTitle(&shown, u"deleteCloneAndData"_s),
              u"Klonu ve Veriyi Sil ("_s + fileSize(sizes.shortcutBundleBytes + sizes.profileDataBytes + 2048, VantoLanguage::tr) + u")"_s);
    EXPECT_EQ(labelText(&shown, u"runningWarningText"_s),
              u"Bu klon şu an çalışıyor — silinmeden önce düzenli olarak durdurulacaktır."_s);
    save(u"measured-tr"_s);
}

TEST_F(DeleteSheet, AMissingBundleAndProfileShowNotFoundAndAnEmptyFolder)
{
    // Never built, so it has no bundle, and its profile path points at a folder in the temporary
    // home that was not created.
    CloneInstance ghost = cloneNamed(u"Ghost"_s);
    ghost.profileDirectoryPath = home.filePath(u"ParvelData/Ghost"_s);
    modelWith({ghost});
    for (const VantoLanguage language : {VantoLanguage::en, VantoLanguage::tr}) {
        model->setLanguage(language);
        // The language is set before the sheet is made, so this covers texts chosen at
        // construction and measuring, not by a later switch.
        DeleteCloneConfirmSheet &shown = open(ghost);
        ASSERT_TRUE(measured());
        const bool english = language == VantoLanguage::en;
        EXPECT_EQ(labelText(&shown, u"shortcutSize"_s), english ? u"Not found"_s : u"Bulunamadı"_s);
        EXPECT_EQ(labelText(&shown, u"profileSize"_s), u"0 KB"_s);
        EXPECT_EQ(labelText(&shown, u"profileDetail"_s), english ? u"· Empty folder"_s : u"· Boş klasör"_s);
        // The row says that the bundle is missing, while the button still gives a size, that of
        // zero bytes.
        EXPECT_EQ(buttonTitle(&shown, u"removeShortcutOnly"_s),
                  (english ? u"Remove Shortcut Only ("_s : u"Yalnızca Kısayolu Sil ("_s) + fileSize(0, language) + u")"_s);
        save(english ? u"missing"_s : u"missing-tr"_s);
    }
}

// A profile on a mount gone bad or without permission: the sheet says it could not be read
// instead of calling it empty.
TEST_F(DeleteSheet, AProfileThatCouldNotBeReadIsSaidSo)
{
    const CloneInstance clone = furnished(u"Locked"_s);
    modelWith({clone});
    CloneProcessCoordinator::StorageBreakdown unreadable;
    unreadable.shortcutBundleBytes = 2'000'000;
    // The profile exists but is unreadable: its byte count says nothing, and the sheet must go by
    // the flag.
    unreadable.shortcutExists = unreadable.profileExists = unreadable.profileUnreadable = true;
    measuring->answer = unreadable;
    for (const VantoLanguage language : {VantoLanguage::en, VantoLanguage::tr}) {
        model->setLanguage(language);
        DeleteCloneConfirmSheet &shown = open(clone);
        ASSERT_TRUE(measured());
        const bool english = language == VantoLanguage::en;
        EXPECT_EQ(labelText(&shown, u"profileSize"_s), english ? u"Could not be read"_s : u"Okunamadı"_s);
        // Neither a file count nor "Empty folder" may stand here, as both would claim knowledge of
        // the contents.
        EXPECT_EQ(labelText(&shown, u"profileDetail"_s), QString());
        EXPECT_EQ(labelText(&shown, u"shortcutSize"_s), fileSize(2'000'000, language));
        save(english ? u"unreadable"_s : u"unreadable-tr"_s);
    }
}

TEST_F(DeleteSheet, PressedWhileMeasuringItPassesNoMeasurementAndClosesWhenTheDeletionReturns)
{
    const CloneInstance clone = furnished(u"Early"_s);
    modelWith({clone});
    // The sheet's measurement takes the single place, so a later one made for the deletion passes
    // straight through.
    measuring->toHold = 1;
    DeleteCloneConfirmSheet &shown = open(clone);
    QTest::mouseClick(child<QAbstractButton>(&shown, u"removeShortcutOnly"_s), Qt::LeftButton);
    // The deletion measured the clone itself: its step names the real shortcut size.
    ASSERT_TRUE(eventuallyWithEvents([&] { return !model->pendingDeleteClone(); }));
    EXPECT_TRUE(shown.isHidden());
    EXPECT_FALSE(QFileInfo::exists(clone.shortcutBundlePath));
    EXPECT_TRUE(QFileInfo::exists(clone.profileDirectoryPath + u"/a"_s));
    EXPECT_TRUE(model->clones().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
    // Still zero: the deletion completed without waiting for the sheet's measurement, which stays
    // held until the fixture's destructor frees it.
    EXPECT_EQ(measuring->finished, 0);
}

TEST_F(DeleteSheet, HandsItsMeasurementToTheDeletionAndDisablesBothDeleteButtonsWhileItRuns)
{
    const CloneInstance clone = furnished(u"Measured"_s);
    modelWith({clone});
    // A measurement no walk of the disk would give: the deletion's texts show it was used.
    CloneProcessCoordinator::StorageBreakdown handed;
    // Sizes are written in decimal units: 123,400,000 bytes divided by 1,000,000 gives the "123.4
    // MB" expected in the first step, and the 7 files turn up in the second.
    handed.shortcutBundleBytes = 123'400'000;
    handed.profileDataBytes = 5'000'000;
    handed.profileFileCount = 7;
    handed.shortcutExists = handed.profileExists = true;
    measuring->answer = handed;
    DeleteCloneConfirmSheet &shown = open(clone);
    ASSERT_TRUE(measured());
    QTest::mouseClick(child<QAbstractButton>(&shown, u"deleteCloneAndData"_s), Qt::LeftButton);
    // Checked straight after the click, before events run again, so the end of the deletion cannot
    // have reached the sheet yet.
    EXPECT_TRUE(shown.uiState().isDeleting());
    EXPECT_FALSE(buttonEnabled(&shown, u"removeShortcutOnly"_s));
    EXPECT_FALSE(buttonEnabled(&shown, u"deleteCloneAndData"_s));
    EXPECT_TRUE(child<VantoStyledButton>(&shown, u"deleteCloneAndData"_s)->isBusy());
    // Cancel stays usable during a deletion; it closes the sheet but does not stop the work.
    EXPECT_TRUE(buttonEnabled(&shown, u"cancel"_s));
    save(u"deleting"_s);

    ASSERT_TRUE(eventuallyWithEvents([&] { return !model->pendingDeleteClone(); }));
    EXPECT_TRUE(shown.isHidden());
    // The sheet object outlives its closing here, so its state can still be read: the busy state
    // must be cleared as well.
    EXPECT_FALSE(shown.uiState().isDeleting());
    EXPECT_FALSE(QFileInfo::exists(clone.profileDirectoryPath));
    EXPECT_EQ(model->activeActionReport()->steps.at(0).title, u"1/2 Removing standalone shortcut app (123.4 MB)…"_s);
    EXPECT_TRUE(model->activeActionReport()->steps.at(1).title.contains(u"files: 7"_s));
}

TEST_F(DeleteSheet, EscapeAndCancelClearThePendingCloneAndClose)
{
    const CloneInstance clone = furnished(u"Kept"_s);
    modelWith({clone});
    // Both ways out are tried on the same clone, which works because neither removes anything.
    for (const bool escape : {true, false}) {
        DeleteCloneConfirmSheet &shown = open(clone);
        if (escape)
            QTest::keyClick(&shown, Qt::Key_Escape);
        else
            QTest::mouseClick(child<QAbstractButton>(&shown, u"cancel"_s), Qt::LeftButton);
        // Checked without waiting: dismissing takes effect within the key press or click itself.
        EXPECT_FALSE(model->pendingDeleteClone());
        EXPECT_TRUE(shown.isHidden());
    }
    EXPECT_EQ(model->clones().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(clone.shortcutBundlePath));
}

TEST_F(DeleteSheet, TheRunningWarningFollowsTheStatuses)
{
    const CloneInstance clone = furnished(u"Busy"_s);
    modelWith({clone});
    DeleteCloneConfirmSheet &shown = open(clone);
    ASSERT_TRUE(measured());
    EXPECT_FALSE(isShown(child(&shown, u"runningWarning"_s)));
    auto process = runAs(clone);
    // The sheet follows the model's statuses, so starting the process is not enough: the warning
    // appears once they have been refreshed.
    ASSERT_TRUE(finishes(model->refreshRuntimeStatuses()));
    EXPECT_TRUE(isShown(child(&shown, u"runningWarning"_s)));
    EXPECT_EQ(labelText(&shown, u"runningWarningText"_s),
              u"This clone is currently running — it will be stopped cleanly before deletion."_s);
    settle();
    save(u"running"_s);
    // The process ends and its record is removed before the statuses are read again, leaving no
    // sign of a run.
    process.reset();
    QFile::remove(recordOf(clone));
    ASSERT_TRUE(finishes(model->refreshRuntimeStatuses()));
    EXPECT_FALSE(isShown(child(&shown, u"runningWarning"_s)));
}

TEST_F(DeleteSheet, AMeasurementEndingAfterTheSheetClosedIsDropped)
{
    const CloneInstance clone = furnished(u"Gone"_s);
    modelWith({clone});
    measuring->toHold = 1;
    open(clone);
    // The sheet is closed and then destroyed while its measurement is still held at the gate.
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    sheet.reset();
    measuring->gate.release();
    ASSERT_TRUE(eventuallyWithEvents([&] { return measuring->finished == 1; }));
    // The count rises just before the worker returns its result, so wait for the worker too; the
    // events run next then include whatever it posted.
    studioWorkers().waitForDone();
    settle(); // a result written into the destroyed sheet would crash here
    EXPECT_FALSE(model->pendingDeleteClone());
}

TEST_F(DeleteSheet, TheEndOfADeletionClosesOnlyASheetForThatCloneAndAReopenedSheetCannotStartASecond)
{
    const CloneInstance first = furnished(u"First"_s);
    const CloneInstance second = furnished(u"Second"_s);
    modelWith({first, second});
    DeleteCloneConfirmSheet &shown = open(first);
    ASSERT_TRUE(measured());
    QTest::mouseClick(child<QAbstractButton>(&shown, u"deleteCloneAndData"_s), Qt::LeftButton);
    // Cancel closes at once while the deletion goes on; a sheet for the same clone opened now
    // keeps its delete buttons off.
    QTest::mouseClick(child<QAbstractButton>(&shown, u"cancel"_s), Qt::LeftButton);
    // Running deletions are known by clone id apart from any one sheet, so the fact survives the
    // closing of the sheet that started it.
    EXPECT_TRUE(DeleteCloneConfirmSheet::isDeletionRunning(first.id));
    // Replaces and destroys the first sheet while its deletion runs, so the deletion must not
    // depend on that sheet.
    DeleteCloneConfirmSheet &again = open(first);
    EXPECT_FALSE(buttonEnabled(&again, u"removeShortcutOnly"_s));
    EXPECT_FALSE(buttonEnabled(&again, u"deleteCloneAndData"_s));
    EXPECT_TRUE(buttonEnabled(&again, u"cancel"_s));
    QTest::keyClick(&again, Qt::Key_Escape);
    // Another clone's sheet opened meanwhile stays open.
    DeleteCloneConfirmSheet &other = open(second);
    // Waits on the first clone's id, not on the pending clone, which is now the second one and
    // must stay set.
    ASSERT_TRUE(eventuallyWithEvents([&] { return !DeleteCloneConfirmSheet::isDeletionRunning(first.id); }));
    // Gives a late closing signal the chance to arrive before the second sheet is found still
    // open.
    settle();
    ASSERT_TRUE(model->pendingDeleteClone());
    EXPECT_EQ(model->pendingDeleteClone()->id, second.id);
    EXPECT_TRUE(other.isVisible());
    EXPECT_EQ(model->clones().size(), 1);
}

TEST_F(DeleteSheet, AStoredProfilePathThatIsAUsersOwnFolderErasesNothingAndKeepsTheClone)
{
    CloneInstance clone = build(u"Trusting"_s);
    // An ordinary folder in the user's documents, outside the data folders that the studio makes
    // for clones.
    const QString own = home.filePath(u"Documents/Mine"_s);
    Platform::writeFileAtomically(own + u"/thesis.txt"_s, "years of work");
    // Changed before the model gets the clone, so the deletion meets this path as the clone's
    // recorded profile.
    clone.profileDirectoryPath = own;
    modelWith({clone});
    DeleteCloneConfirmSheet &shown = open(clone);
    ASSERT_TRUE(measured());
    QTest::mouseClick(child<QAbstractButton>(&shown, u"deleteCloneAndData"_s), Qt::LeftButton);
    ASSERT_TRUE(eventuallyWithEvents([&] { return !model->pendingDeleteClone(); }));
    EXPECT_TRUE(QFileInfo::exists(own + u"/thesis.txt"_s));
    // A refusal keeps the clone in the model and in the store. The request still ends, and the
    // error toast and the "✕" in the report tell the user.
    EXPECT_EQ(model->clones().size(), 1);
    EXPECT_EQ(stored().size(), 1);
    EXPECT_TRUE(model->toastIsError());
    EXPECT_TRUE(model->activeActionReport()->summary.startsWith(u"✕ "_s));
}

// In every language the sheet shows its pack's words (English is left only where a pack has
// no text of its own), each storage row keeps its title above its path, and nothing is cut
// without "…".
TEST_F(DeleteSheet, EveryLanguageTranslatesTheSheetAndNoRowOverlapsItsPath)
{
    const CloneInstance clone = furnished(u"Work"_s);
    modelWith({clone});
    const QStringList labels{u"title"_s, u"subtitle"_s, u"cardHeading"_s, u"shortcutTitle"_s, u"profileTitle"_s,
                             u"totalTitle"_s, u"runningWarningText"_s};
    const QStringList buttons{u"cancel"_s, u"removeShortcutOnly"_s, u"deleteCloneAndData"_s};
    // Seven labels, then three button titles, in a fixed order, so the same index means the same
    // text in every language.
    const auto textsOf = [&](const DeleteCloneConfirmSheet &shown) {
        QStringList texts;
        for (const QString &label : labels)
            texts << labelText(&shown, label);
        for (const QString &button : buttons)
            texts << buttonTitle(&shown, button);
        return texts;
    };
    model->setLanguage(VantoLanguage::en);
    open(clone);
    ASSERT_TRUE(measured());
    const QStringList english = textsOf(*sheet);
    // Pictures are kept for five languages, two of them, Arabic and Hebrew, read from right to
    // left.
    const QStringList pictured{u"de"_s, u"el"_s, u"ru"_s, u"ar"_s, u"he"_s};
    for (const VantoLanguage language : VantoLanguage::allCases()) {
        // English is the reference, and Turkish is checked word for word in the tests above.
        if (language == VantoLanguage::en || language == VantoLanguage::tr)
            continue;
        const std::string code = language.rawValue().toStdString();
        model->setLanguage(language);
        DeleteCloneConfirmSheet &shown = open(clone);
        ASSERT_TRUE(measured());
        settle();
        const QStringList texts = textsOf(shown);
        for (qsizetype i = 0; i < texts.size(); ++i)
            EXPECT_NE(texts.at(i), english.at(i)) << code;
        for (const QString &row : {u"shortcut"_s, u"profile"_s}) {
            const QWidget *title = child(&shown, row + u"Title"_s);
            const QWidget *path = child(&shown, row + u"Path"_s);
            // bottom() is the last pixel row inside the widget: a title at 0 with height 16 ends
            // at 15, and a path starting at 16 passes.
            EXPECT_LE(title->geometry().bottom(), path->geometry().top()) << code << " " << row.toStdString();
            EXPECT_GE(title->height(), title->sizeHint().height()) << code << " " << row.toStdString();
            // A title too long for its line is cut with "…" at the end of its own reading, and
            // neither it nor the sub-detail beside it reaches the size column.
            const auto *titleLabel = static_cast<const VantoElidedLabel *>(title);
            const QString shownTitle = titleLabel->shownText();
            // The text is held in reading order, so the end of the string is the right place for
            // "…" in right-to-left languages too.
            EXPECT_TRUE(shownTitle == titleLabel->text() || shownTitle.endsWith(u'…')) << code << " " << shownTitle.toStdString();
            const QWidget *size = child(&shown, row + u"Size"_s);
            // Positions are mapped to the sheet, because geometry() is relative to each widget's
            // own parent and the parents may differ.
            const auto placed = [&](const QWidget *widget) { return QRect(widget->mapTo(&shown, QPoint()), widget->size()); };
            for (const QWidget *line : {title, static_cast<const QWidget *>(child(&shown, row + u"Detail"_s))})
                if (isShown(line)) {
                    EXPECT_FALSE(placed(line).intersects(placed(size))) << code << " " << line->objectName().toStdString();
                }
        }
        EXPECT_EQ(fitFaults(&shown), QStringList()) << code;
        if (pictured.contains(language.rawValue()))
            save(u"measured-"_s + language.rawValue());
    }
}
