/*
 * Builds the studio's main view in a shown window over a store with known clones, and checks its
 * layout, texts, selection, toasts, banners and sheets. The tests act through model setters or
 * simulated clicks, then find widgets by object name and read back geometry, text and model state.
 * Engine, model and window are shared by each test's steps, so later expectations build on earlier
 * ones. Changes that land through events or animation need a settle or a bounded wait before they
 * are read.
 */
#include "Parvel/Settings/CloneSettingsSheetView.h"
#include "Parvel/Window/MainCloneStudioView.h"
#include "Parvel/Window/MainContentPane.h"
#include "Parvel/Window/MainWindowHeaderBar.h"
#include "Parvel/Window/SidebarRail.h"
#include "Parvel/Window/ToastOverlay.h"
#include "Platform/System/ProjectVersion.h"
#include "ShellTesting.h"
#include "Support/PaintCounter.h"
#include "Support/Programs.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The studio's main view in a window of the studio's size, over a model with a fixture store.
class MainWindow : public StudioTest {
protected:
    // The order matters: the store is written and the scripted engine put in place before the
    // model is made, and the view takes a reference to that model. The language is fixed because
    // the tests compare exact texts. Checks here are EXPECT and not ASSERT, since a fatal
    // assertion returns from its function and cannot be used in a constructor.
    MainWindow()
    {
        ParvelStore store(ParvelPaths::appSupportRoot());
        fixture = writeFixtureStore(store);
        engine = scripted;
        makeModel();
        model->setLanguage(VantoLanguage::en);
        // The first look at the clones' files, as the studio's start makes it.
        EXPECT_TRUE(finishes(model->refreshProfileSizes()));
        window = std::make_unique<QMainWindow>();
        view = new MainCloneStudioView(*model, VantoProductPalette::deepCobalt);
        // The window takes ownership of the view here, so the view is deleted with the window and
        // must not be deleted on its own.
        window->setCentralWidget(view);
        window->resize(1320, 840);
        window->show();
        settle();
        // The clones' icons in every picture: the cards draw each once it is in.
        EXPECT_TRUE(previewsLoaded());
        // The previews have arrived by now but may not be drawn yet; this second settle lets the
        // cards paint them before a test takes a picture.
        settle();
    }
    ~MainWindow() override
    {
        // The window goes first, and the view with it, while the model the view refers to is still
        // alive in the base class. Left to member destruction, the settle below would run with the
        // window still open.
        window.reset();
        settle();
    }

    // The inspector on show: one hidden waits for the next selection.
    QWidget *inspector() const
    {
        // Asks isHidden and not isVisible: it tells whether the inspector itself was hidden,
        // whatever the state of its parents. A missing inspector and a hidden one both come back
        // as null, so callers need one check for either.
        auto *shown = view->findChild<QWidget *>(u"cloneInspectorView"_s);
        return shown && !shown->isHidden() ? shown : nullptr;
    }
    SidebarButton *sidebarButton(CloneSidebarSection section) const
    {
        // The name is the prefix plus the section's raw value, so renaming a raw value breaks this
        // lookup. It gives null when no button carries the name.
        return view->findChild<SidebarButton *>(u"sidebarButton_"_s + rawValue(section));
    }

    // The same object as the base's engine, kept under its concrete type so that a test can script
    // which clones run. The model learns of a scripted change at its next status refresh.
    std::shared_ptr<ScriptedEngine> scripted = std::make_shared<ScriptedEngine>();
    FixtureStore fixture;
    std::unique_ptr<QMainWindow> window;
    // Not owned: it points into the window and dangles once the window is reset.
    MainCloneStudioView *view = nullptr;
};

} // namespace

