/*
 * Drives the studio's window with clicks, typing and keys, and compares what it shows with the
 * stored clones, the launches that the fixture applications record and the processes in /proc.
 * `StudioRun` finds shown widgets by object name and gives their text and rectangle; the helpers
 * of the test class build cards, counts and typed fields from that. The long test runs its steps
 * in order on one studio, and the application, the clone's name and its id pass from step to step,
 * so a step cannot run alone. Effects appear in the studio's own time, so most checks wait through
 * `soon`. A second test starts a tray after the studio.
 */
#include "../EndToEndTesting.h"
#include "StudioRun.h"

#include "Support/FixtureApps.h"
#include "Support/LocalHttpServer.h"
#include "Support/QtPrinters.h"
#include "Support/SuiteTesting.h"
#include "VantoKit/Foundation/Logging/VantoAppLogger.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;
namespace EndToEnd {

namespace {

// Every file of a bundle with the checksum of its content.
QMap<QString, QByteArray> checksums(const QString &folder)
{
    // The keys are full paths, so two maps compare only for a folder that stayed in place. Equal
    // maps mean that no file was added, removed or changed; an empty folder leaves no entry.
    QMap<QString, QByteArray> sums;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        file.open(QIODevice::ReadOnly);
        sums.insert(file.fileName(), QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return sums;
}

// Reads the store anew on each call, so inside a wait it sees the latest write. The name must
// match in full: "Work Pad" does not find a copy whose name carries a label after it.
std::optional<CloneInstance> storedClone(const QString &name)
{
    for (const CloneInstance &clone : strictlyDecodedClones())
        if (clone.name == name)
            return clone;
    return std::nullopt;
}

// The launches recorded for one clone (its PARVEL_ID), oldest first.
QList<FixtureApps::Launch> launchesOf(const QString &records, const QUuid &id)
{
    QList<FixtureApps::Launch> found;
    for (const FixtureApps::Launch &launch : FixtureApps::launches(records))
        if (launch.environment.value(u"PARVEL_ID"_s) == Json::formatUuid(id))
            found.append(launch);
    return found;
}

// Whether the process is still at work. Without a /proc entry it counts as ended, and so does one
// that vanishes between the open and the read, as the empty line has no parenthesis.
bool processRuns(qint64 pid)
{
    // A zombie has ended: /proc still lists it until its parent reaps it.
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // The state letter follows the command name, which stands in parentheses and may itself hold
    // spaces or a ")", so the last one marks its end. In "4242 (Quick Exit) Z 17" that is index
    // 16, and index 18 holds the "Z" of a zombie.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) != "Z";
}

// gtest makes a new object for each TEST_F, so each test has a `StudioRun` of its own. The helpers
// look at the window at the moment of the call and do not wait, except `retype`; callers wrap them
// in `soon` where the studio needs time.
class StudioEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here leaves out the test's body, but TearDown still runs.
        if (!run.unavailable().isEmpty())
            GTEST_SKIP() << run.unavailable().toStdString();
    }
    void TearDown() override
    {
        // Comes before the stops below, so that they do not change the state in which the test
        // failed.
        if (HasFailure())
            run.keepEvidence();
        // Nothing a failed step started outlives the test.
        for (const CloneInstance &clone : strictlyDecodedClones())
            cli({u"stop"_s, clone.id.toString(QUuid::WithoutBraces), u"--force"_s});
    }

    // "<step>: <what>", for the failure of a wait.
    std::string failed(const QString &what) const { return (run.step() + u": "_s + what).toStdString(); }
    static bool soon(const std::function<bool()> &condition) { return StudioRun::waitFor(condition); }

