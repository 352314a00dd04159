/*
 * Checks the version and logs panel as a user meets it: header, release rows, log list, filter,
 * copy, refresh, clear and the folder button, in English and Turkish. Most tests fill a logger in
 * a temporary home, build the panel through the fixture, show it, and then read labels by object
 * name or log rows through the list's model. Entries and release files are written before the
 * panel is shown, except where a test is about picking up later ones. The last test runs the panel
 * in a separate probe program and reads its printed output. Pictures are saved along the way.
 */
#include "GlassTesting.h"
#include "Support/FileManagerProbe.h"
#include "Support/PrivateSessionBus.h"
#include "Support/Programs.h"
#include "Support/Screenshots.h"
#include "VantoKit/Chrome/VantoBrandMark.h"
#include "VantoKit/Chrome/VantoFeedbackButton.h"
#include "VantoKit/Chrome/VantoGroundBackground.h"
#include "VantoKit/Chrome/VantoVersionAndLogsView.h"
#include "VantoKit/Chrome/VantoVersionLogsViewState.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"
#include "VersionTesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Holds what a panel needs to live on. The home is declared before the logger, so it is destroyed
// after it, and a test must declare the fixture before its panels: the close handler keeps a
// pointer to the fixture.
struct PanelFixture {
    TempHome home;
    std::unique_ptr<VantoAppLogger> logger = makeTestLogger(home);
    int closes = 0;

    // Builds a panel that is not yet shown. Without withClose the handler stays an empty
    // std::function, and that alone selects the embedded form, with neither header nor ground. The
    // fallback records matter when the bundle has no release log.
    std::unique_ptr<VantoVersionAndLogsView> panel(VantoLanguage language, bool withClose, const Platform::Bundle &bundle,
                                                   QList<VantoReleaseLogRecord> fallback = {})
    {
        std::function<void()> onClose;
        if (withClose)
            onClose = [this] { ++closes; };
        auto view = std::make_unique<VantoVersionAndLogsView>(u"Parvel"_s, kVersion, *logger,
                                                              VantoProductPalette::deepCobalt, language,
                                                              std::move(fallback), onClose, bundle);
        view->resize(760, 900);
        return view;
    }
};

// Collects the texts of the labels with this object name at any depth below root. A missing label
// gives an empty list, so one comparison checks presence, number and text together.
QStringList texts(const QWidget *root, const QString &objectName)
{
    QStringList found;
    for (const QLabel *label : root->findChildren<QLabel *>(objectName))
        found.append(label->text());
    return found;
}

// Takes every label below the widget whatever its name, so a chip or a row can be compared as a
// whole, and an extra or missing line fails the test.
QStringList labelsIn(const QWidget *widget)
{
    QStringList found;
    for (const QLabel *label : widget->findChildren<QLabel *>())
        found.append(label->text());
    return found;
}

// Rows added while showing, and a row whose button title grew, are laid out over the next
// turns of the event loop.
QString saveView(QWidget *view, const QString &name)
{
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
    return Screenshots::save(view->grab().toImage(), u"VantoKitUI"_s, name);
}

// One entry for each of four levels, oldest written first. The info entry differs on purpose: its
// timestamp has a space in place of the T, it is earlier than the debug entry before it, and its
// message looks like markup.
QList<VantoLogEntry> sampleEntries()
{
    return {logEntry(u"2024-05-01T12:34:56.789Z"_s, VantoLogLevel::debug, u"runtime"_s, u"status refresh took 4 ms"_s),
            logEntry(u"2024-05-01 09:15:00"_s, VantoLogLevel::info, u"lifecycle"_s, u"<img src=x> started"_s),
            logEntry(u"2024-05-01T12:35:10.000Z"_s, VantoLogLevel::warn, u"dock"_s, u"Dock not running"_s),
            logEntry(u"2024-05-01T12:35:11.000Z"_s, VantoLogLevel::error, u"store"_s, u"Could not save clones.json"_s)};
}

// The older release comes first, as in a log that is appended to. It has an empty summary, while
// the newer one has markup in its summary and two bullet points.
QList<VantoReleaseLogRecord> sampleReleases()
{
    return {releaseRecord(u"Parvel"_s, u"1.1.0"_s, 110, u"minor"_s, u"Added"_s, u""_s, {u"Groups"_s}),
            releaseRecord(u"Parvel"_s, u"1.2.0"_s, 120, u"minor"_s, u"Added"_s, u"Web apps <b>isolated</b>"_s,
                          {u"Own data store"_s, u"Own window"_s})};
}

} // namespace

