/*
 * Checks how a clone's state turns into the words, colours and menu items on its row card. A card
 * test starts the fixture, gives clones to the shared model, shows a card and reads its child
 * widgets by object name. Changes on disk reach the card in two steps, measure() and then
 * card->refresh(), and running state goes through publishStatuses() in the same way. The context
 * menu is built straight from the model, so its tests need no card. Work done on other threads is
 * waited for by polling with events running, and screenshots are saved along the way.
 */
#include "PanesTesting.h"
#include "Parvel/Panes/CloneRowCard.h"
#include "Parvel/Panes/CloneRowContextMenu.h"
#include "Support/FileTesting.h"
#include "Support/TestDesktop.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Text/VantoCapsuleTag.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QThreadPool>
#include <QToolTip>

namespace {

// The helpers tags() and elided() read whichever card was shown last, so showCard() must come
// before them. menuTitles() depends on the model alone.
class RowCard : public PaneTest {
protected:
    // A second call in the same test moves the helpers on to the new card, so child pointers taken
    // earlier still belong to the old one.
    CloneRowCard *showCard(const CloneInstance &clone, QSize size = {720, 150})
    {
        return card = show(new CloneRowCard(*model, clone), size);
    }
    // Collects the capsules of the meta line only; the hotkey capsule is not among them and is
    // checked by its own name. The search finds hidden children too, so an exact match proves that
    // the other tags are absent from the line, not just invisible.
    QStringList tags() const
    {
        QStringList texts;
        for (VantoCapsuleTag *tag : child(card, u"metaLine"_s)->findChildren<VantoCapsuleTag *>())
            texts.append(tag->text());
        return texts;
    }
    QString elided(const QString &name) const { return child<VantoElidedLabel>(card, name)->text(); }
    // Builds a new menu on each call, so the titles follow the model's statuses, sizes and
    // language of that moment. Separators become dashes, which lets a comparison check the
    // grouping as well as the items.
    QStringList menuTitles(const CloneInstance &clone) const
    {
        CloneRowContextMenu menu(*model, clone);
        QStringList titles;
        for (QAction *action : menu.actions())
            titles.append(action->isSeparator() ? u"—"_s : action->text());
        return titles;
    }

    CloneRowCard *card = nullptr;
};

// What lies below the root, but for the folder the desktop's settings backend makes for itself
// the first time the dock's favourites are read.
QStringList listing(const QString &root)
{
    // Holds paths only: a file made, removed or renamed changes the list, a file rewritten in
    // place does not.
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (const QString entry = it.next(); !entry.contains(u"/.config/glib-2.0"_s))
            entries.append(entry);
    // The iterator promises no order, so without sorting two listings of the same tree could
    // differ.
    entries.sort();
    return entries;
}

} // namespace

// Pins the rules of the running text: the child's PID wins over the launcher's, zero memory is
// left out, and the process count appears in brackets only above one.
TEST(CloneRowCardText, LiveTextNamesTheProcessMemoryAndCount)
{
    // Every status built here is running; the stopped wording is checked through a card further
    // down.
    const auto status = [](std::optional<qint32> launcher, std::optional<qint32> child, quint64 memory, qint64 processes) {
        CloneRuntimeStatus running;
        running.isRunning = true;
        running.launcherPID = launcher;
        running.childPID = child;
        running.memoryBytes = memory;
        running.processCount = processes;
        return running;
    };
    // With no PID at all the text keeps its trailing space. In the Turkish row 1536 MB divided by
    // 1024 is 1.5 GB, written with a decimal comma, and three processes add "(3)".
    const struct {
        CloneRuntimeStatus status;
        VantoLanguage language;
        QString text;
    } cases[] = {
        {status(10, std::nullopt, 0, 1), VantoLanguage::en, u"Running PID 10"_s},
        {status(10, 77, 0, 1), VantoLanguage::en, u"Running PID 77"_s},
        {status(std::nullopt, std::nullopt, 0, 0), VantoLanguage::en, u"Running "_s},
        {status(10, 77, 512ull * 1024 * 1024, 1), VantoLanguage::en, u"Running PID 77 · 512 MB"_s},
        {status(10, 77, 1536ull * 1024 * 1024, 3), VantoLanguage::tr, u"Çalışıyor PID 77 · 1,5 GB (3)"_s},
        {status(10, std::nullopt, 0, 2), VantoLanguage::en, u"Running PID 10 (2)"_s},
    };
    for (const auto &[running, language, text] : cases)
        EXPECT_EQ(CloneRowCard::liveText(running, language), text);
}