    // The rectangle of the card with that name. Names and cards come as separate lists and are
    // matched by position: the card is the one whose rectangle encloses the whole label. If the
    // window changes between the two lookups the result may be empty, and a wait around the call
    // tries again.
    std::optional<QRect> card(const QString &name) const
    {
        const std::optional<StudioRun::Shown> label = [&]() -> std::optional<StudioRun::Shown> {
            for (const StudioRun::Shown &shown : run.find(u"cardName"_s))
                if (shown.value == name)
                    return shown;
            return std::nullopt;
        }();
        if (!label)
            return std::nullopt;
        for (const StudioRun::Shown &shown : run.find(u"cloneRowCard"_s))
            if (shown.rect.contains(label->rect))
                return shown.rect;
        return std::nullopt;
    }
    // The text of a card's live status, empty while the card is not shown.
    QString liveText(const QString &name) const
    {
        const std::optional<QRect> box = card(name);
        const std::optional<StudioRun::Shown> live = box ? run.findIn(u"liveText"_s, *box) : std::nullopt;
        return live ? live->value : QString();
    }
    // A button that is not shown gives -1, so a check for 0 clones cannot pass because the sidebar
    // is missing.
    int sidebarCount(const QString &section) const
    {
        const std::optional<StudioRun::Shown> button = run.findIn(u"sidebarButton_"_s + section, {}, "count");
        return button ? button->value.toInt() : -1;
    }
    // Whether the catalogue shows a card of that application name.
    bool catalogueShows(const QString &name) const
    {
        const QList<StudioRun::Shown> names = run.find(u"appName"_s);
        return std::any_of(names.cbegin(), names.cend(), [&](const StudioRun::Shown &shown) { return shown.value == name; });
    }
    // Clicks the widget of that name, inside `within` when a rectangle is given. The result says
    // only that it was found and clicked; what the click did is for the caller to wait for.
    bool clickIn(const QString &objectName, const QRect &within = {}) const
    {
        const std::optional<StudioRun::Shown> shown = run.findIn(objectName, within);
        if (shown)
            run.click(shown->rect);
        return shown.has_value();
    }
    // Clicks the one shown widget of that name whose text is `text`.
    bool clickNamed(const QString &objectName, const QString &text) const
    {
        for (const StudioRun::Shown &shown : run.find(objectName))
            if (shown.value == text) {
                run.click(shown.rect);
                return true;
            }
        return false;
    }
    // Replaces a text field's content by typing.
    bool retype(const QString &objectName, const QString &text) const
    {
        if (!clickIn(objectName))
            return false;
        // Selects the old content, so that the first typed character replaces it.
        run.key(u"ctrl+a"_s);
        run.type(text);
        // Typed keys reach the field one by one, so the text is awaited in full before the caller
        // goes on; a button clicked earlier could act on half a name.
        return soon([&] {
            const std::optional<StudioRun::Shown> field = run.findIn(objectName);
            return field && field->value == text;
        });
    }
    // Ctrl and the rest, into the studio's window.
    void pressInStudio(const QString &keys) const
    {
        // Keys go to the window that has the focus. `--sync` waits until the studio has it, so the
        // shortcut does not land elsewhere.
        run.xdotool({u"windowfocus"_s, u"--sync"_s, run.studioWindow()});
        run.key(keys);
    }
    // A clone made by the command-line tool while the studio runs.
    std::optional<CloneInstance> createWithTool(const QString &app, const QString &name) const
    {
        // The studio has no part in this create, so callers wait for the card to appear. The
        // lookup below uses the exact name given, and a failed create gives an empty result that
        // the caller asserts on.
        const VantoProcessResult made = cli({u"create"_s, app, u"--name"_s, name, u"--no-dock"_s});
        EXPECT_EQ(made.exitCode, 0) << made.stderrString().toStdString();
        return storedClone(name);
    }
    QString link(const QString &host, const QString &name) const
    {
        return u"parvel://"_s + host + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(name));
    }

    void startsEmpty();
    void listsInstalledApps();
    void createsAClone();
    void launchesFromTheCard();
    void stopsAndStartsFromOutside();
    void renamesInTheInspector();
    void createsAWebApp();
    void deletesThroughTheSheet();
    void showsAQuickExitAsStopped();
    void refusesAMissingSource();
    void ignoresAGarbageLink();

    StudioRun run;
    QString app;
    // Taken before the studio first starts and compared after the delete, so it spans everything
    // done to the clone in between.
    QMap<QString, QByteArray> appSums;
    // The base name to type at first, then the full name as stored, then the name given in the
    // inspector. Cards and stored clones are looked up by it, so it has to follow each change.
    QString cloneName = u"Work Pad"_s;
    // Picks this clone's launches out of the record that the fixture applications share; set once
    // the clone is stored.
    QUuid cloneID;
};