TEST_F(MainWindow, TheFrameHoldsHeaderSidebarContentAndTheirTexts)
{
    auto *header = child(view, u"headerBar"_s);
    auto *sidebar = child(view, u"sidebarRail"_s);
    auto *content = child(view, u"mainContentPane"_s);
    ASSERT_TRUE(header && sidebar && content);
    EXPECT_GE(header->height(), 52);
    EXPECT_EQ(sidebar->width(), 226);
    // One pixel separates the frame's parts in both directions. A header 52 high puts the sidebar
    // at y 53, and a sidebar 226 wide puts the content at x 227, which is the 226 + 1 on the next
    // line.
    EXPECT_EQ(sidebar->mapTo(view, QPoint()).y(), header->height() + 1);
    EXPECT_EQ(content->mapTo(view, QPoint()).x(), 227);
    EXPECT_TRUE(child(view, u"clonesListPane"_s));
    EXPECT_FALSE(inspector());

    EXPECT_EQ(textOf(view, u"headerTitle"_s), u"Parvel"_s);
    EXPECT_EQ(child<VantoElidedLabel>(view, u"headerSubtitle"_s)->text(), u"Multi-Instance App Cloner & Web Apps"_s);
    EXPECT_EQ(child<QLineEdit>(view, u"searchText"_s)->placeholderText(), u"Search clones or apps…"_s);
    // Compares the end of the text, so whatever the button puts before its label does not matter
    // here.
    EXPECT_TRUE(textOf(view, u"newCloneButton"_s).endsWith(u"New Clone"_s));
    EXPECT_TRUE(textOf(view, u"webAppButton"_s).endsWith(u"Web App"_s));
    // The hints name the keys the menus use here.
    EXPECT_EQ(child(view, u"settingsButton"_s)->toolTip(), u"Settings, Language & Logs (Ctrl+,)"_s);
    EXPECT_EQ(child(view, u"doctorButton"_s)->toolTip(),
              u"System Check (Doctor) — Verify shortcuts and profiles (Ctrl+Shift+D)"_s);
    EXPECT_EQ(child(view, u"webAppButton"_s)->toolTip(), u"Turn any website into an isolated standalone app (Ctrl+Shift+N)"_s);
    EXPECT_EQ(child(view, u"newCloneButton"_s)->toolTip(), u"Clone any app 1, 2, 3+ times side-by-side (Ctrl+N)"_s);
    EXPECT_EQ(textOf(view, u"workspaceHeader"_s), u"WORKSPACE"_s);
    EXPECT_EQ(textOf(view, u"discoverHeader"_s), u"DISCOVER & LAUNCH"_s);
    EXPECT_EQ(textOf(view, u"folderCardHeading"_s), u"Shortcuts Folder"_s);
    EXPECT_EQ(sidebarButton(CloneSidebarSection::allClones)->text(), u"All Clones"_s);
    saveShot(window.get(), u"main-window"_s);

    // The language changes on the live view, without a new window. Each widget is looked up again
    // by name instead of being kept from above, so the test holds even if a part is rebuilt for
    // the new language.
    model->setLanguage(VantoLanguage::tr);
    EXPECT_EQ(child<VantoElidedLabel>(view, u"headerSubtitle"_s)->text(), u"Çoklu Örnek Uygulama Klonlayıcı ve Web Uygulamaları"_s);
    EXPECT_EQ(child<QLineEdit>(view, u"searchText"_s)->placeholderText(), u"Klon veya uygulama ara…"_s);
    EXPECT_TRUE(textOf(view, u"newCloneButton"_s).endsWith(u"Yeni Klon"_s));
    EXPECT_TRUE(textOf(view, u"webAppButton"_s).endsWith(u"Web Uygulaması"_s));
    EXPECT_EQ(textOf(view, u"headerTitle"_s), u"Parvel"_s);
    EXPECT_EQ(child(view, u"doctorButton"_s)->toolTip(), u"Sistem Denetimi — Kısayol ve profilleri doğrula (Ctrl+Shift+D)"_s);
    EXPECT_EQ(child(view, u"newCloneButton"_s)->toolTip(), u"Herhangi bir uygulamayı yan yana 1, 2, 3+ kez klonla (Ctrl+N)"_s);
    EXPECT_EQ(textOf(view, u"workspaceHeader"_s), u"ÇALIŞMA ALANI"_s);
    EXPECT_EQ(textOf(view, u"discoverHeader"_s), u"KEŞFET & BAŞLAT"_s);
    EXPECT_EQ(textOf(view, u"folderCardHeading"_s), u"Kısayollar Klasörü"_s);
    EXPECT_TRUE(textOf(view, u"openShortcutsFolderButton"_s).endsWith(u"Dosya Yöneticisinde Aç"_s));
    const QStringList expected{u"Tüm Klonlar"_s, u"Uygulama Klonları"_s, u"Web Uygulamaları"_s, u"Çalışanlar"_s,
                               u"Kurulu Uygulamalar"_s, u"Çalışma Grupları"_s};
    QStringList shown;
    for (SidebarButton *button : view->findChildren<SidebarButton *>())
        shown.append(button->text());
    // Comparing whole lists fixes the number of sidebar buttons and their order as well as their
    // texts: an extra, missing or moved section fails here.
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(view->layoutDirection(), Qt::LeftToRight);
    saveShot(window.get(), u"main-window-tr"_s);

    model->setLanguage(VantoLanguage::ar);
    // Turkish above kept the left-to-right direction, so this shows that the view follows the
    // language in its direction and locale too, not in its texts alone.
    EXPECT_EQ(view->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(view->locale().language(), QLocale::Arabic);
}

// The studio runs from the build folder without an Info.plist, as the command-line tool and the
// kit's probe do: all three name the project's version and build.
TEST_F(MainWindow, TheVersionBadgeNamesTheVersionTheOtherProgramsPrint)
{
    // The expected texts are built from the project's own constants, so a version bump needs no
    // edit here. With version 2.1.0 and build 7 the badge says "v2.1.0 (7)", the command-line tool
    // prints "parvel 2.1.0 (build 7)" and the probe "v2.1.0 (7)".
    const QString shortVersion = QLatin1String(Platform::ProjectVersion::shortVersion);
    const QString build = QLatin1String(Platform::ProjectVersion::buildNumber);
    QWidget *badge = child(child(view, u"versionBadgeButton"_s), u"versionBadgeCapsule"_s);
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->toolTip(), u"Version v%1 (%2) — Click to view Release History & Logs"_s.arg(shortVersion, build));
    EXPECT_EQ(TestPrograms::run(u"parvel-cli"_s, {u"--version"_s}).stdoutString(),
              u"parvel %1 (build %2)\n"_s.arg(shortVersion, build));
    EXPECT_EQ(TestPrograms::run(u"kit-probe"_s, {u"version"_s}).stdoutString(), u"v%1 (%2)\n"_s.arg(shortVersion, build));
    // The checks above would also agree if every program named 1.0.0, so that value is ruled out
    // separately.
    EXPECT_NE(shortVersion, u"1.0.0"_s);
    saveShot(window.get(), u"main-window-version-badge"_s);
}