TEST(VantoVersionAndLogsView, SheetShowsHeaderGroundAndEscapeCloses)
{
    PanelFixture fixture;
    appendLogEntries(*fixture.logger, sampleEntries());
    auto panel = fixture.panel(VantoLanguage::en, true, releaseBundle(fixture.home, sampleReleases()));
    panel->show();
    QApplication::setActiveWindow(panel.get());
    saveView(panel.get(), u"version-panel-sheet-en"_s);

    EXPECT_EQ(texts(panel.get(), u"versionAndLogsTitle"_s), QStringList{u"Parvel · Version & Logs"_s});
    auto *mark = panel->findChild<VantoBrandMark *>(u"versionAndLogsMark"_s);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->markSize(), 24);
    EXPECT_EQ(mark->style().kind(), VantoBrandMarkStyle::Kind::app);
    EXPECT_EQ(mark->style().identity(), VantoAppIdentity(VantoAppIdentity::parvel));
    ASSERT_NE(panel->findChild<VantoGroundBackground *>(u"versionAndLogsGround"_s), nullptr);
    EXPECT_TRUE(panel->findChild<VantoGroundBackground *>()->isVisible());
    EXPECT_EQ(labelsIn(panel->findChild<QWidget *>(u"versionChip"_s)), (QStringList{u"Version:"_s, u"v1.2.0"_s}));
    EXPECT_EQ(labelsIn(panel->findChild<QWidget *>(u"buildChip"_s)), (QStringList{u"Build:"_s, u"#120"_s}));
    EXPECT_EQ(texts(panel.get(), u"logFileName"_s), QStringList{u"parvel.log"_s});
    auto *feedback = panel->findChild<VantoFeedbackButton *>();
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(feedback->style(), VantoFeedbackButtonStyle::labeledPill);
    EXPECT_EQ(feedback->title(), u"Send Feedback & Ideas"_s);

    // The handler only counts, so one Escape takes the count from 0 to 1 and leaves the panel on
    // screen. Hiding it is the owner's work.
    QTest::keyClick(panel.get(), Qt::Key_Escape);
    EXPECT_EQ(fixture.closes, 1);
    EXPECT_TRUE(panel->isVisible()) << "the panel never closes itself";
}

TEST(VantoVersionAndLogsView, EmbeddedHasNeitherHeaderNorGround)
{
    PanelFixture fixture;
    auto panel = fixture.panel(VantoLanguage::en, false, emptyBundle(fixture.home),
                               {releaseRecord(u"Parvel"_s, u"0.9.0"_s, 90, u"patch"_s, u"Fixed"_s, u"From the table"_s)});
    panel->show();
    QApplication::setActiveWindow(panel.get());
    QApplication::processEvents();
    saveOnGround(panel.get(), u"version-panel-embedded"_s, 0);
    EXPECT_EQ(panel->findChild<QWidget *>(u"versionAndLogsHeader"_s), nullptr);
    EXPECT_EQ(panel->findChild<VantoGroundBackground *>(), nullptr);
    QTest::keyClick(panel.get(), Qt::Key_Escape);
    EXPECT_EQ(fixture.closes, 0);
    // No release log in the bundle: the fallback records.
    EXPECT_EQ(texts(panel.get(), u"releaseSummary"_s), QStringList{u"From the table"_s});
    EXPECT_EQ(texts(panel.get(), u"logEmpty"_s), QStringList{u"No runtime log entries match the filter yet."_s});
}