void StudioEndToEnd::startsEmpty()
{
    run.beginStep(u"01-start"_s);
    // The fixture is in place before the studio starts, so it belongs to the applications the
    // studio finds.
    app = FixtureApps::make(run.applicationsFolder(), FixtureApps::plain(u"Sketchpad"_s));
    appSums = checksums(app);
    run.startStudio();
    ASSERT_TRUE(soon([&] { return !run.studioWindow().isEmpty(); })) << failed(u"one studio window"_s);
    std::printf("[ studio ] start to window: %lld ms\n", run.studioStartedMs());
    ASSERT_TRUE(soon([&] { return run.findIn(u"emptyClonesState"_s).has_value(); })) << failed(u"the empty state"_s);
    for (const QString &section : {u"allClones"_s, u"appClones"_s, u"webApps"_s, u"runningNow"_s})
        EXPECT_EQ(sidebarCount(section), 0) << failed(section);
    run.grab();
}

// The desktop is crowded (StudioRun): the catalogue shows the cards in view, the fixture sorts
// below them, and the user finds it by typing its name into the search field.
void StudioEndToEnd::listsInstalledApps()
{
    run.beginStep(u"02-installed-apps"_s);
    ASSERT_TRUE(clickIn(u"sidebarButton_installedApps"_s)) << failed(u"the sidebar's Installed Apps"_s);
    // Has to come before the check for the fixture: in a catalogue that is still empty, Sketchpad
    // would be absent too and the check would prove nothing.
    ASSERT_TRUE(soon([&] { return catalogueShows(u"Abacus"_s); })) << failed(u"the crowded desktop's first application"_s);
    EXPECT_FALSE(catalogueShows(u"Sketchpad"_s)) << failed(u"the fixture below the fold"_s);
    run.grab();

    run.beginStep(u"02-installed-apps-search"_s);
    ASSERT_TRUE(retype(u"searchText"_s, u"sketchpad"_s)) << failed(u"the search typed"_s);
    // Abacus must go as well as Sketchpad appear; only both together show that the list was
    // filtered. The query is in lower case, so the search also has to ignore case.
    ASSERT_TRUE(soon([&] { return catalogueShows(u"Sketchpad"_s) && !catalogueShows(u"Abacus"_s); }))
        << failed(u"the fixture in the catalogue"_s);
    run.grab();
    ASSERT_TRUE(clickIn(u"clearSearchButton"_s)) << failed(u"the search cleared"_s);
    ASSERT_TRUE(soon([&] { return catalogueShows(u"Abacus"_s); })) << failed(u"every application again"_s);
}

void StudioEndToEnd::createsAClone()
{
    run.beginStep(u"03-create"_s);
    ASSERT_TRUE(clickIn(u"sidebarButton_allClones"_s)) << failed(u"the sidebar's All Clones"_s);
    pressInStudio(u"ctrl+n"_s);
    // The picker shows the first applications; the fixture is found by its name.
    ASSERT_TRUE(soon([&] { return run.findIn(u"appSearchField"_s).has_value(); })) << failed(u"Ctrl+N, the wizard"_s);
    ASSERT_TRUE(retype(u"appSearchField"_s, u"Sketch"_s)) << failed(u"the wizard's search typed"_s);
    // The click is part of the condition: it is tried until the tile is there, and the first click
    // ends the wait, so the tile is clicked once.
    ASSERT_TRUE(soon([&] { return clickNamed(u"appTile"_s, u"Sketchpad"_s); })) << failed(u"the fixture's tile"_s);
    ASSERT_TRUE(retype(u"baseNameField"_s, cloneName)) << failed(u"the clone's name typed"_s);
    ASSERT_TRUE(clickIn(u"countButton1"_s)) << failed(u"one copy"_s);
    run.grab(u"-wizard"_s);
    QElapsedTimer sinceCreate;
    sinceCreate.start();
    ASSERT_TRUE(clickIn(u"createButton"_s)) << failed(u"Create Clone"_s);
    // The one copy's name carries its label after the typed base name.
    std::optional<CloneInstance> clone;
    ASSERT_TRUE(soon([&] {
        const QList<CloneInstance> clones = strictlyDecodedClones();
        if (clones.size() == 1 && clones.first().name.startsWith(cloneName))
            clone = clones.first();
        return clone.has_value();
    })) << failed(u"clones.json holds the one clone"_s);
    // From here on the name includes the label, as the cards and `storedClone` match whole names.
    cloneName = clone->name;
    ASSERT_TRUE(soon([&] { return card(cloneName).has_value(); })) << failed(u"the clone's card"_s);
    std::printf("[ studio ] create to card: %lld ms\n", sinceCreate.elapsed());
    EXPECT_TRUE(soon([&] { return run.find(u"baseNameField"_s).isEmpty(); })) << failed(u"the wizard closed"_s);
    EXPECT_TRUE(soon([&] { return sidebarCount(u"allClones"_s) == 1; })) << failed(u"All Clones counts 1"_s);
    cloneID = clone->id;
    EXPECT_TRUE(shortcutIsComplete(clone->shortcutBundlePath)) << failed(clone->shortcutBundlePath);
    run.grab();
}