TEST_F(MainWindow, SidebarCountsSelectAndTurnGreenWhileClonesRun)
{
    // Writes the whole sidebar as one string: each button's count, then "g" if it is green, then
    // "*" if it is selected. "3* 2 1 1g 0 1" is thus three clones with that section selected, and
    // one running clone with its button green.
    const auto counts = [&] {
        QStringList shown;
        for (SidebarButton *button : view->findChildren<SidebarButton *>())
            shown.append(QString::number(button->count()) + (button->isGreen() ? u"g"_s : QString()) +
                         (button->isSelected() ? u"*"_s : QString()));
        return shown.join(u' ');
    };
    // All, app clones, web apps, running, installed apps, groups.
    EXPECT_EQ(counts(), u"3* 2 1 0 0 1"_s);
    model->setSearchQuery(u"slack"_s);
    // A search narrows the list, not the sidebar: the counts stay those of the whole store, though
    // "slack" does not match every clone.
    EXPECT_EQ(counts(), u"3* 2 1 0 0 1"_s);

    // This changes the script alone; the sidebar follows after the status refresh on the next
    // line. The 0 is the memory figure, here none, and the clone counts as running all the same.
    scripted->setRunning(fixture.clones[1].id, 0);
    ASSERT_TRUE(finishes(model->refreshRuntimeStatuses()));
    EXPECT_EQ(counts(), u"3* 2 1 1g 0 1"_s);
    saveShot(child(view, u"sidebarRail"_s), u"sidebar-running"_s);

    QTest::mouseClick(sidebarButton(CloneSidebarSection::groups), Qt::LeftButton);
    EXPECT_EQ(model->selectedSection(), CloneSidebarSection::groups);
    EXPECT_EQ(counts(), u"3 2 1 1g 0 1*"_s);
    // Changing the section by a click keeps the search text. The star has moved to the groups
    // button, and the running count keeps its green.
    EXPECT_EQ(model->searchQuery(), u"slack"_s);
    EXPECT_TRUE(child(view, u"workspaceGroupsPane"_s));
    QTest::mouseClick(sidebarButton(CloneSidebarSection::installedApps), Qt::LeftButton);
    EXPECT_TRUE(child(view, u"installedAppsCatalogPane"_s)->isVisible());

    scripted->setStopped(fixture.clones[1].id);
    ASSERT_TRUE(finishes(model->refreshRuntimeStatuses()));
    EXPECT_EQ(counts(), u"3 2 1 0 0* 1"_s);
    // A trailing slash does not leave the folder nameless, and the root, which has no last part,
    // is shown as the slash itself.
    EXPECT_EQ(SidebarRail::folderName(u"/home/me/Shortcuts/"_s), u"Shortcuts"_s);
    EXPECT_EQ(SidebarRail::folderName(u"/"_s), u"/"_s);
}

