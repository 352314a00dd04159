/*
 * Runs the deletion through the whole studio window, with clones that the command-line tool
 * creates in a process of its own. Setting the model's pending clone makes the window show the
 * confirmation sheet; clearing it, from the sheet or elsewhere, makes the sheet go away. The tests
 * check where the sheet sits on its window and what each delete button leaves on disk and in the
 * store. Clones have to be created before the window is shown, because the model is built at that
 * moment.
 */
#include "ParvelStudioModel/StudioTesting.h"
#include "ParvelUI/ViewTesting.h"

#include "Parvel/Sheets/DeleteCloneConfirmSheet.h"
#include "Parvel/Window/MainCloneStudioView.h"
#include "Support/Programs.h"

#include <QMainWindow>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The studio window over the real engine, with clones the command-line tool made.
class DeleteThroughShell : public CloneStudioTest {
protected:
    // The window goes first, while the model its view refers to still exists. The workers then
    // finish, and the last events run with no view left to receive them.
    ~DeleteThroughShell() override
    {
        window.reset();
        studioWorkers().waitForDone();
        settle();
    }

    // `more`: the tool's further options.
    CloneInstance createWithTool(const QString &name, const QStringList &more = {})
    {
        const VantoProcessResult created = TestPrograms::run(
            u"parvel-cli"_s,
            QStringList{u"create"_s, app, u"--name"_s, name, u"--output"_s, home.filePath(u"Apps"_s), u"--no-dock"_s} + more);
        // EXPECT and not ASSERT: the fatal form returns without a value, which a function
        // returning a clone does not allow. The tool's error output explains a failure.
        EXPECT_EQ(created.exitCode, 0) << created.stderrString().toStdString();
        // A newly opened store reads what the other process wrote, with no model involved yet.
        const std::optional<CloneInstance> clone = ParvelStore(ParvelPaths::appSupportRoot()).findClone(name);
        EXPECT_TRUE(clone);
        return clone.value_or(CloneInstance());
    }

    void showWindow()
    {
        makeModel();
        model->setLanguage(VantoLanguage::en);
        window = std::make_unique<QMainWindow>();
        // The main window takes ownership of its central widget, so resetting the window deletes
        // the view as well.
        window->setCentralWidget(new MainCloneStudioView(*model, VantoProductPalette::deepCobalt));
        window->resize(1320, 840);
        window->show();
        settle();
    }

    // The sheet the window shows now, once it has measured its clone.
    DeleteCloneConfirmSheet *measuredSheet()
    {
        // Searched anew on each call, since the window may make another sheet for each request.
        // Null means that there is none, that it is hidden or that its measurement did not end.
        auto *sheet = window->findChild<DeleteCloneConfirmSheet *>(u"deleteCloneConfirmSheet"_s);
        if (!sheet || !sheet->isVisible())
            return nullptr;
        return eventuallyWithEvents([&] { return !sheet->uiState().isCalculating(); }) ? sheet : nullptr;
    }

    std::unique_ptr<QMainWindow> window;
};

} // namespace

