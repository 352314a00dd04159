#include "Parvel/Settings/CloneSettingsSheetView.h"
#include "ParvelUI/Settings/ReleaseBundle.h"
#include "Support/TempHome.h"
#include "VantoKit/Chrome/VantoVersionLogsViewState.h"
#include "VantoKit/Foundation/Logging/VantoAppLogger.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QList<VantoReleaseLogRecord> &records()
{
    return CloneSettingsSheetView::defaultReleaseRecords();
}

} // namespace

TEST(ReleaseRecords, ElevenNewestFirstEachFollowingTheOneBefore)
{
    ASSERT_EQ(records().size(), 11);
    EXPECT_EQ(&records(), &CloneSettingsSheetView::defaultReleaseRecords()); // made once, shared
    const VantoReleaseLogRecord &newest = records().first();
    EXPECT_EQ(newest.timestamp, u"2026-11-26T13:52:00+03:00"_s);
    EXPECT_EQ(newest.toVersion, u"1.1.3"_s);
    EXPECT_EQ(newest.toBuild, 110);
    EXPECT_EQ(newest.section, u"Fixed"_s);
    EXPECT_TRUE(newest.summary.startsWith(u"Eliminated duplicate unlabeled Dock icon"_s));
    const VantoReleaseLogRecord &oldest = records().last();
    EXPECT_EQ(oldest.timestamp, u"2026-11-26T01:15:00+03:00"_s);
    EXPECT_EQ(oldest.fromVersion, u"0.0.0"_s);
    EXPECT_EQ(oldest.fromBuild, 0);
    EXPECT_EQ(oldest.toVersion, u"1.0.0"_s);
    EXPECT_EQ(oldest.toBuild, 100);
    EXPECT_EQ(oldest.bumpKind, u"initial"_s);
    EXPECT_EQ(records().at(3).bumpKind, u"minor"_s);
    EXPECT_EQ(records().at(7).section, u"Improved"_s);

    for (qsizetype i = 0; i < records().size(); ++i) {
        const VantoReleaseLogRecord &record = records().at(i);
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(record.app, u"Parvel"_s);
        EXPECT_TRUE(record.timestamp.startsWith(u"2026-11-26T"_s));
        EXPECT_TRUE(record.summaryI18n.isEmpty());
        EXPECT_TRUE(record.detailsI18n.isEmpty());
        EXPECT_TRUE(record.gitCommit.isEmpty());
        ASSERT_EQ(record.details.size(), 2);
        EXPECT_TRUE(record.details.at(0).startsWith(u"TR: "_s));
        EXPECT_TRUE(record.details.at(1).startsWith(u"EN: "_s));
        if (i + 1 < records().size()) {
            EXPECT_EQ(record.fromVersion, records().at(i + 1).toVersion);
            EXPECT_EQ(record.fromBuild, records().at(i + 1).toBuild);
            EXPECT_LT(records().at(i + 1).timestamp, record.timestamp);
        }
    }
}

TEST(ReleaseRecords, ThePanelListsThemOnlyWhereTheReleaseLogHasNoStudioRecord)
{
    TempHome home;
    VantoAppLogger logger(u"Parvel"_s, home.filePath(u"logs"_s), 1 << 20, 1, {});
    const VantoReleaseLogRecord other = releaseRecord(u"Kilnor"_s, u"Someone else's"_s);
    const VantoReleaseLogRecord own = releaseRecord(u"Parvel"_s, u"Our own"_s);

    VantoVersionLogsViewState withoutOwn(u"Parvel"_s, logger, records(), bundleWith(home, {other}));
    withoutOwn.reloadAll();
    ASSERT_EQ(withoutOwn.releases().size(), 11);
    EXPECT_EQ(withoutOwn.releases().first().toVersion, u"1.1.3"_s);

    VantoVersionLogsViewState withOwn(u"Parvel"_s, logger, records(), bundleWith(home, {other, own}));
    withOwn.reloadAll();
    ASSERT_EQ(withOwn.releases().size(), 1);
    EXPECT_EQ(withOwn.releases().first().summary, u"Our own"_s);
}
