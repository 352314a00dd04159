/*
 * Checks the built-in release records against the shipped release log, and when the version
 * panel's state uses them. The first test compares the list with the log file beside the test
 * program. The second gives the state two bundles written into a temporary home, one without a
 * record of the studio's own and one with it.
 */
#include "Parvel/Settings/CloneSettingsSheetView.h"
#include "ParvelUI/Settings/ReleaseBundle.h"
#include "Support/TempHome.h"
#include "Platform/Formats/Json.h"
#include "VantoKit/Chrome/VantoVersionLogsViewState.h"
#include "VantoKit/Foundation/Logging/VantoAppLogger.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QList<VantoReleaseLogRecord> &records()
{
    return CloneSettingsSheetView::defaultReleaseRecords();
}

} // namespace

// Only this program's own releases: the one the shipped release log holds.
TEST(ReleaseRecords, TheFallbackHoldsTheShippedLogsRecord)
{
    ASSERT_EQ(records().size(), 1);
    EXPECT_EQ(&records(), &CloneSettingsSheetView::defaultReleaseRecords()); // made once, shared
    // The build copies the log beside the programs.
    QFile log(QCoreApplication::applicationDirPath() + u"/release-log.jsonl"_s);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Without trimmed(), the log's closing newline would split off an empty second line and the
    // count would be 2.
    const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(records().first(), VantoReleaseLogRecord::fromJson(Json::Reader::of(Json::parse(lines.first()))));
    for (const QString &text : records().first().details + QStringList{records().first().summary})
        for (const char *macWord : {"macOS", "APFS", "Dock", "⌘"})
            EXPECT_FALSE(text.contains(QLatin1String(macWord))) << text.toStdString();
}

TEST(ReleaseRecords, ThePanelListsThemOnlyWhereTheReleaseLogHasNoStudioRecord)
{
    TempHome home;
    VantoAppLogger logger(u"Parvel"_s, home.filePath(u"logs"_s), 1 << 20, 1, {});
    const VantoReleaseLogRecord other = releaseRecord(u"Kilnor"_s, u"Someone else's"_s);
    const VantoReleaseLogRecord own = releaseRecord(u"Parvel"_s, u"Our own"_s);

    // The bundle's one record is another application's, so the built-in record, 1.0.5, is listed
    // in its place.
    VantoVersionLogsViewState withoutOwn(u"Parvel"_s, logger, records(), bundleWith(home, {other}));
    withoutOwn.reloadAll();
    ASSERT_EQ(withoutOwn.releases().size(), 1);
    EXPECT_EQ(withoutOwn.releases().first().toVersion, u"1.0.5"_s);

    // bundleWith() writes to the same path again and replaces the first log, so withoutOwn has to
    // be loaded and checked before this.
    VantoVersionLogsViewState withOwn(u"Parvel"_s, logger, records(), bundleWith(home, {other, own}));
    withOwn.reloadAll();
    ASSERT_EQ(withOwn.releases().size(), 1);
    EXPECT_EQ(withOwn.releases().first().summary, u"Our own"_s);
}