void StudioEndToEnd::launchesFromTheCard()
{
    run.beginStep(u"04-launch"_s);
    // The button is looked for inside this card's rectangle, since other cards may show a button
    // of the same object name.
    const std::optional<QRect> box = card(cloneName);
    ASSERT_TRUE(box && clickIn(u"launchButton"_s, *box)) << failed(u"the card's Launch"_s);
    ASSERT_TRUE(soon([&] { return !launchesOf(run.launchRecords(), cloneID).isEmpty(); })) << failed(u"the fixture started"_s);
    // The wait above has seen an entry, so there is a last one, and it is the newest.
    const FixtureApps::Launch launch = launchesOf(run.launchRecords(), cloneID).constLast();
    const std::optional<CloneInstance> clone = storedClone(cloneName);
    ASSERT_TRUE(clone);
    // Isolated: the clone's own profile folder reaches the application, as its home or an argument.
    const bool isolated = launch.environment.value(u"HOME"_s).startsWith(clone->profileDirectoryPath) ||
                          std::any_of(launch.arguments.cbegin(), launch.arguments.cend(),
                                      [&](const QString &a) { return a.contains(clone->profileDirectoryPath); });
    EXPECT_TRUE(isolated) << failed(u"the launch names the profile folder "_s + clone->profileDirectoryPath);
    // The pid comes from the fixture's own record, so the card is held against the process that
    // really started and not against another number from the studio.
    EXPECT_TRUE(soon([&] { return liveText(cloneName).startsWith(u"Running PID "_s + QString::number(launch.pid)); }))
        << failed(u"the card reads Running PID, it reads "_s + liveText(cloneName));
    EXPECT_TRUE(soon([&] { return sidebarCount(u"runningNow"_s) == 1; })) << failed(u"Running Now counts 1"_s);
    run.grab();
}

void StudioEndToEnd::stopsAndStartsFromOutside()
{
    run.beginStep(u"05-stop-link"_s);
    // Kept before the stop, so that the wait below follows this very process and not a later one.
    const qint64 first = launchesOf(run.launchRecords(), cloneID).constLast().pid;
    // The second start only carries the link and ends. The studio already running acts on it, so
    // the effects are awaited in its window and not read from this exit code.
    EXPECT_EQ(run.secondStart({link(u"stop"_s, cloneName)}), 0) << failed(u"the second start exits 0"_s);
    // A link that stops asks first; only its "Stop" acts.
    ASSERT_TRUE(soon([&] { return clickIn(u"alertButton0"_s); })) << failed(u"the link's question offers Stop"_s);
    ASSERT_TRUE(soon([&] { return !processRuns(first); })) << failed(u"the fixture stopped"_s);
    EXPECT_TRUE(soon([&] { return liveText(cloneName) == u"Stopped"_s; })) << failed(u"the card reads Stopped"_s);
    run.grab();

    run.beginStep(u"05-launch-link"_s);
    EXPECT_EQ(run.secondStart({link(u"launch"_s, cloneName)}), 0) << failed(u"the second start exits 0"_s);
    // Two launches are on record by then: the one from the card in step 04 and this one.
    ASSERT_TRUE(soon([&] { return launchesOf(run.launchRecords(), cloneID).size() == 2; })) << failed(u"started again"_s);
    const qint64 second = launchesOf(run.launchRecords(), cloneID).constLast().pid;
    ASSERT_TRUE(soon([&] { return liveText(cloneName).startsWith(u"Running PID "_s); })) << failed(u"the card reads Running"_s);
    // The card may read Running before the launch's report has ended: the picture shows it ended.
    EXPECT_TRUE(soon([&] { return !run.find(u"closeReportButton"_s).isEmpty(); })) << failed(u"the launch's report ends"_s);
    run.grab();
    run.readmePicture(u"studio-main-window"_s);

    run.beginStep(u"05-stop-all-key"_s);
    // The key acts once the studio sees the clone running, which the card showed.
    pressInStudio(u"ctrl+shift+period"_s);
    ASSERT_TRUE(soon([&] { return !processRuns(second); })) << failed(u"Ctrl+Shift+. stopped the fixture"_s);
    // The card and the sidebar may change at different moments, so one wait asks for both.
    EXPECT_TRUE(soon([&] { return liveText(cloneName) == u"Stopped"_s && sidebarCount(u"runningNow"_s) == 0; }))
        << failed(u"the card reads Stopped"_s);
    run.grab();
}