// Three clones cover the extremes: one with every option on, one whose options are present but
// hold nothing to show, and one that runs a web address.
TEST_F(RowCard, TagsFollowTheirOrderAndShowOnlyWhatHolds)
{
    start();
    CloneInstance everything = fixture.clones[0];
    everything.proxy = CloneProxyConfig(true, CloneProxyScheme::socks5, u"127.0.0.1"_s, 1080, {});
    everything.launchAtStartup = true;
    everything.eraseDataOnExit = true;
    everything.autoRestartOnExit = true;
    everything.globalHotkey = CloneHotkeyConfig{};
    everything.globalHotkey->displayLabel = u"⌃⌥1"_s;
    // The outer blanks must go, while the inner line break and the markup must come through as
    // plain characters.
    everything.notes = u"  first line\nsecond <b>line</b>  \n"_s;
    CloneInstance badProxy = fixture.clones[1];
    // The proxy is switched on but has an empty host, so it must not earn a tag.
    badProxy.proxy = CloneProxyConfig(true, CloneProxyScheme::http, {}, 8080, {});
    badProxy.shortcutBundlePath = home.filePath(u"Slack Home.app"_s);
    // An empty folder at the shortcut's path is enough for the bundle to count as present.
    QDir().mkpath(badProxy.shortcutBundlePath);
    // Notes made of blanks alone count as no notes, so the label is hidden below.
    badProxy.notes = u" \n "_s;
    CloneInstance web = fixture.clones[2];
    web.strategy = IsolationStrategy::homeOverride;
    // The clones go to the model before measure(), since the look covers the clones the model
    // holds.
    model->setClones({everything, badProxy, web});
    measure();

    showCard(everything, {760, 150});
    shot(u"row-card-everything"_s);
    // The first tag is skipped here because it names the kind of isolation, not an option; the web
    // clone below checks that one.
    EXPECT_EQ(tags().mid(1), (QStringList{u"SOCKS5"_s, u"Startup"_s, u"Ephemeral"_s, u"Auto-Restart"_s, u"Missing Bundle"_s}));
    EXPECT_EQ(child<VantoCapsuleTag>(card, u"hotkeyTag"_s)->text(), u"⌃⌥1"_s);
    EXPECT_EQ(elided(u"notesText"_s), u"first line\nsecond <b>line</b>"_s);

    showCard(badProxy);
    // Only the leading tag is left: no proxy tag for the empty host, and no missing bundle.
    EXPECT_EQ(tags().size(), 1);
    EXPECT_FALSE(child(card, u"hotkeyTag"_s)->isVisible());
    EXPECT_FALSE(child(card, u"notesText"_s)->isVisible());

    showCard(web);
    EXPECT_EQ(elided(u"sourceText"_s), u"https://notion.so"_s);
    EXPECT_EQ(tags().constFirst(), u"Web Engine"_s);
    web.webURL.reset();
    model->setLanguage(VantoLanguage::tr);
    // The model still holds the record with its address. The card is handed the changed copy
    // directly and must show that one, in the language set just before.
    card->setClone(web);
    EXPECT_EQ(elided(u"sourceText"_s), QString());
    EXPECT_EQ(tags(), (QStringList{u"Web Motoru"_s, u"Paket Eksik"_s}));
}