TEST(VantoVersionAndLogsView, ReleaseRows)
{
    PanelFixture fixture;
    // The release log holds other applications' lines too; the rows keep the reader's order.
    QList<VantoReleaseLogRecord> records = sampleReleases();
    // The foreign record goes between the two of Parvel. The file then holds 1.1.0, 9.9.9, 1.2.0,
    // and the rows must be 1.2.0 and 1.1.0: filtered by application, last record first.
    records.insert(1, releaseRecord(u"Kilnor"_s, u"9.9.9"_s, 999, u"major"_s, u"Removed"_s, u"Not ours"_s));
    auto panel = fixture.panel(VantoLanguage::en, true, releaseBundle(fixture.home, records));
    panel->show();
    saveView(panel.get(), u"version-panel-releases"_s);

    const QList<QWidget *> rows = panel->findChildren<QWidget *>(u"releaseRow"_s);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(labelsIn(rows.at(0)), (QStringList{u"v1.2.0"_s, u"Build 120 · minor/Added"_s, u"2024-05-04"_s,
                                                 u"Web apps <b>isolated</b>"_s, u"• Own data store"_s, u"• Own window"_s}));
    // An empty summary shows no summary line.
    EXPECT_EQ(labelsIn(rows.at(1)), (QStringList{u"v1.1.0"_s, u"Build 110 · minor/Added"_s, u"2024-05-03"_s, u"• Groups"_s}));
    // With automatic text detection a label would render the <b> of the summary as bold; plain
    // text shows the tags as they were written.
    for (const QLabel *label : rows.at(0)->findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText);

    // No records anywhere: the empty-history text.
    TempHome other;
    // A second home is used because the first one already holds a release log. No fallback is
    // passed either, so both sources of records are empty.
    auto bare = fixture.panel(VantoLanguage::en, true, emptyBundle(other));
    bare->show();
    EXPECT_EQ(texts(bare.get(), u"releaseEmpty"_s), QStringList{u"No release log records found for this build."_s});
    EXPECT_TRUE(bare->findChildren<QWidget *>(u"releaseRow"_s).isEmpty());
}