TEST_F(DeleteThroughShell, ThePendingCloneGetsItsConfirmationSheetWhichEndsTheRequestWhenDismissed)
{
    // A data folder named here, not by the clone's random id: the picture shows its path.
    const CloneInstance clone = createWithTool(u"Mail"_s, {u"--data-dir"_s, home.filePath(u"ParvelData/Mail"_s)});
    showWindow();
    model->setPendingDeleteClone(clone);
    // A guarded pointer, because the window may delete a dismissed sheet; the checks below
    // therefore accept either a null pointer or a hidden sheet.
    QPointer<DeleteCloneConfirmSheet> sheet = measuredSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->clone().id, clone.id);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->windowRole(), u"deleteCloneConfirmSheet"_s);
    EXPECT_EQ(labelText(sheet, u"title"_s), u"Delete Clone \"Mail\"?"_s);
    Screenshots::save(sheet->grab().toImage(), u"ParvelUI"_s, u"DeleteSheet-in-shell"_s);
    // A sheet of its window: no title bar of its own, centred on the window below its header,
    // and it follows the window when that moves.
    EXPECT_TRUE(sheet->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(sheet->width(), 620);
    // Centred across the window and 52 pixels below its top: a window 1320 wide and a sheet 620
    // wide leave 350 on each side.
    const auto placedOnWindow = [&] {
        const QPoint origin = window->mapToGlobal(QPoint(0, 0));
        return sheet->pos() == QPoint(origin.x() + (window->width() - sheet->width()) / 2, origin.y() + 52);
    };
    EXPECT_TRUE(placedOnWindow());
    // Moves by different amounts across and down, so a sheet that follows in one direction only,
    // or swaps the two, fails.
    window->move(window->pos() + QPoint(37, 21));
    settle();
    EXPECT_TRUE(placedOnWindow());

    QTest::keyClick(sheet, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(model->pendingDeleteClone());
    EXPECT_TRUE(!sheet || sheet->isHidden());

    // Ending the request from elsewhere closes the sheet too.
    model->setPendingDeleteClone(clone);
    sheet = measuredSheet();
    ASSERT_TRUE(sheet);
    // Nobody touches the sheet here: the model's change alone must close it, and the clone stays.
    model->setPendingDeleteClone(std::nullopt);
    settle();
    EXPECT_TRUE(!sheet || sheet->isHidden());
    EXPECT_TRUE(QFileInfo::exists(clone.shortcutBundlePath));
    EXPECT_EQ(model->clones().size(), 1);
}

TEST_F(DeleteThroughShell, DeletingWithDataRemovesEverythingAndShortcutOnlyKeepsTheProfile)
{
    const CloneInstance everything = createWithTool(u"Everything"_s);
    const CloneInstance shortcutOnly = createWithTool(u"Shortcut Only"_s);
    for (const CloneInstance &clone : {everything, shortcutOnly}) {
        // Both folders must exist beforehand, or finding them gone later would prove nothing.
        ASSERT_TRUE(QFileInfo(clone.shortcutBundlePath).isDir());
        ASSERT_TRUE(QFileInfo(clone.profileDirectoryPath).isDir());
    }
    showWindow();
    ASSERT_EQ(model->clones().size(), 2);

    // The second round starts after the first deletion has ended, so the same window must serve
    // two requests in a row.
    for (const bool withData : {true, false}) {
        const CloneInstance &clone = withData ? everything : shortcutOnly;
        SCOPED_TRACE(clone.name.toStdString());
        model->setPendingDeleteClone(clone);
        QPointer<DeleteCloneConfirmSheet> sheet = measuredSheet();
        ASSERT_TRUE(sheet);
        QTest::mouseClick(child<QAbstractButton>(sheet, withData ? u"deleteCloneAndData"_s : u"removeShortcutOnly"_s),
                          Qt::LeftButton);
        ASSERT_TRUE(eventuallyWithEvents([&] { return !model->pendingDeleteClone(); }));
        settle();
        EXPECT_TRUE(!sheet || sheet->isHidden());
        EXPECT_FALSE(model->toastIsError()) << model->toastMessage().value_or(QString()).toStdString();
        EXPECT_FALSE(QFileInfo::exists(clone.shortcutBundlePath));
        // The profile must be gone exactly when the data was to be deleted, and still be there
        // after the shortcut alone was removed.
        EXPECT_EQ(QFileInfo::exists(clone.profileDirectoryPath), !withData);
        // Asks a fresh store by id, so the clone must be gone from the saved list and not just
        // from the model.
        EXPECT_FALSE(ParvelStore(ParvelPaths::appSupportRoot()).findClone(clone.id.toString(QUuid::WithoutBraces)));
    }
    EXPECT_TRUE(model->clones().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
}