void StudioEndToEnd::renamesInTheInspector()
{
    run.beginStep(u"06-inspector"_s);
    // Read before the rename: afterwards no stored clone has the old name, and the old path would
    // be out of reach.
    const QString oldBundle = storedClone(cloneName)->shortcutBundlePath;
    const std::optional<QRect> box = card(cloneName);
    ASSERT_TRUE(box && clickIn(u"cardName"_s, *box)) << failed(u"the card selects"_s);
    // The inspector must show this clone before anything is typed, or the new name could go to
    // whatever it showed before.
    ASSERT_TRUE(soon([&] {
        const std::optional<StudioRun::Shown> name = run.findIn(u"nameField"_s);
        return name && name->value == cloneName;
    })) << failed(u"the inspector shows the clone"_s);
    const QString newName = u"Client Pad"_s;
    ASSERT_TRUE(retype(u"nameField"_s, newName)) << failed(u"the new name typed"_s);
    ASSERT_TRUE(retype(u"labelTextField"_s, u"C2"_s)) << failed(u"the new badge typed"_s);
    ASSERT_TRUE(clickIn(u"saveRebuildButton"_s)) << failed(u"Save & Rebuild Shortcut"_s);
    // The record and the two bundle paths need not change at the same moment. The wait ends only
    // when the new name and badge are stored, the new bundle exists and the old one is gone.
    ASSERT_TRUE(soon([&] {
        const std::optional<CloneInstance> renamed = storedClone(newName);
        return renamed && renamed->iconStyle.badgeText == u"C2"_s && QFileInfo::exists(renamed->shortcutBundlePath) &&
               !QFileInfo::exists(oldBundle);
    })) << failed(u"clones.json holds the new name and badge, the bundle is renamed"_s);
    EXPECT_TRUE(shortcutIsComplete(storedClone(newName)->shortcutBundlePath));
    EXPECT_TRUE(soon([&] { return card(newName).has_value() && !card(cloneName); })) << failed(u"the card shows the new name"_s);
    // Changed only now, because the check above still needs the old name to see its card
    // disappear. The delete step finds the clone by the new one.
    cloneName = newName;
    run.grab();
    run.readmePicture(u"studio-inspector"_s);
}