// Takes one card from stopped to running, then through selection and pinning, so each step builds
// on the state the last one left.
TEST_F(RowCard, StoppedAndRunningCardsSelectionAndTheStar)
{
    start();
    measure();
    showCard(fixture.clones[0]);
    EXPECT_TRUE(child(card, u"launchButton"_s)->isVisible());
    EXPECT_FALSE(child(card, u"focusButton"_s)->isVisible());
    EXPECT_EQ(textOf(card, u"liveText"_s), u"Stopped"_s);
    EXPECT_EQ(child(card, u"diskCapsule"_s)->toolTip(), u"Profile data: Zero KB · Total with shortcut: Zero KB"_s);
    EXPECT_EQ(child(card, u"deleteButton"_s)->toolTip(), u"Delete clone & inspect freed MB (Zero KB)"_s);
    shot(u"row-card-stopped"_s);

    panesEngine->setRunning(fixture.clones[0].id, 64ull * 1024 * 1024);
    publishStatuses();
    // The new status went from the engine into the model; the card takes it over on this call,
    // swapping the launch button for focus and stop.
    card->refresh();
    EXPECT_FALSE(child(card, u"launchButton"_s)->isVisible());
    EXPECT_TRUE(child(card, u"focusButton"_s)->isVisible());
    EXPECT_TRUE(child(card, u"stopButton"_s)->isVisible());
    EXPECT_EQ(textOf(card, u"liveText"_s), u"Running PID 4242 · 64 MB"_s);

    // A click and a double click only select.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(300, 10));
    EXPECT_EQ(model->selectedCloneID(), fixture.clones[0].id);
    // Cleared so that the double click has to select by itself; otherwise the next check would
    // pass on what the single click left.
    model->setSelectedCloneID({});
    QTest::mouseDClick(card, Qt::LeftButton, {}, QPoint(300, 10));
    EXPECT_EQ(model->selectedCloneID(), fixture.clones[0].id);
    // The selection was read from the model so far; the card is brought up to date before its
    // picture is taken.
    card->refresh();
    shot(u"row-card-running-selected"_s);

    QTest::mouseClick(child(card, u"favoriteButton"_s), Qt::LeftButton);
    EXPECT_TRUE(model->clones().constFirst().isFavorite);
    EXPECT_EQ(model->toastMessage(), u"Pinned \"Slack Work\" to favorites"_s);
}

// The card shows what the model found at its last look: a bundle deleted on disk is missing
// once the model has looked again, and the card never looks itself.
TEST_F(RowCard, ABundleDeletedOnDiskShowsMissingAfterTheModelsNextLook)
{
    start();
    CloneInstance clone = fixture.clones[1];
    clone.shortcutBundlePath = home.filePath(u"Slack Home.app"_s);
    QDir().mkpath(clone.shortcutBundlePath);
    model->setClones({clone});
    showCard(clone);
    // The model has no finding for this bundle yet, and the card must not report the unknown as
    // missing.
    EXPECT_EQ(tags().size(), 1) << "not looked at yet";
    measure();
    card->refresh();
    EXPECT_EQ(tags().size(), 1);

    ASSERT_TRUE(QDir(clone.shortcutBundlePath).removeRecursively());
    card->refresh();
    // The folder is already gone, yet the tag must not appear: this check and the one after
    // measure() together show that the finding comes from the model.
    EXPECT_EQ(tags().size(), 1);
    measure();
    card->refresh();
    EXPECT_EQ(tags().mid(1), QStringList{u"Missing Bundle"_s});
    shot(u"row-card-missing-bundle"_s);
    model->setLanguage(VantoLanguage::tr);
    card->refresh();
    EXPECT_EQ(tags().mid(1), QStringList{u"Paket Eksik"_s});
    shot(u"row-card-missing-bundle-tr"_s);
}

