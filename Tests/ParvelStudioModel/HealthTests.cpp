/*
 * Drives the health check, the automatic repair and the application scan through the view model,
 * on clones that are healthy, lack their source or lack their shortcut. Each test waits for the
 * returned task to finish before it reads the action report, the issue list and the measured
 * sizes, since the work goes on after the call returns. The fixture shares one engine with the
 * model, so a test can hold a scan half way and look at the state in between.
 */
#include "StudioTesting.h"

#include <QProcess>
#include <QSignalSpy>

#include <filesystem>

using namespace Qt::StringLiterals;

namespace {

// Keeps the step order, so a single list comparison checks the number, order and wording of the
// steps.
QStringList stepTitlesOf(const CloneActionReport &report)
{
    QStringList titles;
    for (const CloneActionStep &step : report.steps)
        titles.append(step.title);
    return titles;
}

class Health : public CloneStudioTest {
protected:
    // The member is declared further down, but its initialiser runs before this body, so the base
    // fixture gets a real engine and not a null pointer. It has to be set before a test makes its
    // model.
    Health() { engine = holding; }

    // A clone whose source application is gone, and one whose shortcut is gone.
    QList<CloneInstance> troubled()
    {
        // The application gets a folder of its own, so that deleting the folder after the build
        // takes away this clone's source and nothing else.
        CloneInstance orphan = build(u"Orphan"_s, FixtureApps::make(home.filePath(u"Elsewhere"_s), FixtureApps::plain(u"Gone"_s)));
        QDir(home.filePath(u"Elsewhere"_s)).removeRecursively();
        // Only the shortcut goes; the source application stays, which is why a rebuild can mend
        // this clone but not the orphan.
        CloneInstance unshortcut = build(u"Bare"_s);
        QDir(unshortcut.shortcutBundlePath).removeRecursively();
        // Callers rely on this order: index 0 is the orphan, index 1 the clone without a shortcut.
        return {orphan, unshortcut};
    }

    const std::shared_ptr<HoldingEngine> holding = std::make_shared<HoldingEngine>();
};

} // namespace

TEST_F(Health, TheCheckFindsTheLauncherAuditsEveryCloneAndMeasures)
{
    const CloneInstance work = build(u"Work"_s);
    CloneStudioViewModel &studio = modelWith({work});
    QSignalSpy toasts(&studio, &CloneStudioViewModel::toastMessageChanged);
    QString firstSummary;
    // The summary is overwritten when the audit ends, so the opening text can only be caught as
    // the report changes. The first one that is not empty is kept and later ones are ignored.
    QObject::connect(&studio, &CloneStudioViewModel::activeActionReportChanged, [&] {
        if (firstSummary.isEmpty() && studio.activeActionReport())
            firstSummary = studio.activeActionReport()->summary;
    });

    ASSERT_TRUE(finishes(studio.runDoctorAudit()));
    EXPECT_EQ(report().actionTitle, u"Clone Health Check (Doctor)"_s);
    // What Linux checks: no signatures.
    EXPECT_EQ(firstSummary, u"Checking micro-launcher, shortcuts, and profiles…"_s);
    EXPECT_EQ(stepTitlesOf(report()), (QStringList{u"1/3 Verifying embedded parvel-launcher helper…"_s,
                                                   u"2/3 Auditing 1 clone bundle & source app…"_s,
                                                   u"3/3 Refreshing live runtime PIDs & profile disk sizes…"_s}));
    EXPECT_EQ(report().steps.at(0).detail, u"parvel-launcher"_s);
    EXPECT_EQ(report().steps.at(1).detail, u"0 issues"_s);
    EXPECT_EQ(report().steps.at(2).detail, u"not code-signed on Linux"_s); // nothing signs programs here
    EXPECT_EQ(report().outcome, CloneStepOutcome::success);
    EXPECT_EQ(report().summary, u"✓ All healthy — 1 clone verified, 0 issues found"_s);
    EXPECT_TRUE(studio.healthIssues().isEmpty());
    EXPECT_TRUE(studio.profileSizes().contains(work.id));
    // A healthy result is told by the report alone, without a toast.
    EXPECT_EQ(toasts.count(), 0);

    // A language switch tells the finished report again, its steps too.
    studio.setLanguage(VantoLanguage::tr);
    EXPECT_EQ(report().actionTitle, u"Klon Sağlık Denetimi"_s);
    EXPECT_EQ(report().summary, u"✓ Her şey sağlıklı — 1 klon doğrulandı, 0 sorun bulundu"_s);
    EXPECT_EQ(report().steps.at(1).title, u"2/3 1 klon paketi ve kaynak uygulama denetleniyor…"_s);
    studio.setLanguage(VantoLanguage::de);
    EXPECT_EQ(report().summary, u"✓ Alles in Ordnung — 1 Klon geprüft, 0 Probleme gefunden"_s);
    EXPECT_EQ(report().steps.at(1).detail, u"0 Probleme"_s);
    studio.setLanguage(VantoLanguage::en);
    // Returning to English must give the first text back exactly. The audit below is also compared
    // in English, so the language has to be restored before it runs.
    EXPECT_EQ(report().summary, u"✓ All healthy — 1 clone verified, 0 issues found"_s);

    const QList<CloneInstance> clones = troubled();
    studio.setClones(clones);
    ASSERT_TRUE(finishes(studio.runDoctorAudit()));
    // Stops the test on a wrong size, because the at() calls below must not go past the end of the
    // list. The issues come in the order of the clones.
    ASSERT_EQ(studio.healthIssues().size(), 2);
    EXPECT_EQ(studio.healthIssues().at(0).cloneID, clones.at(0).id);
    EXPECT_EQ(studio.healthIssues().at(0).severity, CloneStepOutcome::failure);
    EXPECT_EQ(studio.healthIssues().at(1).cloneID, clones.at(1).id);
    // The orphan's issue is a failure in itself, yet the step and the whole report only sink to a
    // warning. A missing launcher is what makes the report fail, as the next test shows.
    EXPECT_EQ(report().steps.at(1).outcome, CloneStepOutcome::warning);
    EXPECT_EQ(report().steps.at(1).detail, u"2 issues"_s);
    EXPECT_EQ(report().outcome, CloneStepOutcome::warning);
    EXPECT_EQ(report().summary, u"⚠ Found 2 issues across 2 clones — use Rebuild Shortcut on affected items"_s);
}

