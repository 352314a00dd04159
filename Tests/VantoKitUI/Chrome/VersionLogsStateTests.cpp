/*
 * Checks what the version logs state reads, filters, copies and clears. Apart from the time-of-day
 * cases, the tests write real files under a temporary home, build the state over them and then
 * call one of its load methods; the release list stays empty until then. Signal spies count
 * announced changes, so a call that changes nothing has to stay silent. The list runs newest first
 * while the copied text runs oldest first, and a damaged file must lead to a shorter or empty
 * list, not a failure.
 */
#include "VersionTesting.h"
#include "VantoKit/Chrome/VantoVersionLogsViewState.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The entries are a second apart and run from the lowest of these levels to the highest, so
// raising the filter drops entries from the front and a wrong order shows in the messages.
QList<VantoLogEntry> fourLevels()
{
    return {logEntry(u"2024-05-01T12:00:01.000Z"_s, VantoLogLevel::debug, u"a"_s, u"first"_s),
            logEntry(u"2024-05-01T12:00:02.000Z"_s, VantoLogLevel::info, u"b"_s, u"second"_s),
            logEntry(u"2024-05-01T12:00:03.000Z"_s, VantoLogLevel::warn, u"c"_s, u"third"_s),
            logEntry(u"2024-05-01T12:00:04.000Z"_s, VantoLogLevel::error, u"d"_s, u"fourth"_s)};
}

// Tests compare messages, not whole entries, because logEntry gives each entry a random id that no
// expected value could match.
QStringList messages(const QList<VantoLogEntry> &entries)
{
    QStringList texts;
    for (const VantoLogEntry &entry : entries)
        texts.append(entry.message);
    return texts;
}

// The version alone tells the fixture records apart, and keeping the order lets a test check the
// sorting too.
QStringList versions(const QList<VantoReleaseLogRecord> &records)
{
    QStringList texts;
    for (const VantoReleaseLogRecord &record : records)
        texts.append(record.toVersion);
    return texts;
}

} // namespace

TEST(VantoVersionLogsViewState, ReleasesFromTheBundleElseTheFallback)
{
    TempHome home;
    auto logger = makeTestLogger(home);
    // These versions differ from the bundle's below, so the resulting list shows which source it
    // came from.
    const QList<VantoReleaseLogRecord> fallback{releaseRecord(u"Parvel"_s, u"0.9.0"_s, 90, u"minor"_s, u"Added"_s, {}),
                                                releaseRecord(u"Parvel"_s, u"0.8.0"_s, 80, u"minor"_s, u"Added"_s, {})};

    // The bundle's records of this application, last line first; a broken line is passed over.
    const Platform::Bundle bundle = releaseBundle(
        home,
        {releaseRecord(u"parvel"_s, u"1.0.0"_s, 100, u"major"_s, u"Added"_s, u"One"_s),
         releaseRecord(u"Kilnor"_s, u"3.0.0"_s, 300, u"patch"_s, u"Fixed"_s, u"Other"_s),
         releaseRecord(u"PARVEL"_s, u"1.2.0"_s, 120, u"minor"_s, u"Added"_s, u"Two"_s)},
        {"{not json", "[1, 2]"});
    VantoVersionLogsViewState state(u"Parvel"_s, *logger, fallback, bundle);
    QSignalSpy releasesChanged(&state, &VantoVersionLogsViewState::releasesChanged);
    EXPECT_TRUE(state.releases().isEmpty()) << "nothing loads before it is asked";
    state.reloadAll();
    // The application name matches whatever its case: "parvel" and "PARVEL" both count as
    // "Parvel", while "Kilnor" drops out. The file holds 1.0.0, 3.0.0, 1.2.0 and two broken lines;
    // read from the end and filtered, that leaves 1.2.0, then 1.0.0.
    EXPECT_EQ(versions(state.releases()), (QStringList{u"1.2.0"_s, u"1.0.0"_s}));
    state.reloadAll();
    // The one signal comes from the first load. The second load reads the same file and must
    // compare equal, or a view would rebuild for nothing.
    EXPECT_EQ(releasesChanged.count(), 1) << "the same list again is no change";

    // Only other applications' records, or no release log: the fallback, in its own order.
    TempHome other;
    // This log can be read but has no line for Parvel, which must count the same as having no log
    // at all.
    VantoVersionLogsViewState others(u"Parvel"_s, *logger, fallback,
                                     releaseBundle(other, {releaseRecord(u"Kilnor"_s, u"3.0.0"_s, 300, u"patch"_s,
                                                                         u"Fixed"_s, {})}));
    others.reloadAll();
    EXPECT_EQ(versions(others.releases()), (QStringList{u"0.9.0"_s, u"0.8.0"_s}));
    // With neither a release log nor a fallback, the list is simply empty.
    VantoVersionLogsViewState none(u"Parvel"_s, *logger, {}, emptyBundle(home));
    none.reloadAll();
    EXPECT_TRUE(none.releases().isEmpty());
}