void StudioEndToEnd::createsAWebApp()
{
    run.beginStep(u"07-web-app"_s);
    // A site of this machine, with an icon of its own.
    LocalHttpServer site;
    // The server is a local variable of this step, so its pages are there only until the step
    // returns; everything that reads them has to be awaited before that.
    site.route(u"/"_s, {200, "text/html; charset=utf-8", "<html><head><title>Local Site</title>"
                                                       "<link rel=\"icon\" href=\"/icon.png\"></head><body>Hi</body></html>"});
    QByteArray icon;
    QBuffer buffer(&icon);
    // `save` opens the buffer for writing by itself and leaves the PNG's bytes in `icon`.
    QImage square(64, 64, QImage::Format_ARGB32);
    square.fill(QColor(40, 160, 90));
    square.save(&buffer, "PNG");
    // The same picture answers at the address the page links to and at the usual favicon address,
    // so the icon is found whichever is asked for.
    site.route(u"/icon.png"_s, {200, "image/png", icon});
    site.route(u"/favicon.ico"_s, {200, "image/png", icon});
    const QString address = site.baseUrl() + u'/';

    ASSERT_TRUE(clickIn(u"webAppButton"_s)) << failed(u"the header's Web App"_s);
    ASSERT_TRUE(soon([&] { return run.findIn(u"webURLField"_s).has_value(); })) << failed(u"the wizard's web path"_s);
    ASSERT_TRUE(retype(u"webNameField"_s, u"Local Site"_s)) << failed(u"the web app's name typed"_s);
    ASSERT_TRUE(retype(u"webURLField"_s, address)) << failed(u"the address typed"_s);
    ASSERT_TRUE(clickIn(u"countButton1"_s)) << failed(u"one copy"_s);
    run.grab(u"-wizard"_s);
    ASSERT_TRUE(clickIn(u"createButton"_s)) << failed(u"Create Clone"_s);
    std::optional<CloneInstance> web;
    // The first clone is stored as well, so the web app is found by its name, and by its beginning
    // only, since a label may follow it.
    ASSERT_TRUE(soon([&] {
        for (const CloneInstance &clone : strictlyDecodedClones())
            if (clone.name.startsWith(u"Local Site"_s))
                web = clone;
        return web.has_value();
    })) << failed(u"clones.json holds the web app"_s);
    ASSERT_TRUE(soon([&] { return card(web->name).has_value(); })) << failed(u"the web app's card"_s);
    const QRect box = *card(web->name);
    // Tags of every card come in one list. Only those inside this card's rectangle count, and one
    // of them has to be the web engine's.
    const QList<StudioRun::Shown> tags = run.find(u"pillTag"_s);
    EXPECT_TRUE(std::any_of(tags.cbegin(), tags.cend(), [&](const StudioRun::Shown &tag) {
        return box.contains(tag.rect) && tag.value == u"Web Engine"_s;
    })) << failed(u"the card's web engine tag"_s);
    const std::optional<StudioRun::Shown> source = run.findIn(u"sourceText"_s, box);
    EXPECT_TRUE(source && source->value.startsWith(site.baseUrl())) << failed(u"the card's address"_s);
    EXPECT_EQ(web->kind, CloneKind::webApp);
    // All Clones counts 2: the clone from step 03 and the web app.
    EXPECT_TRUE(soon([&] { return sidebarCount(u"webApps"_s) == 1 && sidebarCount(u"allClones"_s) == 2; }))
        << failed(u"Web Apps counts 1"_s);
    run.grab();
}

void StudioEndToEnd::deletesThroughTheSheet()
{
    run.beginStep(u"08-delete"_s);
    // A copy, because the record is gone after the delete while its paths are still needed for the
    // checks.
    const CloneInstance clone = *storedClone(cloneName);
    // The profile folder must exist now, or its absence at the end would prove nothing.
    ASSERT_TRUE(QFileInfo::exists(clone.profileDirectoryPath));
    const std::optional<QRect> box = card(cloneName);
    ASSERT_TRUE(box && clickIn(u"deleteButton"_s, *box)) << failed(u"the card's delete button"_s);
    ASSERT_TRUE(soon([&] { return run.findIn(u"deleteCloneAndData"_s).has_value(); })) << failed(u"the delete sheet"_s);
    run.grab(u"-sheet"_s);
    ASSERT_TRUE(clickIn(u"deleteCloneAndData"_s)) << failed(u"Delete Clone & Data"_s);
    EXPECT_TRUE(soon([&] { return !card(cloneName) && !run.findIn(u"deleteCloneConfirmSheet"_s); }))
        << failed(u"the sheet and the card are gone"_s);
    // This and the checks after it do not wait: once the card and the sheet are gone, the record,
    // the shortcut and the profile must be gone too.
    EXPECT_FALSE(storedClone(cloneName)) << failed(u"clones.json no longer holds it"_s);
    EXPECT_FALSE(QFileInfo::exists(clone.shortcutBundlePath)) << failed(clone.shortcutBundlePath);
    EXPECT_FALSE(QFileInfo::exists(clone.profileDirectoryPath)) << failed(clone.profileDirectoryPath);
    // The sums date from step 01, so this covers the create, both launches, the rename and the
    // delete.
    EXPECT_EQ(checksums(app), appSums) << failed(u"the application is unchanged"_s);
    run.grab();
}

