/*
 * Drives the groups pane, the report and migration banners and the window's drop target through
 * real widgets, and checks both what they show and what they change in the model and the UI state.
 * A test first writes its records to the store, or sets the clock and the fake engine, and then
 * calls start(); the widgets are built on the model after that. Actions are sent as mouse, key or
 * drag events, or as direct calls on the model. settle() or a polling wait lets the widgets catch
 * up, and children are then found by object name. Pictures are saved along the way with shot().
 */
#include "PanesTesting.h"
#include "Parvel/Panes/MainWindowBanners.h"
#include "Parvel/Panes/WorkspaceGroupsPane.h"
#include "Parvel/Window/ApplicationDropTarget.h"
#include "Parvel/Window/MainContentPane.h"
#include "Platform/Files/Files.h"
#include "VantoKit/Chrome/VantoCompactProgressBar.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGlassCard.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/FoundationUI/Text/VantoCapsuleTag.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"

#include <QDragEnterEvent>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

namespace {

// The card and chip helpers search the widget tree anew on each call. Tests call them again after
// a change instead of keeping pointers, since a card or chip may have been replaced or removed.
class Panes : public PaneTest {
protected:
    // Dereferences the model, so start() must have run before.
    WorkspaceGroupsPane *showGroups() { return show(new WorkspaceGroupsPane(*model, uiState), {760, 600}, true); }
    QList<QWidget *> groupCards(QWidget *pane) const { return pane->findChildren<QWidget *>(u"groupCard"_s); }
    // Gives null when no chip carries the ID. The callers hand the result straight to a click or a
    // cast, so the clone must exist and its chip must have been made.
    QWidget *chipOf(QWidget *pane, const QUuid &id) const
    {
        for (QWidget *chip : pane->findChildren<QWidget *>(u"cloneChip"_s))
            if (chip->property("cloneID").toUuid() == id)
                return chip;
        return nullptr;
    }
    // A drag of `data` over the window and then, when asked, its drop: whether each was taken.
    std::pair<bool, bool> drag(QWidget *root, QMimeData *data, bool drop)
    {
        // The event is sent straight to the widget, without a real drag session, and its accepted
        // flag is read back afterwards. `data` stays the caller's: the events only point to it, so
        // it must outlive this call.
        QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(root, &enter);
        bool dropped = false;
        if (drop) {
            // Sent even when the enter was refused, so a refused drag has to come back as false
            // twice. With `drop` false neither a drop nor a leave follows, and the window stays in
            // its dragged-over state.
            QDropEvent release(QPointF(200, 200), Qt::CopyAction, data, Qt::LeftButton, {});
            QApplication::sendEvent(root, &release);
            dropped = release.isAccepted();
        }
        settle();
        return {enter.isAccepted(), dropped};
    }
};

// The caller owns the result. drag() does not delete it, so the tests put it in a unique_ptr.
QMimeData *urls(const QList<QUrl> &list)
{
    auto *data = new QMimeData;
    data->setUrls(list);
    return data;
}

} // namespace

// Follows two groups from the store to their cards, then removes both: the first by its card's
// button, the second through the model, which brings up the empty card.
TEST_F(Panes, GroupCardsShowTheirExistingMembersOnceInListOrder)
{
    CloneWorkspaceGroup odd;
    // The name holds markup characters and must come back from the label exactly as it was
    // written.
    odd.name = u"Odd <b>one</b>"_s;
    // Four IDs go in: one belongs to no clone and one stands twice. Two members are left, so the
    // tag must read 2 and two chips must appear.
    odd.cloneIDs = {fixture.clones[2].id, QUuid::createUuid(), fixture.clones[0].id, fixture.clones[2].id};
    // Saved before start(), so that the model already has both groups when the pane is built.
    ParvelStore(ParvelPaths::appSupportRoot()).saveGroups({fixture.group, odd});
    start();
    auto *pane = showGroups();
    // A fatal check, because the next line indexes the second card and would go out of range if it
    // were missing.
    ASSERT_EQ(groupCards(pane).size(), 2);
    QWidget *oddCard = groupCards(pane).at(1);
    EXPECT_EQ(child<VantoCapsuleTag>(oddCard, u"memberCount"_s)->text(), u"2"_s);
    QStringList names;
    for (QWidget *chip : oddCard->findChildren<QWidget *>(u"memberChip"_s))
        names.append(textOf(chip, u"memberName"_s));
    EXPECT_EQ(names, (QStringList{u"Slack Work"_s, u"Notion Web"_s}));
    EXPECT_EQ(textOf(oddCard, u"groupName"_s), u"Odd <b>one</b>"_s);
    shot(u"groups"_s);

    // Deleting asks nothing and tells nothing.
    QTest::mouseClick(child(oddCard, u"deleteGroupButton"_s), Qt::LeftButton);
    // oddCard is not touched after this point, since its card goes away together with the group.
    settle();
    EXPECT_EQ(model->groups().size(), 1);
    EXPECT_EQ(model->toastMessage(), std::nullopt);
    EXPECT_EQ(groupCards(pane).size(), 1);
    model->deleteGroup(fixture.group);
    settle();
    EXPECT_TRUE(child(pane, u"emptyGroupsCard"_s));
    // The title is read right after the language changes, without settle(), so the pane has to
    // translate its texts at once.
    model->setLanguage(VantoLanguage::tr);
    EXPECT_EQ(textOf(pane, u"emptyGroupsTitle"_s), u"Henüz Çalışma Grubu Yok"_s);
    shot(u"groups-empty-tr"_s);
}

