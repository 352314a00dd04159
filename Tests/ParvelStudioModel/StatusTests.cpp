/*
 * Checks the figures the studio draws from its clone list and what it knows of each clone: counts,
 * memory, statuses and footprints. Statuses are kept by clone id apart from the list, so they can
 * outlast a clone, and the totals have to go by the list. Footprints are made from the records and
 * may be handed on from an earlier list, so the second test compares reused ones with ones made
 * from nothing after many kinds of change.
 */
#include "StudioTesting.h"

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

TEST_F(StudioTest, TotalsCountTheClonesOfTheList)
{
    CloneInstance running = cloneNamed(u"Running"_s);
    const CloneInstance stopped = cloneNamed(u"Stopped"_s);
    CloneInstance web = cloneNamed(u"Web"_s, CloneKind::webApp);
    // One profile lies under dataHome(), the other under .local/share in the home folder. Both
    // must count as protected, while the stopped clone, whose path is left alone, must not.
    running.profileDirectoryPath = home.dataHome() + u"/Running"_s;
    web.profileDirectoryPath = home.filePath(u".local/share/Web"_s);
    CloneStudioViewModel &studio = makeModel();
    studio.setClones({running, stopped, web});
    const auto process = runAs(running);
    ASSERT_TRUE(finishes(studio.refreshRuntimeStatuses()));

    EXPECT_EQ(studio.appCloneCount(), 2);
    EXPECT_EQ(studio.webAppCount(), 1);
    EXPECT_EQ(studio.runningCount(), 1);
    // The real process uses an amount that cannot be foretold, so the total is only checked to be
    // above zero and then to equal the status of the one running clone.
    EXPECT_GT(studio.totalRunningMemoryBytes(), 0u);
    EXPECT_EQ(studio.totalRunningMemoryBytes(), studio.runtimeStatus(running.id).memoryBytes);
    EXPECT_EQ(studio.runtimeStatus(QUuid::createUuid()), CloneRuntimeStatus::stopped());
    EXPECT_EQ(studio.clonesInProtectedAppSupport(), (QList<CloneInstance>{running, web}));

    // A status of a clone no longer in the list counts for nothing.
    studio.setClones({stopped, web});
    // Changing the list does not clear the status map, so the totals must skip ids the list no
    // longer has.
    EXPECT_TRUE(studio.runtimeStatuses().contains(running.id));
    EXPECT_EQ(studio.runningCount(), 0);
    EXPECT_EQ(studio.totalRunningMemoryBytes(), 0u);
}

// A look after a change reads every record as it is now, whichever footprints of the list
// before the change it takes over.
TEST(CloneFootprints, AreTakenOverOnlyWhereTheRecordStayedTheSame)
{
    // Turns each footprint into one line of text, so that lists are compared by content and not by
    // pointer. Of the variables only the number is compared, which is enough for the case that
    // adds one.
    const auto fields = [](const CloneFootprints &footprints) {
        QStringList seen;
        for (const auto &kept : footprints) {
            const CloneFootprint &f = *kept;
            seen.append(QStringList{f.id.toString(), f.name, QString::number(int(f.kind)), f.sourceAppPath, f.shortcutBundlePath,
                                    f.shortcutBundleIdentifier, f.profileDirectoryPath, f.previewIconPath,
                                    QString::number(f.environmentVariables.size())}
                            .join(u'|'));
        }
        return seen;
    };
    QList<CloneInstance> before;
    for (const QString &name : {u"Mail"_s, u"Chat"_s, u"Notes"_s, u"Web"_s})
        before.append(cloneNamed(name));
    const struct {
        const char *change;
        std::function<void(QList<CloneInstance> &)> apply;
    } cases[] = {
        {"one put in first", [](QList<CloneInstance> &clones) { clones.prepend(cloneNamed(u"New"_s)); }},
        {"two put in first, one taken out", [](QList<CloneInstance> &clones) {
             // Taking out comes first, so index 2 is still Notes; the list ends as Two, One, Mail,
             // Chat, Web.
             clones.removeAt(2);
             clones.prepend(cloneNamed(u"One"_s));
             clones.prepend(cloneNamed(u"Two"_s));
         }},
        {"the first taken out", [](QList<CloneInstance> &clones) { clones.removeFirst(); }},
        {"one inside taken out", [](QList<CloneInstance> &clones) { clones.removeAt(1); }},
        {"the last taken out", [](QList<CloneInstance> &clones) { clones.removeLast(); }},
        {"a folder moved", [](QList<CloneInstance> &clones) { clones[2].profileDirectoryPath = u"/elsewhere"_s; }},
        {"a variable added", [](QList<CloneInstance> &clones) { clones[3].environmentVariables.append(EnvVarEntry()); }},
        {"a kind changed", [](QList<CloneInstance> &clones) { clones[0].kind = CloneKind::webApp; }},
        {"a name written again alike", [](QList<CloneInstance> &clones) {
             // Building the string from its characters makes a new buffer with the same text, so
             // sharing the buffer cannot be what tells equal names.
             clones[1].name = QString(clones[1].name.constData(), clones[1].name.size());
         }},
        {"the order turned round", [](QList<CloneInstance> &clones) { std::reverse(clones.begin(), clones.end()); }},
        {"all taken out", [](QList<CloneInstance> &clones) { clones.clear(); }},
    };
    for (const auto &[change, apply] : cases) {
        QList<CloneInstance> after = before;
        apply(after);
        // Reuse may save work but never change the result: an old footprint kept for a changed or
        // moved record would differ here.
        EXPECT_EQ(fields(footprintsOf(after, footprintsOf(before))), fields(footprintsOf(after))) << change;
    }
}