TEST_F(MainWindow, TheInspectorShowsOnlyForASelectedCloneOfACloneSection)
{
    EXPECT_FALSE(inspector());
    model->setSelectedCloneID(fixture.clones[0].id);
    // Kept for the whole test: later steps compare against this pointer to show that the inspector
    // is reused and not built again for a changed record or another clone.
    QWidget *first = inspector();
    ASSERT_TRUE(first);
    settle();
    EXPECT_EQ(first->width(), 344);
    saveShot(window.get(), u"main-window-inspector"_s);

    // The same clone's record changes: the same inspector stays.
    QList<CloneInstance> clones = model->clones();
    clones[0].notes = u"edited"_s;
    model->setClones(clones);
    EXPECT_EQ(inspector(), first);

    model->setSelectedSection(CloneSidebarSection::appClones);
    EXPECT_TRUE(inspector());
    // The inspector follows the list: a section that does not list the clone (an app clone
    // among web apps, a stopped one among the running) shows none, and nothing acts on it.
    for (CloneSidebarSection section : {CloneSidebarSection::webApps, CloneSidebarSection::runningNow,
                                        CloneSidebarSection::groups, CloneSidebarSection::installedApps}) {
        model->setSelectedSection(section);
        EXPECT_FALSE(inspector()) << rawValue(section).toStdString();
    }
    // Nothing selects the clone again here. The selection outlived the sections that do not list
    // it, so going back to one that does is enough to bring the inspector back.
    model->setSelectedSection(CloneSidebarSection::allClones);
    ASSERT_TRUE(inspector());
    // Behind a search that hides it, likewise; back when the search is cleared, started over
    // as a new one was: a name typed and not saved is gone.
    QTest::keyClicks(child<QLineEdit>(inspector(), u"nameField"_s), u" typed"_s);
    EXPECT_EQ(child<QLineEdit>(inspector(), u"nameField"_s)->text(), fixture.clones[0].name + u" typed"_s);
    model->setSearchQuery(u"Notion"_s);
    EXPECT_FALSE(inspector());
    // While the search hides the clone the model reports no selected clone, so actions on the
    // selection have no target. Clearing the search brings it back without a new selection.
    EXPECT_FALSE(model->selectedClone());
    model->setSearchQuery({});
    ASSERT_TRUE(inspector());
    EXPECT_EQ(child<QLineEdit>(inspector(), u"nameField"_s)->text(), fixture.clones[0].name);

    // Another clone is shown in the same inspector, which hides while none is selected.
    model->setSelectedCloneID(fixture.clones[1].id);
    settle();
    EXPECT_EQ(inspector(), first);
    EXPECT_EQ(child<QLineEdit>(first, u"nameField"_s)->text(), fixture.clones[1].name);
    model->setSelectedCloneID({});
    EXPECT_FALSE(inspector());

    // A search that matches no clone says so, with a way back, not the first-run screen.
    model->setSearchQuery(u"zebra"_s);
    settle();
    EXPECT_EQ(labelText(view, u"emptyTitle"_s), u"No clones match 'zebra'"_s);
    auto *clear = child<QAbstractButton>(view, u"clearSearchButton"_s);
    ASSERT_TRUE(clear && clear->isVisible());
    EXPECT_FALSE(child<QWidget>(view, u"cloneAppButton"_s)->isVisible());
    saveShot(window.get(), u"main-window-no-match"_s);
    clear->click();
    settle();
    EXPECT_TRUE(model->searchQuery().isEmpty());
    EXPECT_TRUE(child<QWidget>(view, u"cloneListScroll"_s)->isVisible());
}

