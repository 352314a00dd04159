/*
 * Checks the version badge: what its capsule and feedback button show, that the keyboard passes
 * them by, and that pressing the capsule opens the version and logs panel in a window-modal
 * dialog. The badge's state object says whether the sheet is presented, and it is followed through
 * opening and both ways of closing. Each opening must build a new panel, so the tests change one,
 * close it, wait until it is destroyed and look at the next. The logger is either passed in or
 * looked up by application name.
 */
#include "GlassTesting.h"
#include "VantoKit/Chrome/VantoBrandMark.h"
#include "VantoKit/Chrome/VantoFeedbackButton.h"
#include "VantoKit/Chrome/VantoVersionAndLogsView.h"
#include "VantoKit/Chrome/VantoVersionBadgeButton.h"
#include "VantoKit/Chrome/VantoVersionSheetState.h"
#include "VersionTesting.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The sheet is found as a child of the badge; null means none is open. A closed sheet can still be
// found until it is deleted, so wait for that before looking for the next one.
QDialog *openSheet(QWidget *badge) { return badge->findChild<QDialog *>(u"versionAndLogsSheet"_s); }

// The QPointer turns null when the dialog is destroyed, not when it is hidden. Waiting for this
// shows that closed sheets do not pile up under the badge.
void waitUntilGone(const QPointer<QDialog> &sheet)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 5000));
}

} // namespace

TEST(VantoVersionBadgeButton, CapsuleTooltipAndFocus)
{
    TempHome home;
    auto logger = makeTestLogger(home);
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *before = new QLineEdit;
    auto *badge = new VantoVersionBadgeButton(u"Parvel"_s, kVersion, logger.get(), VantoProductPalette::deepCobalt,
                                              VantoLanguage::en, false, true);
    auto *after = new QLineEdit;
    row->addWidget(before);
    row->addWidget(badge);
    row->addWidget(after);
    window.show();
    QApplication::setActiveWindow(&window);
    saveOnGround(badge, u"version-badge-button"_s, 8);

    auto *capsule = badge->findChild<QAbstractButton *>(u"versionBadgeCapsule"_s);
    ASSERT_NE(capsule, nullptr);
    EXPECT_EQ(capsule->findChild<QWidget *>()->property("vantoDisplayedTexts").toStringList(), QStringList{u"v1.2.0"_s});
    EXPECT_EQ(capsule->toolTip(), u"Version v1.2.0 (120) — Click to view Release History & Logs"_s);
    EXPECT_EQ(VantoVersionBadgeButton::tooltipText(kVersion, VantoLanguage::tr),
              u"Sürüm v1.2.0 (120) — Sürüm Geçmişi ve Logları görmek için tıklayın"_s);
    EXPECT_EQ(capsule->focusPolicy(), Qt::NoFocus);
    auto *feedback = badge->findChild<VantoFeedbackButton *>();
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(feedback->style(), VantoFeedbackButtonStyle::compactIcon);
    // QRect::right() is the last pixel inside, one less than left plus width, hence the + 1. A
    // capsule 60 wide at 0 has right() 59, and the feedback button must start at 59 + 1 + 5 = 65.
    EXPECT_EQ(capsule->geometry().right() + 1 + 5, feedback->geometry().left()) << "5 apart";

    // Tab goes from one field to the other, past both.
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());

    // The two flags are the other way round here. The first adds the build number to the capsule,
    // "v1.2.0 (120)" instead of "v1.2.0"; the second decides whether there is a feedback button.
    VantoVersionBadgeButton alone(u"Parvel"_s, kVersion, logger.get(), VantoProductPalette::deepCobalt, VantoLanguage::en,
                                  true, false);
    EXPECT_EQ(alone.findChild<VantoFeedbackButton *>(), nullptr);
    EXPECT_EQ(alone.findChild<QAbstractButton *>(u"versionBadgeCapsule"_s)->findChild<QWidget *>()->property(
                  "vantoDisplayedTexts"),
              QStringList{u"v1.2.0 (120)"_s});
}