void StudioEndToEnd::showsAQuickExitAsStopped()
{
    run.beginStep(u"09-quick-exit"_s);
    // An application that records its start and exits at once with status 3.
    const QString quick = FixtureApps::make(run.applicationsFolder(), FixtureApps::plain(u"Quick Exit"_s));
    const QString executable = quick + u"/Contents/MacOS/Quick Exit"_s;
    // The real program moves aside and the script below takes its name, so the clone starts the
    // script without knowing of it.
    ASSERT_TRUE(QFile::rename(executable, executable + u"-real"_s));
    QFile wrapper(executable);
    ASSERT_TRUE(wrapper.open(QIODevice::WriteOnly));
    // "$0-real" is the path the script was started by with the suffix added, which is the renamed
    // program. `exec` keeps the process, so the pid that the fixture records is the pid that was
    // launched.
    wrapper.write("#!/bin/sh\nPARVEL_FIXTURE_EXIT=3 exec \"$0-real\" \"$@\"\n");
    wrapper.close();
    // A newly written file is not executable, and the launch would fail before anything was
    // recorded.
    wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const std::optional<CloneInstance> clone = createWithTool(quick, u"Quick Exit Clone"_s);
    ASSERT_TRUE(clone);
    ASSERT_TRUE(soon([&] { return card(clone->name).has_value(); })) << failed(u"its card"_s);
    ASSERT_TRUE(clickIn(u"launchButton"_s, *card(clone->name))) << failed(u"its Launch"_s);
    ASSERT_TRUE(soon([&] { return !launchesOf(run.launchRecords(), clone->id).isEmpty(); })) << failed(u"it started"_s);
    const qint64 pid = launchesOf(run.launchRecords(), clone->id).constLast().pid;
    ASSERT_TRUE(soon([&] { return !processRuns(pid); })) << failed(u"it exited"_s);
    // The card may read Running for a moment, so the wait is for the state in which it settles.
    EXPECT_TRUE(soon([&] { return liveText(clone->name) == u"Stopped"_s && sidebarCount(u"runningNow"_s) == 0; }))
        << failed(u"its card ends as Stopped, it reads "_s + liveText(clone->name));
    EXPECT_TRUE(run.studioRuns());
    run.grab();
}

void StudioEndToEnd::refusesAMissingSource()
{
    run.beginStep(u"10-source-removed"_s);
    const QString gone = FixtureApps::make(run.applicationsFolder(), FixtureApps::plain(u"Vanishing"_s));
    const std::optional<CloneInstance> clone = createWithTool(gone, u"Vanishing Clone"_s);
    ASSERT_TRUE(clone);
    // The source goes only after the clone is made, since the create needs it, and before Launch
    // is clicked.
    ASSERT_TRUE(QDir(gone).removeRecursively());
    ASSERT_TRUE(soon([&] { return card(clone->name).has_value(); })) << failed(u"its card"_s);
    ASSERT_TRUE(clickIn(u"launchButton"_s, *card(clone->name))) << failed(u"its Launch"_s);
    // The launch's report says what happened, and claims no launch.
    ASSERT_TRUE(soon([&] {
        const std::optional<StudioRun::Shown> title = run.findIn(u"reportTitle"_s);
        const std::optional<StudioRun::Shown> summary = run.findIn(u"reportSummary"_s);
        // The title has to name this clone, so that the report of an earlier launch that is still
        // shown is not taken for this one.
        return title && title->value == u"Launch "_s + clone->name && summary &&
               summary->value.contains(u"The source application could not be found at "_s + gone);
    })) << failed(u"the launch's report names the missing application"_s);
    // Read once the report is there, so an empty list means that the launch was refused and not
    // merely late.
    EXPECT_TRUE(launchesOf(run.launchRecords(), clone->id).isEmpty());
    EXPECT_EQ(liveText(clone->name), u"Stopped"_s) << failed(u"the card"_s);
    EXPECT_TRUE(run.studioRuns());
    run.grab();
}