TEST_F(MainWindow, ALongToastShowsEveryLineOfItsMessage)
{
    auto *overlay = child<ToastOverlay>(view, u"toastOverlay"_s);
    ASSERT_TRUE(overlay);
    const QString name = u"\"Customer Success — Europe, Middle East & Africa Workspace (Shared Inbox, Escalations)\""_s;
    const QString wrapped = u"✓ Created "_s + name + u" and pinned to the Dock, "_s + name + u" and "_s + name + u" too"_s;
    // The cases run in order and depend on it: the third is shown over the second's toast, while
    // the others first wait for the overlay to be empty. The last carries its own line break and
    // is the one error.
    const struct {
        QString message;
        bool replacesAShownToast;
        const char *shot;
        bool isError = false;
    } cases[] = {
        {u"✓ Created \"Slack Work\" and pinned to the Dock"_s, false, "main-window-toast-created"},
        {wrapped, false, "main-window-toast-wrapped"},
        {u"⚠ "_s + wrapped, true, "main-window-toast-replaced"},
        {u"✕ Could not launch \"Slack Work\":\nits working folder /tmp/Slack Work/Home does not exist."_s, false,
         "main-window-toast-error-two-lines", true},
    };
    for (const auto &entry : cases) {
        if (!entry.replacesAShownToast) {
            model->setToastMessage(std::nullopt);
            ASSERT_TRUE(eventuallyWithEvents([&] { return overlay->presence() == 0; }));
        }
        model->showToast(entry.message, entry.isError);
        ASSERT_TRUE(eventuallyWithEvents([&] { return overlay->presence() == 1; }));
        settle();
        auto *message = child<QLabel>(overlay->banner(), u"toastMessage"_s);
        // Two characters are cut: the sign and the space after it. "✓ Created" is expected as
        // "Created". The third message starts with two signs and loses the first alone, so its
        // text still begins with "✓".
        ASSERT_TRUE(message);
        // The message's own sign is the banner's icon, shown once.
        EXPECT_EQ(message->text(), entry.message.sliced(2));
        // Over the content column only: the sidebar and the inspector's buttons stay in view.
        const QRect content(child(view, u"mainContentPane"_s)->mapTo(view, QPoint()), child(view, u"mainContentPane"_s)->size());
        const QRect toast(overlay->banner()->mapTo(view, QPoint()), overlay->banner()->size());
        EXPECT_GE(toast.left(), content.left() + 20) << entry.shot;
        EXPECT_LE(toast.right(), content.right() - 20) << entry.shot;
        EXPECT_GT(message->width(), 0) << entry.shot;
        // The label must be at least as high as its text needs when wrapped at the width it really
        // got; any less would cut off the last lines.
        EXPECT_GE(message->height(), message->heightForWidth(message->width())) << entry.shot;
        // A message of two short lines keeps them: two lines, not a narrow guess of three.
        if (entry.isError) {
            // With a line spacing of 16, two lines need about 32 and pass below 48, while a layout
            // that made room for a third line would reach 48 and fail.
            EXPECT_LT(message->height(), 3 * message->fontMetrics().lineSpacing()) << entry.shot;
        }
        // Maps the point just below the banner's last row, so this is its true lower edge: in a
        // view 840 high it lies at 820, whatever the number of lines. A longer message therefore
        // grows upwards.
        EXPECT_EQ(overlay->banner()->mapTo(view, QPoint(0, overlay->banner()->height())).y(), view->height() - 20) << entry.shot;
        saveShot(window.get(), QString::fromLatin1(entry.shot));
    }
}