// A data folder the model's look could not read has no size on the card: the capsule shows it
// is not known, and its tip names the clone and the folder. Mended, the next look sizes it.
TEST_F(RowCard, AnUnreadableDataFolderShowsAnUnknownSizeAndSaysWhichFolder)
{
    start();
    CloneInstance clone = fixture.clones[0];
    // Gives a description and a path; the description is printed if the check fails, to say which
    // kind of unreadable folder was in use.
    const auto [what, folder] = FileTesting::unreadableFolders(home.filePath(u"Broken"_s)).constFirst();
    clone.profileDirectoryPath = folder;
    model->setClones({clone});
    showCard(clone);
    measure();
    card->refresh();
    // Taken once and read again after later refreshes, so the card has to update this widget in
    // place and not replace it.
    QWidget *capsule = child(card, u"diskCapsule"_s);
    EXPECT_EQ(textOf(card, u"diskText"_s), u"?"_s) << what.toStdString();
    EXPECT_EQ(capsule->toolTip(), u"Could not read the data folder of \"Slack Work\": "_s + folder);
    EXPECT_EQ(child(card, u"diskText"_s)->palette().color(QPalette::WindowText), VantoGlassTokens::warning());
    // The context menu's sizes say the same, not "Zero KB".
    const QStringList titles = menuTitles(clone);
    EXPECT_TRUE(titles.contains(u"Open Data Folder (?)"_s)) << titles.join(u" | "_s).toStdString();
    EXPECT_TRUE(titles.contains(u"Reset Profile Data (?)"_s)) << titles.join(u" | "_s).toStdString();
    // A doubled ampersand in an action's text is Qt's way to show a single one, as one alone would
    // mark a shortcut key.
    EXPECT_TRUE(titles.contains(u"Delete Clone && Data (?)…"_s)) << titles.join(u" | "_s).toStdString();
    // The tip as the desktop shows it under the pointer, drawn into the card's picture.
    const auto shotWithTip = [&](const QString &name) {
        QToolTip::showText(capsule->mapToGlobal(QPoint(0, capsule->height() + 4)), capsule->toolTip(), capsule);
        settle();
        QList<QWidget *> tips;
        // Grows to cover both window and tip, which may stick out on any side. With the window at
        // x 100 and a tip at x 80 the area starts at 80, so the window is drawn at 20 and the tip
        // at 0.
        QRect area(window->pos(), window->size());
        for (QWidget *shown : QApplication::topLevelWidgets())
            if (shown->isVisible() && shown->inherits("QTipLabel")) {
                tips.append(shown);
                area |= QRect(shown->pos(), shown->size());
            }
        EXPECT_EQ(tips.size(), 1);
        QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the parts covered by neither window nor tip
        // would keep them.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.drawPixmap(window->pos() - area.topLeft(), window->grab());
        for (QWidget *tip : std::as_const(tips))
            painter.drawPixmap(tip->pos() - area.topLeft(), tip->grab());
        painter.end();
        // Hidden before the next call, which again expects exactly one visible tip.
        QToolTip::hideText();
        Screenshots::save(picture, u"ParvelUI"_s, name);
    };
    shotWithTip(u"row-card-unreadable-data-folder"_s);
    model->setLanguage(VantoLanguage::tr);
    card->refresh();
    EXPECT_EQ(capsule->toolTip(), u"\"Slack Work\" klonunun veri klasörü okunamadı: "_s + folder);
    shotWithTip(u"row-card-unreadable-data-folder-tr"_s);

    // QFile::remove() takes files and links but no directories, so what blocked the look at this
    // path was not a folder. A proper one takes its place.
    ASSERT_TRUE(QFile::remove(folder));
    FileTesting::makeFolder(folder);
    measure();
    card->refresh();
    // The size itself does not matter here, only that it is known again and that the warning
    // colour goes with the question mark.
    EXPECT_NE(textOf(card, u"diskText"_s), u"?"_s);
    EXPECT_EQ(child(card, u"diskText"_s)->palette().color(QPalette::WindowText), VantoGlassTokens::textSecondary());
    EXPECT_TRUE(capsule->toolTip().startsWith(u"Profil verisi: "_s)) << capsule->toolTip().toStdString();
}

// Compares what two buttons do to the disk: the folder button sets off a rebuild, while delete may
// only leave a question pending.
TEST_F(RowCard, TheFolderButtonRebuildsAMissingShortcutAndDeleteOnlyAsks)
{
    start();
    showCard(fixture.clones[0]);
    QTest::mouseClick(child(card, u"folderButton"_s), Qt::LeftButton);
    EXPECT_TRUE(eventuallyWithEvents([&] { return panesEngine->rebuilt() == QStringList{u"Slack Work"_s}; }));
    // The rebuild's own store writes may still be under way: wait until the home stops changing.
    QStringList before = listing(home.path());
    EXPECT_TRUE(eventuallyWithEvents([&] {
        settle();
        const QStringList now = listing(home.path());
        // exchange() stores the new listing and returns the previous one, so this is true once two
        // listings in a row agree. It also leaves the settled state in "before" for the comparison
        // after the delete click.
        return std::exchange(before, now) == now;
    }));

    QTest::mouseClick(child(card, u"deleteButton"_s), Qt::LeftButton);
    EXPECT_EQ(model->pendingDeleteClone(), fixture.clones[0]);
    settle();
    EXPECT_EQ(listing(home.path()), before);
}

// An absolute path is created on demand; an empty or relative one must finish without making a
// folder.
TEST_F(RowCard, TheDataFolderIsMadeOnlyWhereTheRecordNamesARealPlace)
{
    start();
    CloneInstance clone = fixture.clones[0];
    clone.profileDirectoryPath = home.filePath(u"ParvelData/Slack Work"_s);
    EXPECT_TRUE(finishes(model->showDataFolder(clone)));
    EXPECT_TRUE(QFileInfo(clone.profileDirectoryPath).isDir());

    const QString working = QDir::currentPath();
    // A relative path resolves against the working directory, so moving that into the test's home
    // puts a wrongly made folder where the check below looks for it.
    QDir::setCurrent(home.path());
    for (const QString &path : {QString(), u"relative/profile"_s}) {
        clone.profileDirectoryPath = path;
        EXPECT_TRUE(finishes(model->showDataFolder(clone)));
    }
    EXPECT_FALSE(QFileInfo::exists(home.filePath(u"relative"_s)));
    // The working directory belongs to the whole process, so later tests would inherit the change.
    QDir::setCurrent(working);
}