TEST(VantoVersionAndLogsView, LogRowsFilterCopyAndClear)
{
    PanelFixture fixture;
    appendLogEntries(*fixture.logger, sampleEntries());
    auto panel = fixture.panel(VantoLanguage::en, true, emptyBundle(fixture.home));
    panel->show();

    ASSERT_EQ(logRows(panel.get()), 4);
    // The last written entry is on top. The order is that of the log, not of the clock: the 09:15
    // entry stays above the 12:34 one. A timestamp with a T shows its time of day; the one without
    // is cut to its first eight characters, "2024-05-".
    EXPECT_EQ(logColumn(panel.get(), VantoLogEntryModel::TimeRole),
              (QStringList{u"12:35:11"_s, u"12:35:10"_s, u"2024-05-"_s, u"12:34:56"_s}));
    EXPECT_EQ(logColumn(panel.get(), VantoLogEntryModel::LevelRole), (QStringList{u"ERROR"_s, u"WARN"_s, u"INFO"_s, u"DEBUG"_s}));
    EXPECT_EQ(logColumn(panel.get(), VantoLogEntryModel::CategoryRole).at(2), u"[lifecycle]"_s);
    // Each level is painted in its colour: the strongest pixel of its column is the token.
    QApplication::processEvents();
    VantoLogListView *list = logList(panel.get());
    // The row rectangles below are in viewport coordinates and are used directly as pixels of this
    // picture. That holds while the viewport starts at the list's corner and one logical pixel is
    // one image pixel.
    const QImage painted = list->grab().toImage();
    // In row order: error, warning, info. The debug row is not compared.
    const QColor expected[] = {VantoGlassTokens::danger(), VantoGlassTokens::warning(), VantoGlassTokens::success()};
    for (int index = 0; index < 3; ++index) {
        const QRect row = list->visualRect(list->model()->index(index, 0));
        // The level column starts 80 pixels from the row's left edge (6 + 66 + 8) and is 42 wide.
        // These numbers repeat the list's own layout and must change with it.
        const QRect cell(row.left() + 6 + 66 + 8, row.top() + 3, 42, 14);
        QColor strongest;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor pixel = painted.pixelColor(x, y);
                // Smoothed glyph edges blend the text colour with the ground, so the pixel with
                // the highest saturation plus brightness is taken as the one closest to the pure
                // colour.
                if (!strongest.isValid() || pixel.saturation() + pixel.value() > strongest.saturation() + strongest.value())
                    strongest = pixel;
            }
        // The differences of the three channels are added up: 20 + 20 + 19 = 59 still passes, 60
        // does not.
        EXPECT_LT(qAbs(strongest.red() - expected[index].red()) + qAbs(strongest.green() - expected[index].green()) +
                      qAbs(strongest.blue() - expected[index].blue()),
                  60)
            << index << " " << strongest.name().toStdString();
    }
    // Outside text stays text.
    EXPECT_EQ(logColumn(panel.get()).at(2), u"<img src=x> started"_s);
    // The message can be selected once the pointer is over its row.
    EXPECT_EQ(panel->findChild<QLabel *>(u"logMessage"_s), nullptr);
    // The selectable label does not exist until the pointer is over a row, so the lookup before
    // this move gives null and the one after it finds the label of row 2, the markup entry.
    QTest::mouseMove(list->viewport(), list->visualRect(list->model()->index(2, 0)).center());
    const QLabel *markup = panel->findChild<QLabel *>(u"logMessage"_s);
    ASSERT_NE(markup, nullptr);
    EXPECT_EQ(markup->text(), u"<img src=x> started"_s);
    EXPECT_EQ(markup->textFormat(), Qt::PlainText);
    EXPECT_TRUE(markup->textInteractionFlags() & Qt::TextSelectableByMouse);
    saveView(panel.get(), u"version-panel-logs"_s);

    auto *all = panel->findChild<QAbstractButton *>(u"logLevelAll"_s);
    auto *error = panel->findChild<QAbstractButton *>(u"logLevelError"_s);
    auto *copy = panel->findChild<VantoStyledButton *>(u"copyLogs"_s);
    EXPECT_TRUE(all->isChecked());
    EXPECT_EQ(panel->findChild<QWidget *>(u"logLevelFilter"_s)->width(), 230);
    QTest::mouseClick(error, Qt::LeftButton);
    EXPECT_TRUE(error->isChecked());
    EXPECT_EQ(logColumn(panel.get(), VantoLogEntryModel::LevelRole), QStringList{u"ERROR"_s});
    EXPECT_EQ(copy->title(), u"Copy"_s);
    QTest::mouseClick(copy, Qt::LeftButton);
    // Copy takes the filtered rows only, here one of four. Its line has the full timestamp, which
    // the list shortens, and adds the version and build.
    EXPECT_EQ(QApplication::clipboard()->text(),
              u"[2024-05-01T12:35:11.000Z] [ERROR] [v1.2.0#120] [store] Could not save clones.json"_s);
    EXPECT_EQ(copy->title(), u"Copied"_s);
    saveView(panel.get(), u"version-panel-error-copied"_s);

    // Refresh picks up what was written since; the button stays "Copied".
    fixture.logger->error(u"written later"_s, u"store"_s);
    // The Error filter is still on, so the new entry has to be an error to appear. It lands above
    // the older one.
    QTest::mouseClick(panel->findChild<QAbstractButton *>(u"refreshLogs"_s), Qt::LeftButton);
    EXPECT_EQ(logColumn(panel.get()), (QStringList{u"written later"_s, u"Could not save clones.json"_s}));
    EXPECT_EQ(copy->title(), u"Copied"_s);

    // Clear asks nothing and empties the list.
    QTest::mouseClick(panel->findChild<QAbstractButton *>(u"clearLogs"_s), Qt::LeftButton);
    // Clear removes the log file itself, not just the rows on screen.
    EXPECT_FALSE(QFileInfo::exists(fixture.logger->currentLogFile()));
    EXPECT_EQ(logRows(panel.get()), 0);
    EXPECT_EQ(texts(panel.get(), u"logEmpty"_s), QStringList{u"No runtime log entries match the filter yet."_s});

    // Shown anew, the panel starts over.
    panel->hide();
    // Written while the panel is hidden and read without a click on Refresh. Four rows prove two
    // things: showing reloads the log, and the filter is back at All, since Error would leave one
    // row.
    appendLogEntries(*fixture.logger, sampleEntries());
    panel->show();
    EXPECT_TRUE(all->isChecked());
    EXPECT_EQ(copy->title(), u"Copy"_s);
    EXPECT_EQ(logRows(panel.get()), 4);
}