TEST_F(MainWindow, TheToastLetsClicksThroughAndBannersTakeTheOutcomeTint)
{
    // A button where the toast will be.
    QWidget *pane = child(view, u"clonesListPane"_s);
    auto *under = new QPushButton(u"Under"_s, pane);
    QSignalSpy clicks(under, &QPushButton::clicked);
    model->showToast(u"Copied link to clipboard"_s, false);
    auto *overlay = child<ToastOverlay>(view, u"toastOverlay"_s);
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(eventuallyWithEvents([&] { return overlay->presence() == 1; }));
    const QRect toast(overlay->banner()->mapTo(view, QPoint()), overlay->banner()->size());
    QWidget *content = child(view, u"mainContentPane"_s);
    EXPECT_NEAR(toast.center().x(), content->mapTo(view, QPoint(content->width() / 2, 0)).x(), 1);
    // QRect::bottom is the last row inside the rectangle, one less than top plus height, hence the
    // + 1 to get the same 20 pixel margin.
    EXPECT_EQ(toast.bottom() + 1, view->height() - 20);
    // The toast's centre is in the view's coordinates and the button lives in the pane, so it is
    // mapped first. Half of 80 by 20 is taken off so that the button's centre lies under the
    // toast's, where the click goes.
    under->setGeometry(QRect(pane->mapFrom(view, toast.center() - QPoint(40, 10)), QSize(80, 20)));
    // A child added to a parent that is already visible stays hidden until it is shown.
    under->show();
    saveShot(window.get(), u"main-window-toast"_s);
    // The click goes to the native window, so Qt itself picks the widget under the point, as for a
    // real mouse. Sent to the button directly, it would arrive even if the toast blocked it.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, view->mapTo(window.get(), toast.center()));
    EXPECT_EQ(clicks.count(), 1);

    // The toast leaves with its animation once the model clears it, and its banner goes with it.
    model->setToastMessage(std::nullopt);
    EXPECT_TRUE(eventuallyWithEvents([&] { return overlay->presence() == 0 && !overlay->banner(); }));

    auto *card = child(view, u"reportBannerCard"_s);
    auto *banner = child(view, u"actionReportBanner"_s);
    ASSERT_TRUE(card && banner);
    EXPECT_FALSE(card->isVisible());
    const QUuid report = model->actionReports().beginActionReport(u"Launch Mail"_s, u"Starting…"_s);
    EXPECT_TRUE(card->isVisible());
    // A report that has just begun has no outcome to colour by, so the banner wears the palette's
    // accent. The loop below then gives it each outcome in turn.
    EXPECT_EQ(banner->property("tint").value<QColor>(), VantoProductPalette(VantoProductPalette::deepCobalt).accentColor());
    const QList<std::pair<CloneStepOutcome, QColor>> tints{{CloneStepOutcome::success, VantoGlassTokens::success()},
                                                         {CloneStepOutcome::warning, VantoGlassTokens::warning()},
                                                         {CloneStepOutcome::failure, VantoGlassTokens::danger()}};
    for (const auto &[outcome, tint] : tints) {
        // Works on a copy of the active report and changes its outcome alone before handing it
        // back, so a new tint can come from nothing else.
        std::optional<CloneActionReport> finished = model->activeActionReport();
        finished->outcome = outcome;
        model->setActiveActionReport(finished);
        EXPECT_EQ(banner->property("tint").value<QColor>(), tint);
        EXPECT_TRUE(card->isVisible());
    }
    Q_UNUSED(report);
    model->setActiveActionReport(std::nullopt);
    EXPECT_FALSE(card->isVisible());
}

TEST_F(MainWindow, TheSearchFieldStaysWithinItsWidthsAndTheTitleGivesWayFirst)
{
    auto *search = child(view, u"searchField"_s);
    auto *subtitle = child<VantoElidedLabel>(view, u"headerSubtitle"_s);
    EXPECT_EQ(search->width(), MainWindowHeaderBar::searchMaximumWidth);
    EXPECT_EQ(subtitle->shownText(), subtitle->text());

    // Spaces alone are a search text: the clear button shows, and clears it.
    auto *field = child<QLineEdit>(view, u"searchText"_s);
    auto *clear = child<QAbstractButton>(view, u"clearSearchButton"_s);
    EXPECT_FALSE(clear->isVisible());
    QTest::keyClicks(field, u"  "_s);
    EXPECT_EQ(model->searchQuery(), u"  "_s);
    EXPECT_TRUE(clear->isVisible());
    clear->click();
    EXPECT_EQ(model->searchQuery(), QString());
    EXPECT_TRUE(field->text().isEmpty());

    // A header narrower than everything wants: the subtitle is cut, the tools keep their width.
    MainWindowHeaderBar header(*model);
    header.resize(1320, 52);
    header.show();
    settle();
    auto *tools = child(&header, u"headerToolGroup"_s);
    auto *narrowSubtitle = child<VantoElidedLabel>(&header, u"headerSubtitle"_s);
    auto *narrowSearch = child(&header, u"searchField"_s);
    // Measured while there is room for everything; this is the width the tools must keep in the
    // next step and the measure for both narrower headers.
    const int toolWidth = tools->width();
    EXPECT_EQ(narrowSubtitle->shownText(), narrowSubtitle->text());
    const int titleMinimum = child(&header, u"headerTitleGroup"_s)->minimumSizeHint().width();
    // Room for the tools, the gap and the least title width, plus 20. That is too little for the
    // whole subtitle, so it must end in an ellipsis while the tools stay as they were.
    header.resize(toolWidth + MainWindowHeaderBar::minimumGap + titleMinimum + 20, 52);
    settle();
    EXPECT_EQ(tools->width(), toolWidth);
    EXPECT_TRUE(narrowSubtitle->shownText().endsWith(u'…')) << narrowSubtitle->shownText().toStdString();
    // Narrower still, the search field gives way, down to its minimum.
    header.resize(toolWidth, 52);
    settle();
    EXPECT_LT(narrowSearch->width(), MainWindowHeaderBar::searchMaximumWidth);
    EXPECT_GE(narrowSearch->width(), MainWindowHeaderBar::searchMinimumWidth);
    for (const QString &button : {u"doctorButton"_s, u"webAppButton"_s, u"newCloneButton"_s, u"settingsButton"_s})
        EXPECT_GE(child(&header, button)->width(), child(&header, button)->sizeHint().width()) << button.toStdString();
    saveShot(&header, u"header-narrow"_s);
}