// This program finds the launcher beside itself; the same program linked into a folder of its
// own has none, and runs this test again there.
TEST_F(Health, WithoutALauncherTheCheckFailsButStillAuditsAndMeasures)
{
    const char *alone = "PARVEL_STUDIO_TEST_WITHOUT_LAUNCHER";
    // The parent run takes this branch: it starts the copy with the variable set and returns. The
    // child finds the variable and goes on to the checks below, so it does not start a further
    // child. Only the variable's presence counts, not its value.
    if (!qEnvironmentVariableIsSet(alone)) {
        const QString copy = home.filePath(u"alone/"_s + QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        QDir().mkpath(QFileInfo(copy).path());
        std::error_code error;
        // A hard link spares copying the program but cannot cross file systems. The error_code
        // overload reports that without throwing, and the assertion then falls back to a real
        // copy.
        std::filesystem::create_hard_link(QFile::encodeName(QCoreApplication::applicationFilePath()).constData(),
                                          QFile::encodeName(copy).constData(), error);
        ASSERT_TRUE(!error || QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(alone), u"1"_s);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The filter repeats this test's suite and name, so renaming either means changing it here
        // too.
        child.start(copy, {u"--gtest_filter=Health.WithoutALauncherTheCheckFailsButStillAuditsAndMeasures"_s});
        ASSERT_TRUE(child.waitForFinished(240000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // Exit code 0 alone would not prove much, as a filter that matches no test can also end
        // that way. The text shows that exactly one test ran and passed.
        EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test"_s)) << output.toStdString();
        return;
    }

    // No clone can be built here: a record will do.
    CloneInstance orphan = cloneNamed(u"Orphan"_s);
    orphan.sourceAppPath = home.filePath(u"Gone.app"_s);
    CloneStudioViewModel &studio = modelWith({orphan});
    ASSERT_TRUE(finishes(studio.runDoctorAudit()));
    EXPECT_EQ(report().steps.at(0).outcome, CloneStepOutcome::failure);
    EXPECT_EQ(report().steps.at(0).detail, u"Missing"_s);
    EXPECT_EQ(report().steps.at(1).outcome, CloneStepOutcome::warning);
    EXPECT_EQ(report().steps.at(2).outcome, CloneStepOutcome::success);
    EXPECT_EQ(studio.healthIssues().size(), 3); // no source, no shortcut, no profile yet
    EXPECT_EQ(studio.storageBreakdowns().size(), 1);
    // The missing launcher outranks the three issues: the audit step stays a warning, but the
    // report fails and its summary speaks of the launcher only.
    EXPECT_EQ(report().outcome, CloneStepOutcome::failure);
    EXPECT_EQ(report().summary, u"✕ Embedded parvel-launcher binary not found"_s);
    studio.setLanguage(VantoLanguage::tr);
    ASSERT_TRUE(finishes(studio.runDoctorAudit()));
    EXPECT_EQ(report().steps.at(0).detail, u"Eksik"_s);
    EXPECT_EQ(report().summary, u"✕ Gömülü parvel-launcher ikilisi bulunamadı"_s);
}

TEST_F(Health, TheAutoFixRebuildsWhatARebuildCanMend)
{
    const QList<CloneInstance> clones = troubled();
    CloneStudioViewModel &studio = modelWith({clones.first()});

    // Only clones without their source: nothing to rebuild, so the health check runs instead.
    ASSERT_TRUE(finishes(studio.runDoctorAudit()));
    QStringList titles;
    // The report changes many times during one action, so a title is noted only when it differs
    // from the last one noted. The list then reads as the sequence of actions that ran.
    QObject::connect(&studio, &CloneStudioViewModel::activeActionReportChanged, [&] {
        if (studio.activeActionReport() && (titles.isEmpty() || titles.last() != studio.activeActionReport()->actionTitle))
            titles.append(studio.activeActionReport()->actionTitle);
    });
    ASSERT_TRUE(finishes(studio.autoFixDoctorIssues()));
    EXPECT_EQ(titles, QStringList{u"Clone Health Check (Doctor)"_s});

    // With the bare one too: it is rebuilt, the orphan's issue remains.
    ParvelStore(ParvelPaths::appSupportRoot()).saveClones(clones);
    // The store was written behind the model's back, so the model must read it again before the
    // audit can see both clones.
    ASSERT_TRUE(finishes(studio.reloadFromDisk()));
    ASSERT_TRUE(finishes(studio.runDoctorAudit()));
    // Cleared after the audit, whose own title was noted too; only what the repair shows should
    // remain.
    titles.clear();
    ASSERT_TRUE(finishes(studio.autoFixDoctorIssues()));
    EXPECT_EQ(titles, QStringList{u"Auto-Repair 1 Clone"_s});
    EXPECT_EQ(stepTitlesOf(report()), QStringList{u"Bare"_s});
    EXPECT_EQ(report().steps.first().detail, u"Repaired"_s);
    EXPECT_TRUE(QFileInfo::exists(clones.at(1).shortcutBundlePath));
    // Two clones had issues before the repair. The rebuilt one has dropped out, which leaves the
    // orphan's, and that one keeps the outcome at a warning.
    ASSERT_EQ(studio.healthIssues().size(), 1);
    EXPECT_EQ(studio.healthIssues().first().cloneID, clones.at(0).id);
    EXPECT_EQ(report().outcome, CloneStepOutcome::warning);
    EXPECT_EQ(report().summary, u"⚠ Repaired 1 clone, 1 issue still requires attention"_s);
    EXPECT_EQ(studio.toastMessage(), report().summary);
    // The repair removes no record: the orphan is still stored next to the rebuilt clone.
    ASSERT_EQ(stored().size(), 2);
}

TEST_F(Health, AScanAskedForDuringOneDoesNothing)
{
    FixtureApps::make(home.filePath(u"Applications"_s), FixtureApps::chromium(u"Browser"_s));
    CloneStudioViewModel &studio = makeModel();
    QSignalSpy scanning(&studio, &CloneStudioViewModel::isScanningAppsChanged);
    // Set before the scan starts, so that the engine keeps it waiting until letOneGo and the
    // second request surely falls within the first.
    holding->workToHold = 1;

    const StudioTask scan = studio.scanInstalledApps(true);
    ASSERT_TRUE(eventually([&] { return holding->held == 1; }));
    EXPECT_TRUE(studio.isScanningApps());
    const QUuid first = report().id;
    const StudioTask again = studio.scanInstalledApps(true);
    // The refused request hands back a task that is already finished, so its caller does not wait
    // for the running scan. The report keeps its id, which shows that no new one replaced it.
    EXPECT_TRUE(again.isFinished());
    EXPECT_EQ(report().id, first);
    holding->letOneGo();
    ASSERT_TRUE(finishes(scan));
    EXPECT_FALSE(studio.isScanningApps());
    // On and off again for the one scan that ran; the refused request adds no change. The quiet
    // scan at the end brings the count to 4.
    EXPECT_EQ(scanning.count(), 2);
    ASSERT_FALSE(studio.installedApps().isEmpty());
    EXPECT_TRUE(std::any_of(studio.installedApps().cbegin(), studio.installedApps().cend(),
                            [](const InstalledApp &app) { return app.name == u"Browser"_s; }));
    // The scan may find more than the fixture's browser, so the expected number is taken from the
    // model, and the wording is chosen for one or for many.
    const QString n = QString::number(studio.installedApps().size());
    EXPECT_EQ(report().actionTitle, u"Scan Installed Applications"_s);
    EXPECT_EQ(report().steps.first().detail, u"Applications: "_s + n);
    EXPECT_EQ(report().summary, studio.installedApps().size() == 1 ? u"✓ Discovered 1 application ready to clone"_s
                                                                      : u"✓ Discovered "_s + n + u" applications ready to clone"_s);

    // Without a report nothing else shows.
    studio.setActiveActionReport(std::nullopt);
    ASSERT_TRUE(finishes(studio.scanInstalledApps(false)));
    EXPECT_EQ(studio.activeActionReport(), std::nullopt);
    EXPECT_EQ(scanning.count(), 4);
}