// No file manager answers on the bus: "Open Data Folder" hands the folder to the desktop's
// opener, and where there is none an error toast names the folder.
TEST_F(RowCard, OpenDataFolderWorksWithoutAFileManager)
{
    start();
    CloneInstance clone = fixture.clones[0];
    clone.profileDirectoryPath = home.filePath(u"ParvelData/Slack Work"_s);
    // Finds the item by the start of its text, since the title goes on with the size, and triggers
    // it as a user's choice would.
    const auto openDataFolder = [&] {
        CloneRowContextMenu menu(*model, clone);
        for (QAction *action : menu.actions())
            if (action->text().startsWith(u"Open Data Folder"_s))
                action->trigger();
        // The folder is made on a worker, then shown.
        studioWorkers().waitForDone(60000);
        settle();
    };
    {
        TestDesktop::OpenerLog opener;
        openDataFolder();
        EXPECT_EQ(opener.opened(), QStringList{clone.profileDirectoryPath});
        EXPECT_EQ(model->toastMessage(), std::nullopt);
    }
    const QByteArray path = qgetenv("PATH");
    // Programs are looked up along PATH, and the test's home holds no opener, so the lookup comes
    // up empty.
    qputenv("PATH", QFile::encodeName(home.path()));
    openDataFolder();
    // Restored before the checks, because the environment is shared by the whole process.
    qputenv("PATH", path);
    EXPECT_EQ(model->toastMessage(), u"Nothing on this desktop can open the folder “"_s + clone.profileDirectoryPath + u"”."_s);
    EXPECT_TRUE(model->toastIsError());
}

// A rebuild that keeps the preview's key (the hue or the label's font changed) still gives a
// new picture: the card shows it at once, as the window shows it, not only when next painted.
TEST_F(RowCard, ARebuildRedrawsTheIconWhosePreviewKeyStayed)
{
    start();
    CloneInstance clone = fixture.clones[0];
    clone.previewIconPath = home.filePath(u"preview.png"_s);
    // Writes to the same path at the same size each time; only the colour differs, so nothing in
    // the clone's record changes.
    const auto writePreview = [&](const QColor &color) {
        QImage image(128, 128, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(clone.previewIconPath));
    };
    writePreview(Qt::red);
    model->setClones({clone});
    showCard(clone);
    QWidget *icon = child(card, u"cardIcon"_s);
    // What the window holds on screen now, at the middle of the icon.
    const auto shownPixel = [&] {
        settle();
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(card->window()->winId()).toImage();
        // The grabbed image is in device pixels while the widget's position is in logical ones: at
        // a ratio of 2 the point (40, 40) is read at (80, 80).
        return screen.pixelColor(icon->mapTo(card->window(), QPoint(23, 23)) * screen.devicePixelRatio());
    };
    // Read on a worker, then painted.
    EXPECT_TRUE(eventuallyWithEvents([&] { return shownPixel() == QColor(Qt::red); }));
    writePreview(Qt::blue);
    ASSERT_TRUE(finishes(model->rebuildClone(clone)));
    EXPECT_TRUE(eventuallyWithEvents([&] { return shownPixel() == QColor(Qt::blue); }));
}