TEST(VantoVersionBadgeButton, ClickPresentsAFreshPanelEachTime)
{
    TempHome home;
    auto logger = makeTestLogger(home);
    appendLogEntries(*logger, {logEntry(u"2024-05-01T12:00:00.000Z"_s, VantoLogLevel::info, u"a"_s, u"hello"_s),
                               logEntry(u"2024-05-01T12:00:01.000Z"_s, VantoLogLevel::error, u"a"_s, u"broken"_s)});
    QWidget window;
    // The tests' own folder holds a release log with records of "Parvel" only.
    auto *badge = new VantoVersionBadgeButton(u"Fixture App"_s, kVersion, logger.get(), VantoProductPalette::deepCobalt,
                                              VantoLanguage::en, false, true, &window);
    window.resize(300, 100);
    window.show();
    auto *state = badge->findChild<VantoVersionSheetState *>();
    ASSERT_NE(state, nullptr);
    // Counts changes of the state over the whole test; the total is checked at the end.
    QSignalSpy presented(state, &VantoVersionSheetState::isPresentedChanged);

    QTest::mouseClick(badge->findChild<QAbstractButton *>(u"versionBadgeCapsule"_s), Qt::LeftButton);
    EXPECT_TRUE(state->isPresented());
    QPointer<QDialog> sheet = openSheet(badge);
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    auto *panel = sheet->findChild<VantoVersionAndLogsView *>();
    ASSERT_NE(panel, nullptr);
    EXPECT_GE(sheet->width(), 720);
    EXPECT_GE(sheet->height(), 560);
    EXPECT_EQ(panel->minimumSize(), QSize(720, 560));
    // The sheet's panel has no fallback records and its own header.
    EXPECT_NE(panel->findChild<QLabel *>(u"releaseEmpty"_s), nullptr);
    EXPECT_NE(panel->findChild<QWidget *>(u"versionAndLogsHeader"_s), nullptr);
    // "Fixture App" is no suite application: the header shows the running one's mark.
    EXPECT_EQ(panel->findChild<VantoBrandMark *>()->style().kind(), VantoBrandMarkStyle::Kind::currentApp);
    QApplication::processEvents();
    Screenshots::save(sheet->grab().toImage(), u"VantoKitUI"_s, u"version-badge-sheet"_s);

    // Change the panel, then close it with Escape.
    QTest::mouseClick(panel->findChild<QAbstractButton *>(u"logLevelError"_s), Qt::LeftButton);
    // Filter and copy title are now both away from their first state, so a reused panel would show
    // up in the checks after the second opening.
    QTest::mouseClick(panel->findChild<QAbstractButton *>(u"copyLogs"_s), Qt::LeftButton);
    QApplication::setActiveWindow(sheet);
    QTest::keyClick(panel, Qt::Key_Escape);
    // The state changes at once with the key, while the dialog itself is deleted later and has to
    // be waited for.
    EXPECT_FALSE(state->isPresented());
    waitUntilGone(sheet);

    // The accessible press opens a new panel in its first state.
    QAccessibleInterface *accessible =
        QAccessible::queryAccessibleInterface(badge->findChild<QAbstractButton *>(u"versionBadgeCapsule"_s));
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), u"v1.2.0"_s);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // An accessible press animates the button and clicks it a moment later, so the state is not
    // yet set when doAction() returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return state->isPresented(); }, 5000));
    sheet = openSheet(badge);
    ASSERT_FALSE(sheet.isNull());
    panel = sheet->findChild<VantoVersionAndLogsView *>();
    EXPECT_TRUE(panel->findChild<QAbstractButton *>(u"logLevelAll"_s)->isChecked());
    EXPECT_EQ(panel->findChild<VantoStyledButton *>(u"copyLogs"_s)->title(), u"Copy"_s);
    // Both the info and the error entry are listed again, so the Error filter did not carry over.
    EXPECT_EQ(logRows(panel), 2);

    // Closed by the window system (or the dialog's own Escape): no longer presented.
    sheet->reject();
    EXPECT_FALSE(state->isPresented());
    waitUntilGone(sheet);
    // Two openings and two closings, each reported once. Escape in the panel and reject() on the
    // dialog must not report the same closing twice.
    EXPECT_EQ(presented.count(), 4);
}

TEST(VantoVersionBadgeButton, WithoutALoggerTheSharedLoggerOfTheApp)
{
    TempHome home;
    // The badge gets no logger below, so the application name is all that links it to this entry.
    // The names must match exactly.
    VantoAppLogger::shared(u"Badge Test App"_s).info(u"from the shared logger"_s, u"tests"_s);
    QWidget window;
    auto *badge = new VantoVersionBadgeButton(u"Badge Test App"_s, kVersion, nullptr, VantoProductPalette::deepViolet,
                                              VantoLanguage::en, false, false, &window);
    window.show();
    QTest::mouseClick(badge->findChild<QAbstractButton *>(u"versionBadgeCapsule"_s), Qt::LeftButton);
    QDialog *sheet = openSheet(badge);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(logColumn(sheet), QStringList{u"from the shared logger"_s});
    // The shared logger is not owned by the test, and the check above expects exactly one entry,
    // so nothing may be left behind for another run.
    VantoAppLogger::shared(u"Badge Test App"_s).clear();
}