TEST(VantoVersionAndLogsView, LongMessagesWrapWithinTheirRows)
{
    PanelFixture fixture;
    // Sixty numbered words make 411 characters: nine of 6 and fifty-one of 7, spaces included.
    // That is enough to need several lines and has spaces to break at.
    QString words;
    for (int index = 1; index <= 60; ++index)
        words += u"word"_s + QString::number(index) + u' ';
    // The list shows the last entry first, so the indices below run backwards: row 0 is "short",
    // row 1 the two lines, row 2 the words and row 3 the 5000 characters without a space.
    appendLogEntries(*fixture.logger,
                     {logEntry(u"2024-05-01T12:00:00.000Z"_s, VantoLogLevel::info, u"a"_s, QString(5000, u'x')),
                      logEntry(u"2024-05-01T12:00:01.000Z"_s, VantoLogLevel::info, u"a"_s, words),
                      logEntry(u"2024-05-01T12:00:02.000Z"_s, VantoLogLevel::info, u"a"_s, u"line one\nline two"_s),
                      logEntry(u"2024-05-01T12:00:03.000Z"_s, VantoLogLevel::info, u"a"_s, u"short"_s)});
    auto panel = fixture.panel(VantoLanguage::en, true, emptyBundle(fixture.home));
    panel->show();
    QApplication::processEvents();
    saveView(panel.get(), u"version-panel-long-messages"_s);

    const VantoLogListView *list = logList(panel.get());
    ASSERT_EQ(logRows(panel.get()), 4);
    // Rectangles are asked for anew at each call, so they follow the list's present layout. The
    // message rectangle is worked out from the row's.
    const auto row = [list](int index) { return list->visualRect(list->model()->index(index, 0)); };
    const auto message = [&](int index) { return list->messageRect(list->model()->index(index, 0), row(index)); };
    // Heights are compared in lines of this font instead of fixed pixels, so the checks do not
    // depend on which font the machine provides.
    const int line = QFontMetrics(vantoSystemFont(11)).height();
    EXPECT_LT(row(0).height(), 2 * line) << "one line";
    EXPECT_GE(message(1).height(), 2 * line);
    // The row must be higher than its message by at least 6 pixels, or neighbouring messages would
    // touch.
    EXPECT_GE(row(1).height(), message(1).height() + 6);
    EXPECT_GE(message(2).height(), 3 * line) << "the wrapped words";
    // Nothing widens the panel; a word longer than the row is cut at its edge.
    const QWidget *column = panel->findChild<QWidget *>(u"versionAndLogsColumn"_s);
    EXPECT_LE(column->width(), panel->width());
    for (int index = 0; index < 4; ++index)
        EXPECT_LE(list->viewport()->mapTo(panel.get(), row(index).topRight()).x(), panel->width());
    // Very long messages are cut for display, never for the copy.
    EXPECT_EQ(logColumn(panel.get()).at(3).size(), 2001);
    EXPECT_TRUE(logColumn(panel.get()).at(3).endsWith(u'…'));
}

// Most texts are translated, but "Build", the release type and the level names read the same as in
// English. The expected strings fix which is which, so translating one of those has to be done
// here too.
TEST(VantoVersionAndLogsView, TurkishKeepsTheUntranslatedTexts)
{
    PanelFixture fixture;
    appendLogEntries(*fixture.logger, sampleEntries());
    auto panel = fixture.panel(VantoLanguage::tr, true, releaseBundle(fixture.home, sampleReleases()));
    panel->show();
    saveView(panel.get(), u"version-panel-sheet-tr"_s);
    EXPECT_EQ(texts(panel.get(), u"versionAndLogsTitle"_s), QStringList{u"Parvel · Sürüm & Loglar"_s});
    EXPECT_EQ(labelsIn(panel->findChild<QWidget *>(u"versionChip"_s)), (QStringList{u"Sürüm:"_s, u"v1.2.0"_s}));
    EXPECT_EQ(labelsIn(panel->findChild<QWidget *>(u"buildChip"_s)), (QStringList{u"Build:"_s, u"#120"_s}));
    EXPECT_EQ(texts(panel.get(), u"releaseBuild"_s).first(), u"Build 120 · minor/Added"_s);
    EXPECT_EQ(texts(panel.get(), u"logsCardTitle"_s), QStringList{u"Uygulama Çalışma Logları"_s});
    QStringList segments;
    for (const char16_t *name : {u"logLevelAll", u"logLevelInfo", u"logLevelWarn", u"logLevelError"})
        segments.append(panel->findChild<VantoStyledButton *>(QString::fromUtf16(name))->title());
    EXPECT_EQ(segments, (QStringList{u"Tümü"_s, u"INFO+"_s, u"WARN+"_s, u"ERROR"_s}));
    EXPECT_EQ(panel->findChild<VantoStyledButton *>(u"copyLogs"_s)->title(), u"Kopyala"_s);
    EXPECT_EQ(panel->findChild<QAbstractButton *>(u"refreshLogs"_s)->toolTip(), u"Logları yenile"_s);
    EXPECT_EQ(panel->findChild<VantoFeedbackButton *>()->title(), u"Geri Bildirim & Fikir Gönder"_s);
}