TEST_F(MainWindow, TheHealthCheckButtonStartsAnAuditEachTime)
{
    QTest::mouseClick(child(view, u"doctorButton"_s), Qt::LeftButton);
    EXPECT_TRUE(model->activeActionReport());
    // The id is copied out because the second click replaces the active report; a different id
    // afterwards proves a new audit and not the old one shown again.
    const QUuid first = model->activeActionReport()->id;
    QTest::mouseClick(child(view, u"doctorButton"_s), Qt::LeftButton);
    EXPECT_NE(model->activeActionReport()->id, first);
}

TEST_F(MainWindow, SheetsOpenAndCloseWithTheirModelProperties)
{
    model->openCreateWizard(CloneKind::webApp, std::nullopt);
    auto *wizard = window->findChild<QDialog *>(u"createCloneWizardSheet"_s);
    ASSERT_TRUE(wizard);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->windowModality(), Qt::WindowModal);
    EXPECT_EQ(wizard->windowRole(), u"createCloneWizardSheet"_s);
    // Closing the sheet ends the request.
    wizard->reject();
    EXPECT_FALSE(model->showCreateWizard());

    // The header's settings button asks for the settings sheet.
    QTest::mouseClick(child(view, u"settingsButton"_s), Qt::LeftButton);
    EXPECT_TRUE(model->showSettingsSheet());
    // A guarded pointer, since closing the sheet may delete it: it then turns null instead of
    // dangling, and the check below accepts a sheet that is gone as well as one that is hidden.
    const QPointer<QDialog> settings = window->findChild<CloneSettingsSheetView *>(u"cloneSettingsSheet"_s);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isVisible());
    // Ending the request closes the sheet.
    model->setShowSettingsSheet(false);
    settle();
    EXPECT_TRUE(!settings || !settings->isVisible());

    // One delete sheet per clone: another clone gets a new one; the request stays.
    model->setPendingDeleteClone(fixture.clones[0]);
    const QPointer<QDialog> first = window->findChild<QDialog *>(u"deleteCloneConfirmSheet"_s);
    ASSERT_TRUE(first);
    // The first sheet goes away because the request moved to another clone, not because the user
    // refused. Its closing must not clear the request, or the second sheet would lose its clone. A
    // reject by the user, as on the second sheet below, does clear it.
    model->setPendingDeleteClone(fixture.clones[1]);
    settle();
    EXPECT_FALSE(first);
    ASSERT_TRUE(model->pendingDeleteClone());
    EXPECT_EQ(model->pendingDeleteClone()->id, fixture.clones[1].id);
    auto *second = window->findChild<QDialog *>(u"deleteCloneConfirmSheet"_s);
    ASSERT_TRUE(second);
    second->reject();
    EXPECT_FALSE(model->pendingDeleteClone());
}