void StudioEndToEnd::ignoresAGarbageLink()
{
    run.beginStep(u"11-garbage-link"_s);
    // The store is compared byte for byte and the launches are counted over all clones, so a
    // change to any of them would show.
    const QByteArray before = SuiteTesting::readAll(storeFile());
    const qsizetype launches = FixtureApps::launches(run.launchRecords()).size();
    // "%zz" is no valid escape, as a percent sign needs two hexadecimal digits after it. The start
    // that carries the link must still exit with 0.
    EXPECT_EQ(run.secondStart({u"parvel://launch/%zz"_s}), 0);
    // Links are handled in turn: once the next one is logged, the garbage one is behind.
    EXPECT_EQ(run.secondStart({u"parvel://stop-all"_s}), 0);
    // The log is opened anew on each try, so entries written since the last one are seen. The 200
    // latest are searched, down to debug level.
    ASSERT_TRUE(soon([&] {
        const VantoAppLogger log(u"Parvel"_s, std::nullopt, 1 << 21, 5, {});
        for (const VantoLogEntry &entry : log.recentEntries(200, VantoLogLevel::debug))
            if (entry.category == u"deepLink"_s && entry.message.startsWith(u"Deep link parvel://stop-all"_s))
                return true;
        return false;
    })) << failed(u"the link after it was handled"_s);
    // No clone is running at this point, so the stop-all link has nothing to stop either: the
    // comparisons expect no trace of either link.
    EXPECT_EQ(SuiteTesting::readAll(storeFile()), before);
    EXPECT_EQ(FixtureApps::launches(run.launchRecords()).size(), launches);
    EXPECT_EQ(sidebarCount(u"runningNow"_s), 0);
    EXPECT_TRUE(run.studioRuns());
    run.grab();
}

} // namespace

TEST_F(StudioEndToEnd, AUserCreatesLaunchesStopsRenamesAndDeletesAClone)
{
    // A fatal assertion inside a step returns from that step alone. The macro ends the test there,
    // so that later steps do not run on a state that was never reached.
    ASSERT_NO_FATAL_FAILURE(startsEmpty());
    ASSERT_NO_FATAL_FAILURE(listsInstalledApps());
    ASSERT_NO_FATAL_FAILURE(createsAClone());
    ASSERT_NO_FATAL_FAILURE(launchesFromTheCard());
    ASSERT_NO_FATAL_FAILURE(stopsAndStartsFromOutside());
    ASSERT_NO_FATAL_FAILURE(renamesInTheInspector());
    ASSERT_NO_FATAL_FAILURE(createsAWebApp());
    ASSERT_NO_FATAL_FAILURE(deletesThroughTheSheet());
    ASSERT_NO_FATAL_FAILURE(showsAQuickExitAsStopped());
    ASSERT_NO_FATAL_FAILURE(refusesAMissingSource());
    ASSERT_NO_FATAL_FAILURE(ignoresAGarbageLink());
}

// A desktop without a tray when the studio starts: the icon comes with the tray, without a
// restart (trayer, an X11 tray, started afterwards).
TEST_F(StudioEndToEnd, TheTrayIconComesWithATrayStartedLater)
{
    if (QStandardPaths::findExecutable(u"trayer"_s).isEmpty())
        GTEST_SKIP() << "trayer is not installed";
    run.beginStep(u"tray-01-none"_s);
    run.startStudio();
    ASSERT_TRUE(soon([&] { return !run.studioWindow().isEmpty(); })) << failed(u"one studio window"_s);
    // No icon may be shown yet, or finding one after the tray has started would prove nothing.
    EXPECT_TRUE(run.find(u"QSystemTrayIconSys"_s).isEmpty());
    run.grab();

    run.beginStep(u"tray-02-comes"_s);
    QProcess tray;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tray must appear on the desktop where the studio runs, which need not be the display
    // that the tests themselves were started on.
    environment.insert(u"DISPLAY"_s, run.environment().value(u"DISPLAY"_s));
    tray.setProcessEnvironment(environment);
    tray.start(u"trayer"_s, {u"--edge"_s, u"top"_s, u"--align"_s, u"right"_s, u"--widthtype"_s, u"request"_s,
                             u"--height"_s, u"32"_s, u"--transparent"_s, u"false"_s});
    ASSERT_TRUE(tray.waitForStarted());
    // Expected and not asserted, so that the tray is ended below even when the icon does not come.
    EXPECT_TRUE(soon([&] { return !run.find(u"QSystemTrayIconSys"_s).isEmpty(); })) << failed(u"the icon in the tray"_s);
    run.grab();
    tray.kill();
    // The process is reaped before `tray` goes out of scope, as a QProcess must not be destroyed
    // while its program runs.
    tray.waitForFinished();
}

} // namespace EndToEnd