TEST(VantoVersionLogsViewState, LevelFilterCopyAndClear)
{
    TempHome home;
    auto logger = makeTestLogger(home);
    appendLogEntries(*logger, fourLevels());
    VantoVersionLogsViewState state(u"Parvel"_s, *logger, {}, emptyBundle(home));
    QSignalSpy levelChanged(&state, &VantoVersionLogsViewState::selectedMinLevelChanged);
    // The spies are connected before the first showing, so the entries loaded by startShowing are
    // part of the count checked below.
    QSignalSpy entriesChanged(&state, &VantoVersionLogsViewState::entriesChanged);
    QSignalSpy copiedChanged(&state, &VantoVersionLogsViewState::copiedToastChanged);

    state.startShowing();
    EXPECT_EQ(state.selectedMinLevel(), VantoLogLevel::debug);
    EXPECT_EQ(messages(state.entries()), (QStringList{u"fourth"_s, u"third"_s, u"second"_s, u"first"_s}));

    // The filter is a minimum level: error keeps one entry of four. No reload is called here, as
    // changing the level renews the list by itself.
    state.setSelectedMinLevel(VantoLogLevel::error);
    EXPECT_EQ(messages(state.entries()), QStringList{u"fourth"_s});
    EXPECT_EQ(levelChanged.count(), 1);
    state.setSelectedMinLevel(VantoLogLevel::error);
    EXPECT_EQ(levelChanged.count(), 1);
    // One change came from startShowing and one from the new level; setting the same level again
    // added none.
    EXPECT_EQ(entriesChanged.count(), 2);

    // The copy holds the selected levels only, oldest first, in the export's line form.
    state.copyLog();
    EXPECT_EQ(QApplication::clipboard()->text(), logger->exportPlainText(250, VantoLogLevel::error));
    // Comparing with the logger's own export would still pass if that format changed, so the
    // literal text is checked as well. The version and build in it come from logEntry.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(u"[2024-05-01T12:00:04.000Z] [ERROR] [v1.2.0#120] [d] fourth"_s));
    EXPECT_TRUE(state.copiedToast());
    state.copyLog();
    // The flag was still set from the first copy, so the second one has no change to announce.
    EXPECT_EQ(copiedChanged.count(), 1);

    // A new showing starts over: all levels, not copied.
    state.startShowing();
    EXPECT_EQ(state.selectedMinLevel(), VantoLogLevel::debug);
    EXPECT_FALSE(state.copiedToast());
    EXPECT_EQ(state.entries().size(), 4);

    // Clear removes the file and the rotated ones, without asking.
    appendLogLines(*logger, {});
    // Rotated files bear the current file's path plus .1 to .5. Empty files will do, since only
    // their existence is checked.
    for (int number = 1; number <= 5; ++number) {
        QFile rotated(logger->currentLogFile() + u'.' + QString::number(number));
        ASSERT_TRUE(rotated.open(QIODevice::WriteOnly));
    }
    state.clearLog();
    EXPECT_TRUE(state.entries().isEmpty());
    // Clearing deletes the file; an emptied one left in place would fail here.
    EXPECT_FALSE(QFileInfo::exists(logger->currentLogFile()));
    for (int number = 1; number <= 5; ++number)
        EXPECT_FALSE(QFileInfo::exists(logger->currentLogFile() + u'.' + QString::number(number)));

    // Copying nothing still puts (empty) text on the clipboard and says so.
    QApplication::clipboard()->setText(u"before"_s);
    state.copyLog();
    // The text set just before must be gone, which tells an empty copy from a copy that never
    // touched the clipboard.
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
    EXPECT_TRUE(state.copiedToast());
}