// A name of 200 characters (words, an unbroken run, emoji, another script, a control
// character) in the groups pane, a report, a toast and the inspector, at the window's minimum
// size: nothing reaches past its pane and every button stays in view.
TEST_F(MainWindow, AVeryLongCloneNameLeavesEveryButtonInView)
{
    // Sizes count UTF-16 units, so the rocket takes two. The text starts at 57, nine times the 12
    // of "Escalations " bring it to 165, and 35 W fill it up to 200: a run with no place to break
    // a line.
    QString name = u"Customer Success Europe 🚀 Ελληνικά العربية\tShared Inbox "_s;
    while (name.size() < 160)
        name += u"Escalations "_s;
    name += QString(200 - name.size(), u'W');
    ASSERT_EQ(name.size(), 200);
    QList<CloneInstance> clones = model->clones();
    clones[0].name = name;
    model->setClones(clones);
    CloneWorkspaceGroup group = fixture.group;
    group.name = name;
    model->setGroups({group});
    window->resize(1040, 680);
    model->setSelectedCloneID(clones[0].id);
    CloneActionReport report;
    report.actionTitle = u"Export Backup: "_s + name;
    report.isRunning = false;
    report.outcome = CloneStepOutcome::success;
    report.summary = u"✓ Exported \""_s + name + u"\" → work.parvel.zip"_s;
    model->setActiveActionReport(report);
    model->showToast(u"Pinned \""_s + name + u"\" to favorites"_s, false);
    auto *overlay = child<ToastOverlay>(view, u"toastOverlay"_s);
    ASSERT_TRUE(eventuallyWithEvents([&] { return overlay->presence() == 1; }));
    settle();

    const QRect windowArea(window->mapToGlobal(QPoint()), window->size());
    // A failed ASSERT in here leaves the lambda alone, and the test goes on with the next pane.
    // Rectangles are compared in global coordinates because the panes have different parents.
    const auto expectButtonsInView = [&](QWidget *pane, const char *where) {
        ASSERT_TRUE(pane) << where;
        EXPECT_EQ(fitFaults(pane), QStringList()) << where;
        const QRect paneArea(pane->mapToGlobal(QPoint()), pane->size());
        int buttons = 0;
        for (QAbstractButton *button : pane->findChildren<QAbstractButton *>()) {
            // Skips buttons hidden within the pane but keeps those merely scrolled out of sight,
            // which must still fit across.
            if (!button->isVisibleTo(pane))
                continue;
            ++buttons;
            // Across, within the pane and the window; down, a scrolled pane shows it on scrolling.
            const QRect shown(button->mapToGlobal(QPoint()), button->size());
            const bool scrolled = pane->findChild<QAbstractScrollArea *>() || qobject_cast<QAbstractScrollArea *>(pane->parentWidget());
            // Takes its left and width from the pane but its top and height from the button, so
            // containment tests the horizontal fit alone. A button at y 900 in a pane that ends at
            // 680 passes if it does not stick out sideways.
            const QRect across(paneArea.left(), shown.top(), paneArea.width(), shown.height());
            EXPECT_TRUE(windowArea.left() <= shown.left() && shown.right() <= windowArea.right() &&
                        (scrolled ? across : paneArea).contains(shown))
                << where << ": " << button->objectName().toStdString() << " at " << shown.x() - paneArea.x();
        }
        // Without this a pane with no visible button would pass, as the loop would have checked
        // nothing.
        EXPECT_GT(buttons, 0) << where;
    };
    expectButtonsInView(inspector(), "inspector");
    expectButtonsInView(child(view, u"actionReportBanner"_s), "report");
    const QRect toast(overlay->banner()->mapToGlobal(QPoint()), overlay->banner()->size());
    const QRect content(child(view, u"mainContentPane"_s)->mapToGlobal(QPoint()), child(view, u"mainContentPane"_s)->size());
    EXPECT_TRUE(content.contains(toast));
    saveShot(window.get(), u"main-window-long-name"_s);

    // The inspector and the report had to be checked before this: the groups section does not list
    // the clone, so the inspector hides here.
    model->setSelectedSection(CloneSidebarSection::groups);
    settle();
    QWidget *groups = child(view, u"workspaceGroupsPane"_s);
    ASSERT_TRUE(groups);
    QTest::mouseClick(child(groups, u"newGroupButton"_s), Qt::LeftButton);
    settle();
    // The pane as the window shows it: its scroll area's viewport.
    expectButtonsInView(groups->parentWidget(), "groups");
    for (const char *button : {"newGroupButton", "cancelGroupButton", "createGroupButton", "launchGroupButton",
                               "stopGroupButton", "deleteGroupButton"})
        EXPECT_TRUE(isShown(child(groups, QString::fromLatin1(button)))) << button;
    saveShot(window.get(), u"main-window-long-name-groups"_s);
}

TEST_F(MainWindow, AToastComingAndGoingRepaintsNeitherTheSidebarNorTheHeader)
{
    // Its fade switches an effect on and off, which repaints the faded widget's whole parent.
    PaintCounter sidebar, header;
    // Counting starts when the filters are installed, after the fixture has settled, so the first
    // paints are left out. The search field stands for the header: a repaint of the whole header
    // would reach it too.
    child(view, u"sidebarRail"_s)->installEventFilter(&sidebar);
    child(view, u"searchField"_s)->installEventFilter(&header);
    auto *overlay = child<ToastOverlay>(view, u"toastOverlay"_s);
    model->showToast(u"Added to favourites"_s, false);
    ASSERT_TRUE(eventuallyWithEvents([&] { return overlay->presence() == 1; }));
    settle();
    model->setToastMessage(std::nullopt);
    ASSERT_TRUE(eventuallyWithEvents([&] { return overlay->presence() == 0; }));
    // Paints still waiting in the event queue are delivered before the counts are read; otherwise
    // a late repaint would be missed.
    settle();
    EXPECT_EQ(sidebar.paints, 0);
    EXPECT_EQ(header.paints, 0);
}