TEST(VantoVersionAndLogsView, FolderButtonRevealsTheLog)
{
    // The bus comes first so that the probe and the panel both find it, and it is destroyed last.
    // The probe must be ready before the click, as it plays the file manager that receives the
    // request.
    PrivateSessionBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    PanelFixture fixture;
    FileManagerProbe fileManager;
    ASSERT_TRUE(fileManager.isReady());
    appendLogEntries(*fixture.logger, sampleEntries());
    auto panel = fixture.panel(VantoLanguage::en, false, emptyBundle(fixture.home));
    panel->show();
    QTest::mouseClick(panel->findChild<QAbstractButton *>(u"revealLogs"_s), Qt::LeftButton);
    // The request names the log file itself, not its folder, so a file manager can select it.
    EXPECT_EQ(fileManager.nextRequest(), FileManagerProbe::request(u"ShowItems"_s, fixture.logger->currentLogFile()));
}

// Without a file manager or an opener nothing can show the log: a banner names its folder.
TEST(VantoVersionAndLogsView, FolderButtonSaysWhenNothingCanOpenTheFolder)
{
    PanelFixture fixture;
    appendLogEntries(*fixture.logger, sampleEntries());
    auto panel = fixture.panel(VantoLanguage::tr, true, emptyBundle(fixture.home));
    panel->show();
    // Both variables belong to the whole test process. They are changed just for the click and put
    // back before the first ASSERT, which would otherwise leave the test early and pass the
    // changed values on to later tests.
    const QByteArray path = qgetenv("PATH");
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // With the temporary home as the only search path no opener program is found, and without the
    // bus address no file manager can be asked.
    qputenv("PATH", QFile::encodeName(fixture.home.path()));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QTest::mouseClick(panel->findChild<QAbstractButton *>(u"revealLogs"_s), Qt::LeftButton);
    qputenv("PATH", path);
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    QWidget *toast = panel->findChild<QWidget *>(u"folderNotOpenedToast"_s);
    ASSERT_TRUE(toast);
    ASSERT_TRUE(toast->findChild<QLabel *>());
    // The toast may break the long path where it wraps (zero-width spaces); the words are these.
    EXPECT_EQ(toast->findChild<QLabel *>()->text().remove(QChar(0x200B)),
              u"Bu masaüstünde “"_s + fixture.logger->logDirectory() + u"” klasörünü açabilecek bir uygulama yok."_s);
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
    EXPECT_TRUE(toast->isVisible());
    Screenshots::save(panel->grab().toImage(), u"VantoKitUI"_s, u"logs-folder-not-opened"_s);
}

TEST(VantoVersionAndLogsView, ProbeShowsThePanel)
{
    // The log arguments are split at the first two bars only: "error|store|a|b" is level error,
    // category store and message "a|b". The filter and the copy are applied before the panel's
    // texts are printed.
    const VantoProcessResult result = TestPrograms::run(
        u"kit-probe"_s,
        {u"show"_s, u"version-panel"_s, u"--app"_s, u"Parvel"_s, u"--version"_s, u"1.2.0"_s, u"--build"_s, u"120"_s,
         u"--lang"_s, u"tr"_s, u"--with-close"_s, u"--log"_s, u"info|lifecycle|started"_s, u"--log"_s,
         u"error|store|a|b"_s, u"--filter"_s, u"error"_s, u"--copy"_s, u"--png"_s,
         Screenshots::path(u"VantoKitUI"_s, u"kit-probe-version-panel"_s)});
    ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    // Empty parts are skipped, otherwise the newline at the end of the output would make the last
    // line empty and the clipboard checks would read that.
    const QStringList lines = result.stdoutString().split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.first(), u"direction: ltr"_s);
    EXPECT_TRUE(lines.contains(u"Parvel · Sürüm & Loglar"_s));
    EXPECT_TRUE(lines.contains(u"v1.2.0 (120)"_s));
    EXPECT_TRUE(lines.contains(u"tooltip: Logları yenile"_s));
    EXPECT_TRUE(lines.contains(u"Kopyalandı"_s));
    EXPECT_TRUE(lines.contains(u"a|b"_s));
    EXPECT_FALSE(lines.contains(u"started"_s)) << "filtered out";
    // The entry's timestamp is not given on the command line, so only the text before and after it
    // is compared.
    EXPECT_TRUE(lines.last().startsWith(u"clipboard: ["_s));
    EXPECT_TRUE(lines.last().endsWith(u"] [ERROR] [v1.2.0#120] [store] a|b"_s));
}