TEST(VantoVersionLogsViewState, ListIsCappedAndBadLinesAreSkipped)
{
    TempHome home;
    auto logger = makeTestLogger(home);
    // The entries share one timestamp, so their order can only come from their place in the file.
    QList<VantoLogEntry> many;
    for (int index = 0; index < 130; ++index)
        many.append(logEntry(u"2024-05-01T12:00:00.000Z"_s, VantoLogLevel::info, u"n"_s, QString::number(index)));
    appendLogEntries(*logger, many);
    // An object cut off midway, a very long line that is no JSON, and valid JSON that is not an
    // object: each must cost only its own line.
    appendLogLines(*logger, {"{\"cut short", QByteArray(300000, 'x'), "[1,2]"});
    // Length alone is no reason to skip a line: this entry is well formed and must come through
    // whole.
    appendLogEntries(*logger, {logEntry(u"2024-05-01T12:00:01.000Z"_s, VantoLogLevel::warn, u"n"_s,
                                        QString(200000, u'y'))});
    VantoVersionLogsViewState state(u"Parvel"_s, *logger, {}, emptyBundle(home));
    state.reloadAll();
    // There are 131 readable entries and the newest 120 stay: the long one, then 129 down to 11.
    ASSERT_EQ(state.entries().size(), 120);
    EXPECT_EQ(state.entries().first().message.size(), 200000);
    EXPECT_EQ(state.entries().at(1).message, u"129"_s);

    // A file that is not UTF-8, and a log folder that cannot be read: nothing, no failure.
    appendLogLines(*logger, {"\xc3\x28 broken"});
    // The byte 0xC3 opens a two-byte UTF-8 sequence that 0x28 cannot continue. Unlike the bad JSON
    // above, this one line empties the whole list.
    state.reloadEntries();
    EXPECT_TRUE(state.entries().isEmpty());
    TempHome locked;
    VantoAppLogger unreadable(u"Parvel"_s, locked.filePath(u"logs"_s), 4096, 1, {});
    // Opening a folder as a file fails, which gives a read error without touching permissions.
    QDir().mkpath(unreadable.currentLogFile()); // a folder where the file should be
    VantoVersionLogsViewState folderState(u"Parvel"_s, unreadable, {}, emptyBundle(locked));
    folderState.reloadAll();
    EXPECT_TRUE(folderState.entries().isEmpty());
}

TEST(VantoVersionLogsViewState, TimeOfDay)
{
    // What follows the "T" is cut to eight characters, and a shorter rest is kept as it is.
    // Without a "T" the cut starts at the beginning, so "2024-05-01 12:34:56" gives "2024-05-".
    const struct {
        const char16_t *timestamp;
        const char16_t *shown;
    } cases[] = {
        {u"2024-05-01T12:34:56.789Z", u"12:34:56"},
        {u"2024-05-01 12:34:56", u"2024-05-"},
        {u"12:34", u"12:34"},
        {u"2024-05-01T12:3", u"12:3"},
        {u"", u""},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(VantoVersionLogsViewState::timeOfDay(QString::fromUtf16(entry.timestamp)),
                  QString::fromUtf16(entry.shown));
}