// A long list of groups (as many as the store takes) makes cards only where they show, and
// scrolling brings the others.
TEST_F(Panes, GroupCardsAreMadeAsTheyScrollIntoView)
{
    // All the groups share one clone and differ only by name, so a card found later can be told by
    // its number, from Group 0 to Group 9999.
    QList<CloneWorkspaceGroup> many;
    for (int i = 0; i < 10'000; ++i) {
        CloneWorkspaceGroup group;
        group.name = u"Group %1"_s.arg(i);
        group.cloneIDs = {fixture.clones[0].id};
        many.append(group);
    }
    ParvelStore(ParvelPaths::appSupportRoot()).saveGroups(many);
    start();
    auto *pane = showGroups();
    const QList<QWidget *> first = groupCards(pane);
    ASSERT_FALSE(first.isEmpty());
    // A loose upper bound for a view 600 high. It proves that cards are not made for the whole
    // list without fixing a card's exact height.
    EXPECT_LT(first.size(), 40);
    EXPECT_EQ(textOf(first.first(), u"groupName"_s), u"Group 0"_s);
    // Each group has its slot from the start, with or without a card: 10,000 slots stand against
    // fewer than 40 cards.
    EXPECT_EQ(pane->findChildren<QWidget *>(u"groupSlot"_s).size(), 10'000);
    shot(u"groups-many"_s);

    // Looked up from the window and not from the pane, because the scroll area is around the pane
    // here.
    QScrollBar *bar = window->findChild<QScrollArea *>()->verticalScrollBar();
    // The maximum is read again on each pass. If cards made at the end change the height of the
    // content, one jump could stop short of the last group.
    for (int pass = 0; pass < 3; ++pass) {
        bar->setValue(bar->maximum());
        settle();
    }
    QStringList names;
    for (QWidget *card : groupCards(pane))
        names.append(textOf(card, u"groupName"_s));
    EXPECT_TRUE(names.contains(u"Group 9999"_s)) << names.join(u", "_s).toStdString();
    // Jumping to the end must not make the cards that were passed over. The bound leaves room for
    // those at the top that may still exist beside those at the end.
    EXPECT_LT(names.size(), 100);
    shot(u"groups-many-end"_s);
}

// The form's visibility, name and picked clones live in uiState, not in the widgets alone. Hiding
// the form by its button or by cancel leaves name and picks as they are; pressing create clears
// them, whether or not a group came of it.
TEST_F(Panes, TheNewGroupFormKeepsItsInputUntilItCreates)
{
    start();
    auto *pane = showGroups();
    auto *form = child(pane, u"newGroupForm"_s);
    EXPECT_FALSE(form->isVisible());
    QTest::mouseClick(child(pane, u"newGroupButton"_s), Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    // The name takes the typing at once, and Escape closes the form.
    auto *name = child<QLineEdit>(pane, u"newGroupName"_s);
    // Asks the window for its focus widget instead of calling hasFocus(), which would also need
    // the window to be the active one.
    EXPECT_EQ(pane->window()->focusWidget(), name);
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_FALSE(uiState.showNewGroupForm());
    EXPECT_FALSE(form->isVisible());
    QTest::mouseClick(child(pane, u"newGroupButton"_s), Qt::LeftButton);
    QTest::keyClicks(name, u"Client B"_s);
    // Clone 2 is picked before clone 0 on purpose. The group made below must list 0 and then 2,
    // which shows that the order of the clicks does not decide the order of the members.
    QTest::mouseClick(chipOf(pane, fixture.clones[2].id), Qt::LeftButton);
    settle();
    QTest::mouseClick(chipOf(pane, fixture.clones[0].id), Qt::LeftButton);
    settle();
    // The cast is unchecked, so the chips have to stay VantoGlassButtonStyle widgets, or a type
    // derived from it.
    EXPECT_TRUE(static_cast<VantoGlassButtonStyle *>(chipOf(pane, fixture.clones[0].id))->isActive());
    shot(u"groups-form"_s);

    // The button hides the form and keeps what was typed and picked; so does cancel.
    QTest::mouseClick(child(pane, u"newGroupButton"_s), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    QTest::mouseClick(child(pane, u"newGroupButton"_s), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(pane, u"newGroupName"_s)->text(), u"Client B"_s);
    QTest::mouseClick(child(pane, u"cancelGroupButton"_s), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(uiState.selectedGroupCloneIDs().size(), 2);

    // Opens the form through the state this time, which must work as well as the button does, with
    // the name and both picks still in place.
    uiState.setShowNewGroupForm(true);
    QTest::mouseClick(child(pane, u"createGroupButton"_s), Qt::LeftButton);
    settle();
    // The fixture brings one group, so the new one makes two. The check is fatal because
    // constLast() must then be the new group.
    ASSERT_EQ(model->groups().size(), 2);
    EXPECT_EQ(model->groups().constLast().name, u"Client B"_s);
    EXPECT_EQ(model->groups().constLast().cloneIDs, (QList<QUuid>{fixture.clones[0].id, fixture.clones[2].id}));
    // No colour was picked in this test, so this is the one a new group gets by default.
    EXPECT_EQ(model->groups().constLast().colorHex, u"#3B82F6"_s);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(uiState.newGroupName().isEmpty());
    EXPECT_TRUE(uiState.selectedGroupCloneIDs().isEmpty());

    // A blank name creates nothing and says nothing, and still clears the form.
    model->setToastMessage(std::nullopt);
    uiState.setShowNewGroupForm(true);
    // Three spaces: the string is not empty, so a plain isEmpty() test in the form would let it
    // through.
    uiState.setNewGroupName(u"   "_s);
    QTest::mouseClick(child(pane, u"createGroupButton"_s), Qt::LeftButton);
    EXPECT_EQ(model->groups().size(), 2);
    EXPECT_EQ(model->toastMessage(), std::nullopt);
    EXPECT_FALSE(uiState.showNewGroupForm());
    EXPECT_TRUE(uiState.newGroupName().isEmpty());
}

// Read from the rendered pixels, in the content pane as the window shows it (inside its scroll
// view): the name field is glass with its placeholder, typed text light on it; a picked chip's
// check is green.
TEST_F(Panes, TheNameFieldIsGlassAndAPickedChipShowsAGreenCheck)
{
    start();
    // The content pane shows the page of the selected section, so this has to be set for the group
    // form to be on it.
    model->setSelectedSection(CloneSidebarSection::groups);
    auto *pane = show(new MainContentPane(*model, uiState), {760, 600});
    uiState.setShowNewGroupForm(true);
    settle();
    auto *field = child<QLineEdit>(pane, u"newGroupName"_s);
    ASSERT_TRUE(field && field->isVisible());
    EXPECT_EQ(field->placeholderText(), u"Group name (e.g. Work Accounts)"_s);
    // Gives the lightest grey in the area, from 0 to 255. QRect's right() and bottom() are the
    // last pixels inside, hence the <= in both loops: a rectangle at x 10 and 200 wide is read
    // from 10 to 209. The area must lie within the image. Widget coordinates serve as pixel
    // coordinates, which holds at a device pixel ratio of 1.
    const auto brightest = [&](const QImage &image, const QRect &area) {
        int best = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                best = qMax(best, qGray(image.pixel(x, y)));
        return best;
    };
    // Grabs the field anew on each call, as an image taken before the typing would not show the
    // typed text.
    const auto fieldImage = [&] { return field->grab().toImage(); };
    QImage image = fieldImage();
    // Leaves out 7 pixels at the top and at the bottom, so that the field's edge cannot pass for
    // bright text.
    const QRect text(10, 7, 200, field->height() - 14);
    // A patch near the right end, from 60 to 20 pixels before the edge, where neither the
    // placeholder nor the typed words should reach. Its centre gives the colour of the bare
    // ground.
    const QRect empty(field->width() - 60, field->height() / 2 - 3, 40, 6);
    EXPECT_LT(qGray(image.pixel(empty.center())), 110) << "a dark glass ground";
    const int placeholder = brightest(image, text);
    // Measured against the ground and not as a fixed value. Together with the checks below, the
    // order must be ground, then placeholder, then typed text, from dark to light.
    EXPECT_GT(placeholder, qGray(image.pixel(empty.center())) + 40) << "the placeholder shows";
    QTest::keyClicks(field, u"Work Accounts"_s);
    image = fieldImage();
    EXPECT_LT(qGray(image.pixel(empty.center())), 110);
    EXPECT_GT(brightest(image, text), 200) << "typed text is light on the glass";
    EXPECT_GT(brightest(image, text), placeholder);

    QTest::mouseClick(chipOf(pane, fixture.clones[0].id), Qt::LeftButton);
    settle();
    // Looked up again after the pick, since the chip that was clicked may have been replaced.
    QWidget *chip = chipOf(pane, fixture.clones[0].id);
    const QImage chipImage = chip->grab().toImage();
    int green = 0;
    // Only the left part of the chip is read, as wide as its height plus 12 pixels, where the
    // check is drawn. The chip must be at least that wide for the reads to stay inside the image.
    for (int y = 0; y < chipImage.height(); ++y)
        for (int x = 0; x < chipImage.height() + 12; ++x) {
            const QColor pixel = chipImage.pixelColor(x, y);
            // Adds 1 for a pixel that is clearly green. For instance, red 40, green 200, blue 120
            // counts, as 200 is above 150, 100 and 140; white does not, as 255 is not above 255 +
            // 60.
            green += pixel.green() > 150 && pixel.green() > pixel.red() + 60 && pixel.green() > pixel.blue() + 20;
        }
    EXPECT_GT(green, 20) << "the picked chip's check is green";
    shot(u"groups-form-in-content-pane"_s);
}

// A group needs no members: with no clones at all there is nothing to pick and the form warns, yet
// a name alone is enough to create the group and close the form.
TEST_F(Panes, WithoutClonesTheFormWarnsAndStillCloses)
{
    // Both lists are emptied before start(), so the count of 1 below can only be the group made
    // here.
    ParvelStore(ParvelPaths::appSupportRoot()).saveClones({});
    ParvelStore(ParvelPaths::appSupportRoot()).saveGroups({});
    start();
    auto *pane = showGroups();
    uiState.setShowNewGroupForm(true);
    EXPECT_TRUE(child(pane, u"noClonesWarning"_s)->isVisible());
    EXPECT_TRUE(pane->findChildren<QWidget *>(u"cloneChip"_s).isEmpty());
    shot(u"groups-no-clones"_s);
    uiState.setNewGroupName(u"Solo"_s);
    QTest::mouseClick(child(pane, u"createGroupButton"_s), Qt::LeftButton);
    EXPECT_EQ(model->groups().size(), 1);
    EXPECT_TRUE(model->groups().constFirst().cloneIDs.isEmpty());
    EXPECT_FALSE(uiState.showNewGroupForm());
}

// Takes one report from running to finished to closed, then begins an empty one, and last lets a
// stop request write its own. The steps build on each other: the step list is left folded by the
// toggle, and the fake clock is moved only once.
TEST_F(Panes, BannersShowTheReportAsItRunsAndEnds)
{
    CloneInstance protectedClone = fixture.clones[0];
    // This clone's profile lies under the app's support folder and the other keeps the path the
    // fixture gave it. The migration banner must count only the other one, hence "1 clone".
    protectedClone.profileDirectoryPath = ParvelPaths::appSupportRoot() + u"/Profiles/Slack Work"_s;
    ParvelStore(ParvelPaths::appSupportRoot()).saveClones({protectedClone, fixture.clones[1]});
    // The report's times come from the model's clock: the pictures show fixed durations.
    const auto time = std::make_shared<FakeClock>();
    // Set before start(), so that the model is brought up with this clock; the test keeps its own
    // pointer to move it.
    clock = time;
    start();
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    auto *migration = new MigrationGuidanceBanner(*model);
    auto *report = new ActionReportBanner(*model);
    column->addWidget(new VantoGlassCard(12, 12, migration));
    column->addWidget(new VantoGlassCard(12, 12, report));
    // Takes up the spare height, so the cards stay at the top in their natural size.
    column->addStretch(1);
    show(box, {760, 420});
    EXPECT_EQ(textOf(migration, u"migrationTitle"_s), u"1 clone still stores data inside ~/.local/share/"_s);

    const QUuid id = model->actionReports().beginActionReport(u"Clean Caches"_s, u"Cleaning…"_s);
    const QUuid step = model->actionReports().addRunningStep(id, u"Slack Work"_s);
    settle();
    EXPECT_TRUE(child(report, u"reportSpinner"_s));
    EXPECT_FALSE(child(report, u"closeReportButton"_s)->isVisible());
    EXPECT_FALSE(child(report, u"autoFixButton"_s)->isVisible());
    EXPECT_TRUE(child(report, u"stepListToggle"_s)->isVisible());
    EXPECT_TRUE(child(report, u"stepSpinner"_s));
    EXPECT_EQ(textOf(report, u"reportDuration"_s), u"0 ms"_s);
    shot(u"banner-running"_s);
    // Its elapsed time goes on by the model's clock while nothing else of the report changes.
    time->advance(1500ms);
    // The clock jumps at once, but the label changes only when the banner's own update runs. The
    // wait therefore handles events on each try.
    EXPECT_TRUE(eventually([&] {
        QCoreApplication::processEvents();
        return textOf(report, u"reportDuration"_s) == u"1.5 s"_s;
    })) << textOf(report, u"reportDuration"_s).toStdString();

    // The start time is put 40 ms before now, so the step must read 40 ms while the report as a
    // whole reads 1.5 s. The two durations are measured from different starts.
    model->actionReports().completeStep(id, step, CloneStepOutcome::success, u"12 MB"_s, time->steadyNow() - 40ms);
    model->actionReports().finishActionReport(id, CloneStepOutcome::warning, u"⚠ Cleaned 1 of 2"_s);
    // The tint is handed to the banner by whoever shows it. The summary's colour is compared with
    // this same value below.
    report->setTint(VantoGlassTokens::warning());
    settle();
    EXPECT_FALSE(child(report, u"reportSpinner"_s));
    EXPECT_EQ(child(report, u"reportOutcomeIcon"_s)->property("symbol").toString(), u"exclamationmark.triangle.fill"_s);
    EXPECT_TRUE(child(report, u"closeReportButton"_s)->isVisible());
    EXPECT_EQ(textOf(report, u"stepDuration"_s), u"40 ms"_s);
    EXPECT_EQ(textOf(report, u"reportDuration"_s), u"1.5 s"_s);
    EXPECT_EQ(child(report, u"reportSummary"_s)->palette().color(QPalette::WindowText), VantoGlassTokens::warning());
    shot(u"banner-finished"_s);

    // The click turns off a flag kept in the model, and the step list follows it.
    QTest::mouseClick(child(report, u"stepListToggle"_s), Qt::LeftButton);
    EXPECT_FALSE(model->showReportStepDetails());
    EXPECT_FALSE(child(report, u"reportSteps"_s)->isVisible());
    QTest::mouseClick(child(report, u"closeReportButton"_s), Qt::LeftButton);
    EXPECT_EQ(model->activeActionReport(), std::nullopt);

    // No steps: no toggle, whatever the flag says.
    model->actionReports().beginActionReport(u"Empty"_s, u"Nothing to do"_s);
    settle();
    EXPECT_FALSE(child(report, u"stepListToggle"_s)->isVisible());
    EXPECT_FALSE(child(report, u"reportSteps"_s)->isVisible());
    EXPECT_FALSE(child(report, u"forceStopButton"_s)->isVisible());

    // A clone asked to quit that still runs: the report says so and offers Force Stop.
    const CloneInstance slack = model->clones().constLast();
    // The fake engine is told that the clone runs, and publishStatuses() passes that on before the
    // stop is requested.
    panesEngine->setRunning(slack.id, 0);
    publishStatuses();
    ASSERT_TRUE(finishes(model->stopClone(slack, false)));
    settle();
    EXPECT_TRUE(child(report, u"forceStopButton"_s)->isVisible());
    // The banner's icon carries the report's "⚠", shown once.
    EXPECT_EQ(textOf(report, u"reportSummary"_s),
              slack.name +
                  u" was asked to quit and is still running; it may be asking you to save. Force Stop ends it without saving."_s);
    shot(u"banner-force-stop"_s);
    // Counted before the click, so that the wait asks for exactly one more call; the stop reaches
    // the engine some time after the press.
    const qsizetype calls = panesEngine->calls().size();
    QTest::mouseClick(child(report, u"forceStopButton"_s), Qt::LeftButton);
    EXPECT_TRUE(eventually([&] {
        QCoreApplication::processEvents();
        return panesEngine->calls().size() == calls + 1;
    }));
    EXPECT_EQ(panesEngine->calls().constLast(), u"stop "_s + slack.name);
}

// Rows are told apart by their address: a row whose step did not change must still be the same
// widget after an update, and a changed one must be a new widget.
TEST_F(Panes, AReportStepThatChangesIsTheOnlyRowMadeAgain)
{
    // Each row made again lays the window's columns out once shown: a stop tells four changes.
    const auto time = std::make_shared<FakeClock>();
    clock = time;
    start();
    auto *report = new ActionReportBanner(*model);
    show(report, {760, 300});
    // Reads the layout and not the child list. This gives the rows in the order shown and leaves
    // out a replaced row that is still a child waiting to be deleted.
    const auto rows = [&] {
        QList<QWidget *> shown;
        QLayout *layout = child(report, u"reportSteps"_s)->layout();
        for (int i = 0; i < layout->count(); ++i)
            shown.append(layout->itemAt(i)->widget());
        return shown;
    };
    CloneActionReports &reports = model->actionReports();
    const QUuid id = reports.beginActionReport(u"Stop"_s, u"Stopping…"_s);
    const QUuid first = reports.addRunningStep(id, u"Asking Slack Work to quit"_s);
    settle();
    // Kept to show that changes to the steps leave the header alone. It must be the same spinner
    // as long as the report runs.
    const QWidget *spinner = child(report, u"reportSpinner"_s);
    const QList<QWidget *> before = rows();
    ASSERT_EQ(before.size(), 1);

    reports.completeStep(id, first, CloneStepOutcome::success, std::nullopt, time->steadyNow());
    const QUuid second = reports.addRunningStep(id, u"Waiting for it to end"_s);
    settle();
    QList<QWidget *> after = rows();
    ASSERT_EQ(after.size(), 2);
    // Only the addresses are compared. The old row may already be deleted, so nothing may be read
    // through it.
    EXPECT_NE(after.at(0), before.at(0)); // the first step changed
    EXPECT_EQ(child(report, u"reportSpinner"_s), spinner);

    const QWidget *kept = after.at(0);
    // Two changes are made before one settle(): the second step ends and so does the whole report.
    // The first row must come through both untouched.
    reports.completeStep(id, second, CloneStepOutcome::success, std::nullopt, time->steadyNow());
    reports.finishActionReport(id, CloneStepOutcome::success, u"✓ Stopped Slack Work"_s);
    settle();
    after = rows();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after.at(0), kept);
    EXPECT_FALSE(child(report, u"reportSpinner"_s));
    EXPECT_EQ(child(report, u"reportOutcomeIcon"_s)->property("symbol").toString(), u"checkmark.circle.fill"_s);
    EXPECT_EQ(child(report, u"reportSteps"_s)->findChildren<QWidget *>(u"stepSpinner"_s).size(), 0);
}

// While a creation copies the application, the banner shows the copy's bar and its bytes done
// of the total, filled from the edge the language reads from, and hides them when it ends.
TEST_F(Panes, TheReportBannerShowsHowFarTheCopyIs)
{
    // The fake engine stops its copy at this point until releaseCopy() is called. 123.4 MB of 500
    // MB is 0.2468, the ratio the bar is checked for.
    panesEngine->heldCopy = {{123'400'000, 500'000'000}};
    clock = std::make_shared<FakeClock>(); // the report's duration in the pictures
    // One round per language. Where `bytes` is left empty the text is not compared, and only the
    // bar and its direction are looked at.
    struct Case {
        VantoLanguage language;
        QString bytes;
    };
    for (const Case &test : {Case{VantoLanguage::en, u"Copied: 123.4 MB of 500 MB"_s},
                             Case{VantoLanguage::tr, u"Kopyalanan: 123,4 MB / 500 MB"_s}, Case{VantoLanguage::ar, {}}}) {
        SCOPED_TRACE(test.language.rawValue().toStdString());
        start(test.language);
        auto *report = new ActionReportBanner(*model);
        auto *box = new QWidget;
        // Set by hand from the language, so that the bar inside inherits the direction it fills
        // in.
        box->setLayoutDirection(test.language.layoutDirection());
        auto *column = new QVBoxLayout(box);
        column->addWidget(new VantoGlassCard(12, 12, report));
        column->addStretch(1);
        show(box, {760, 260});
        EXPECT_FALSE(child(report, u"copyProgress"_s)->isVisible());

        CloneCreateSpec request;
        request.name = u"Notes"_s;
        // The task is kept, as the creation is still held while the bar is examined and has to be
        // waited for before the round ends.
        const StudioTaskOf<QList<CloneInstance>> creation = model->createBatchClones({request});
        ASSERT_TRUE(eventually([&] {
            QCoreApplication::processEvents();
            return child(report, u"copyProgress"_s)->isVisible();
        }));
        const auto *bar = report->findChild<VantoCompactProgressBar *>(u"copyProgressBar"_s);
        ASSERT_TRUE(bar);
        EXPECT_DOUBLE_EQ(bar->ratio(), 0.2468);
        if (!test.bytes.isEmpty()) {
            EXPECT_EQ(textOf(report, u"copyProgressBytes"_s), test.bytes);
        }
        // shot() gives back the picture's path, and the pixels are read from that saved file.
        const QString picture = shot(u"banner-copy-progress-"_s + test.language.rawValue());
        // The filled part starts at the leading edge: the bar's first pixel column there has the tint.
        const QImage image(picture);
        const QRect area(bar->mapTo(window.get(), QPoint(0, 0)), bar->size());
        // Picture pixels per window unit, so the samples land right on a scaled display too: a
        // picture 1520 wide of a window 760 wide gives 2.
        const qreal scale = qreal(image.width()) / window->width();
        const int y = qRound((area.top() + area.height() / 2.0) * scale);
        // Both samples lie 2 units inside the bar's ends, clear of its border. From right to left
        // the leading end is the right one. With about a quarter done, the leading sample falls on
        // the filled part and the trailing one on the empty part.
        const int leading = test.language.layoutDirection() == Qt::RightToLeft ? qRound((area.right() - 2) * scale)
                                                                               : qRound((area.left() + 2) * scale);
        const int trailing = test.language.layoutDirection() == Qt::RightToLeft ? qRound((area.left() + 2) * scale)
                                                                                : qRound((area.right() - 2) * scale);
        EXPECT_NE(image.pixelColor(leading, y), image.pixelColor(trailing, y)) << "filled and empty parts differ";

        // Must come before the wait, since the creation cannot finish while its copy is held.
        panesEngine->releaseCopy();
        ASSERT_TRUE(finishes(creation));
        settle();
        EXPECT_FALSE(child(report, u"copyProgress"_s)->isVisible());
        // Takes down the banner built on this round's model before the next start().
        window.reset();
    }
}

// A record the store could not read is named in the report banner, in both languages, and
// the other clones are shown.
TEST_F(Panes, TheReportBannerNamesRecordsTheStoreCouldNotRead)
{
    // A text stands where a number belongs. The file is written directly because the store's own
    // saving takes only well-typed clones.
    QJsonObject mistyped = fixture.clones[1].toJson();
    mistyped.insert(u"launchCount"_s, u"many"_s);
    Platform::writeFileAtomically(ParvelPaths::clonesManifestPath(),
                                  Json::encodePretty(QJsonArray{fixture.clones[0].toJson(), mistyped}));
    clock = std::make_shared<FakeClock>(); // the report's duration in the pictures
    // The manifest is written once for both rounds, so the second start must meet the same bad
    // record again and report it in its own language.
    for (const VantoLanguage language : {VantoLanguage::en, VantoLanguage::tr}) {
        start(language);
        auto *report = new ActionReportBanner(*model);
        report->setTint(VantoGlassTokens::warning());
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->addWidget(new VantoGlassCard(12, 12, report));
        column->addStretch(1);
        show(box, {760, 260});
        EXPECT_EQ(model->clones().size(), 1);
        EXPECT_EQ(textOf(report, u"reportTitle"_s), language == VantoLanguage::en ? u"Some saved records could not be read"_s
                                                                                   : u"Kaydedilmiş bazı kayıtlar okunamadı"_s);
        const auto *step = report->findChild<VantoElidedLabel *>(u"stepTitle"_s);
        ASSERT_TRUE(step);
        // text() is the label's whole text, so the check does not depend on how much of it fits
        // the width.
        EXPECT_TRUE(step->text().contains(u"launchCount"_s)) << step->text().toStdString();
        shot(language == VantoLanguage::en ? u"banner-store-problems-en"_s : u"banner-store-problems-tr"_s);
        window.reset();
    }
}

// Two separate questions are asked of each drag: whether it is taken at all, and whether its drop
// opens the wizard with a path. Taking a drop does not mean that the wizard opens.
TEST_F(Panes, OnlyLocalFilesAreTakenAndOnlyAnApplicationOpensTheWizard)
{
    start();
    auto *root = show(new QWidget, {900, 600});
    auto *target = new ApplicationDropTarget(*model, uiState, root);
    DropOverlay *overlay = target->overlay();
    // The overlay has to cover the window, and here the test gives it that size itself.
    overlay->setGeometry(root->rect());

    const QString app = home.filePath(u"Tools/Editor.app"_s);
    // The rows differ in one thing each: a plain bundle, a suffix in capitals, a text file ahead
    // of the bundle, a web address that merely ends in .app, and a folder. Only the web address is
    // refused; only the first two open the wizard.
    const struct {
        QList<QUrl> urls;
        bool taken;
        std::optional<QString> wizardPath;
    } cases[] = {
        {{QUrl::fromLocalFile(app)}, true, app},
        {{QUrl::fromLocalFile(home.filePath(u"Tools/SHOUT.APP"_s))}, true, home.filePath(u"Tools/SHOUT.APP"_s)},
        {{QUrl::fromLocalFile(home.filePath(u"notes.txt"_s)), QUrl::fromLocalFile(app)}, true, std::nullopt},
        {{QUrl(u"https://example.com/Tool.app"_s)}, false, std::nullopt},
        {{QUrl::fromLocalFile(home.filePath(u"Tools"_s))}, true, std::nullopt},
    };
    for (const auto &[list, taken, wizardPath] : cases) {
        SCOPED_TRACE(list.constFirst().toString().toStdString());
        // Puts the wizard back to closed and without a path, so that an earlier row's result
        // cannot satisfy the checks of this one.
        model->setShowCreateWizard(false);
        model->setWizardPreselectedAppPath(std::nullopt);
        std::unique_ptr<QMimeData> data(urls(list));
        const auto [entered, dropped] = drag(root, data.get(), true);
        EXPECT_EQ(entered, taken);
        EXPECT_EQ(dropped, taken);
        // Holds for the refused row too: no drag, taken or not, may leave the window marked as a
        // target after its drop.
        EXPECT_FALSE(uiState.isDropTargeted());
        EXPECT_EQ(model->showCreateWizard(), wizardPath.has_value());
        EXPECT_EQ(model->wizardPreselectedAppPath(), wizardPath);
    }

    // Text alone: refused, and no overlay.
    QMimeData text;
    text.setText(u"just words"_s);
    EXPECT_FALSE(drag(root, &text, false).first);
    EXPECT_FALSE(overlay->isVisible());

    // This time no drop follows, so the overlay stays up and can be looked at until the leave
    // event below ends the drag.
    std::unique_ptr<QMimeData> data(urls({QUrl::fromLocalFile(app)}));
    EXPECT_TRUE(drag(root, data.get(), false).first);
    EXPECT_TRUE(uiState.isDropTargeted());
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->message(), u"Drop an Application Here to Clone It Instantly"_s);
    shot(u"drop-overlay"_s);
    // The language changes while the overlay is showing, and its message must follow without a new
    // drag.
    model->setLanguage(VantoLanguage::tr);
    EXPECT_EQ(overlay->message(), u"Anında Klonlamak İçin Bir Uygulamayı Bırakın"_s);
    shot(u"drop-overlay-tr"_s);
    QDragLeaveEvent leave;
    QApplication::sendEvent(root, &leave);
    EXPECT_FALSE(overlay->isVisible());
}