// The icon says it shows the clone's own picture only once that picture is painted: while the
// preview is being composed it shows the placeholder and says so (the start benchmark waits on it).
TEST_F(RowCard, TheIconSaysItShowsThePreviewOnlyOnceItIsPainted)
{
    start();
    CloneInstance clone = fixture.clones[0];
    // No file exists at this path, so the card cannot load a finished picture and has to start
    // with the placeholder.
    clone.previewIconPath = home.filePath(u"not-made-yet.png"_s);
    model->setClones({clone});
    QStringList saidWhenReady;
    // Connected before the card exists, so the first signal cannot be missed. The slot notes what
    // each icon says at that very moment, and searches all widgets because it must not rely on the
    // card pointer being set.
    QObject::connect(model.get(), &CloneStudioViewModel::previewIconReady, [&] {
        for (QWidget *widget : QApplication::allWidgets())
            if (widget->objectName() == u"cardIcon"_s)
                saidWhenReady.append(widget->property("iconShown").toString());
    });
    showCard(clone);
    // The preview is composed on a worker: under load it lands after any fixed number of turns.
    ASSERT_TRUE(eventuallyWithEvents([&] { return !saidWhenReady.isEmpty(); }));
    // The preview being ready is not yet the preview being painted, so the icon must not claim it
    // at this point.
    EXPECT_NE(saidWhenReady.first(), u"true"_s);
    EXPECT_TRUE(eventuallyWithEvents([&] { return child(card, u"cardIcon"_s)->property("iconShown").toString() == u"true"_s; }));
    // One entry means one signal seen by one icon: painting the preview must not set off another
    // round.
    EXPECT_EQ(saidWhenReady.size(), 1);
}

// Compares the whole menu for a stopped clone, then what changes when it runs, then the symbols
// and the link item.
TEST_F(RowCard, TheMenuListsItsItemsByStateAndCopiesTheLink)
{
    start();
    const CloneInstance clone = fixture.clones[0];
    const QStringList stopped = menuTitles(clone);
    EXPECT_EQ(stopped, (QStringList{u"Launch Clone"_s, u"—"_s, u"Add to Dock"_s, u"Reveal .app in File Manager"_s,
                                    u"Open Data Folder (Zero KB)"_s, u"Create Another Copy (Fresh Profile)"_s,
                                    u"Fork Copy with Settings && Data (copy-on-write clone)"_s, u"Copy Automation Deep-Link (parvel://)"_s,
                                    u"Rebuild Shortcut"_s, u"Export Backup (.zip)…"_s, u"—"_s, u"Clean Caches (Keep Logins)"_s,
                                    u"Reset Profile Data (Zero KB)"_s, u"Delete Clone && Data (Zero KB)…"_s}));
    // Fourteen entries less two separators.
    EXPECT_EQ(stopped.size() - stopped.count(u"—"_s), 12);

    panesEngine->setRunning(clone.id, 0);
    publishStatuses();
    const QStringList running = menuTitles(clone);
    // Launch gives way to focus, stop and force stop: 12 - 1 + 3 = 14.
    EXPECT_EQ(running.size() - running.count(u"—"_s), 14);
    EXPECT_EQ(running.mid(0, 3), (QStringList{u"Focus Windows"_s, u"Stop Clone"_s, u"Force Stop"_s}));

    model->setLanguage(VantoLanguage::tr);
    EXPECT_EQ(menuTitles(clone).constLast(), u"Klonu ve Veriyi Sil (Sıfır KB)…"_s);
    // The toast checked at the end is in English.
    model->setLanguage(VantoLanguage::en);

    CloneRowContextMenu menu(*model, clone);
    const QList<QAction *> actions = menu.actions();
    // Every item shows its symbol, drawn in the icon column of its row.
    menu.adjustSize();
    const QImage picture = menu.grab().toImage();
    Screenshots::save(picture, u"ParvelUI"_s, u"clone-row-menu"_s);
    for (QAction *action : actions) {
        if (action->isSeparator())
            continue;
        SCOPED_TRACE(action->text().toStdString());
        EXPECT_TRUE(VantoSymbolImage::isKnown(action->property("symbol").toString()));
        const QRect row = menu.actionGeometry(action);
        // Sampled near the right edge, level with the row's middle, as the background to compare
        // the icon column with.
        const QColor ground = picture.pixelColor(row.right() - 2, row.center().y());
        int marked = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x < row.left() + 30; ++x)
                marked += qAbs(qGray(picture.pixel(x, y)) - qGray(ground.rgb())) > 80;
        EXPECT_GT(marked, 12);
    }
    // Found by its symbol, so the wording can change freely. The result is used without comparing
    // it to the end, so an item with this symbol has to exist.
    QAction *link = *std::find_if(actions.cbegin(), actions.cend(),
                                  [](QAction *action) { return action->property("symbol").toString() == u"link"_s; });
    link->trigger();
    // The clone's name goes into the link percent-encoded, so the space in "Slack Work" becomes
    // %20.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"parvel://launch/Slack%20Work"_s);
    EXPECT_EQ(model->toastMessage(), u"Copied Deep-Link to clipboard"_s);
}
