#include "Parvel/App/DeepLink.h"
#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "ShellTesting.h"

#include <gtest/gtest.h>

namespace {

// Links acting on a real store in a temporary home; every action is written down.
class RecordingActions : public DeepLinkActions {
public:
    RecordingActions(const ParvelStore &store, QList<CloneWorkspaceGroup> groups) : m_store(store), m_groups(std::move(groups)) {}

    // The lookup is not faked: it goes to the store, so the clones must have been saved before a
    // link is dispatched.
    std::optional<CloneInstance> findClone(const QString &query) const override { return m_store.findClone(query); }
    QList<CloneWorkspaceGroup> groups() const override { return m_groups; }
    void showStudioWindow() override { calls.append(u"show"_s); }
    void launchClone(const CloneInstance &clone) override { calls.append(u"launch "_s + clone.name); }
    void launchGroup(const CloneWorkspaceGroup &group) override { calls.append(u"launch group "_s + group.name); }
    void askToStopClone(const CloneInstance &clone) override { calls.append(u"ask to stop "_s + clone.name); }
    void askToStopAllRunningClones() override { calls.append(u"ask to stop all"_s); }
    void askToCleanAllCaches() override { calls.append(u"ask to clean caches"_s); }
    void openCreateWizard(CloneKind kind) override { calls.append(u"wizard "_s + cloneKindNames.name(kind)); }

    QStringList calls;

private:
    // Held by reference, so the store must outlive the recorder. The groups are the recorder's own
    // list and may be a temporary.
    const ParvelStore &m_store;
    QList<CloneWorkspaceGroup> m_groups;
};

class DeepLinks : public ::testing::Test {
protected:
    DeepLinks()
    {
        // "50A" first: a second decoding of the link of "50%41" would find it.
        // "my clone" after "My Clone": only its link by id finds it.
        for (const QString &name : {u"50A"_s, u"My Clone"_s, u"Work Mail"_s, u"100% Juice"_s, u"50%41"_s, u"my clone"_s})
            clones.append(cloneNamed(name));
        // The order of the names is the order in the saved list, which decides between names that
        // differ only in case. The group is not stored; a test hands it to the recorder.
        store.saveClones(clones);
        group.name = u"WORK"_s;
    }

    // Must stay above the store: members are built in this order, so the temporary home is in
    // place when appSupportRoot() is asked for the store's folder.
    TempHome home;
    ParvelStore store{ParvelPaths::appSupportRoot()};
    QList<CloneInstance> clones;
    CloneWorkspaceGroup group;
};

} // namespace

TEST_F(DeepLinks, EachLinkIsReadAndCarriedOutAsItsHostSays)
{
    const QString groupID = group.id.toString(QUuid::WithoutBraces).toLower();
    struct Case {
        QString link;
        DeepLink parsed;
        QStringList calls;
    };
    // The host is compared in lower case while the argument keeps its case. Name matching ignores
    // case and takes the first hit: "my%20clone" parses to "my clone" but launches "My Clone",
    // which was saved earlier. For "new", only the exact "web" picks webApp; "Web", another word
    // or nothing gives appInstance. Without "//" there is no host, so the whole path becomes the
    // argument and the window is merely shown.
    const QList<Case> cases{
        {u"parvel://launch/My%20Clone"_s, {u"launch"_s, u"My Clone"_s}, {u"launch My Clone"_s}},
        {u"PARVEL://LAUNCH/my%20clone"_s, {u"launch"_s, u"my clone"_s}, {u"launch My Clone"_s}},
        {u"parvel://launch//My%20Clone//"_s, {u"launch"_s, u"My Clone"_s}, {u"launch My Clone"_s}},
        {u"parvel://stop/work%20mail"_s, {u"stop"_s, u"work mail"_s}, {u"show"_s, u"ask to stop Work Mail"_s}},
        // A blank argument names no clone (not the first one, as every id has the empty prefix).
        {u"parvel://launch/"_s, {u"launch"_s, {}}, {}},
        {u"parvel://launch"_s, {u"launch"_s, {}}, {}},
        {u"parvel://stop/%20%20"_s, {u"stop"_s, u"  "_s}, {}},
        {u"parvel://launch/Nobody"_s, {u"launch"_s, u"Nobody"_s}, {}},
        // Escapes are resolved once: "%41" stays three characters, a lone "%" stays itself.
        {u"parvel://launch/50%2541"_s, {u"launch"_s, u"50%41"_s}, {u"launch 50%41"_s}},
        {u"parvel://launch/%zz"_s, {u"launch"_s, u"%zz"_s}, {}},
        {u"parvel://launch/%00"_s, {u"launch"_s, QString(QChar(0))}, {}},
        {u"parvel://launch-group/Work"_s, {u"launch-group"_s, u"Work"_s}, {u"launch group WORK"_s}},
        {u"parvel://launch-group/"_s + groupID, {u"launch-group"_s, groupID}, {u"launch group WORK"_s}},
        {u"parvel://launch-group/Home"_s, {u"launch-group"_s, u"Home"_s}, {}},
                // What changes things shows the studio and asks there first.
        {u"parvel://stop-all"_s, {u"stop-all"_s, {}}, {u"show"_s, u"ask to stop all"_s}},
        {u"parvel://clean-cache"_s, {u"clean-cache"_s, {}}, {u"show"_s, u"ask to clean caches"_s}},
        {u"parvel://new/web"_s, {u"new"_s, u"web"_s}, {u"show"_s, u"wizard webApp"_s}},
        {u"parvel://new/Web"_s, {u"new"_s, u"Web"_s}, {u"show"_s, u"wizard appInstance"_s}},
        {u"parvel://new"_s, {u"new"_s, {}}, {u"show"_s, u"wizard appInstance"_s}},
        {u"parvel://new/anything"_s, {u"new"_s, u"anything"_s}, {u"show"_s, u"wizard appInstance"_s}},
        {u"parvel://settings"_s, {u"settings"_s, {}}, {u"show"_s}},
        {u"parvel://"_s, {{}, {}}, {u"show"_s}},
        {u"parvel:launch/My%20Clone"_s, {{}, u"launch/My Clone"_s}, {u"show"_s}},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.link.toStdString());
        const QUrl url(entry.link);
        ASSERT_TRUE(isDeepLink(url));
        const DeepLink link = parseDeepLink(url);
        EXPECT_EQ(link.host, entry.parsed.host);
        EXPECT_EQ(link.argument, entry.parsed.argument);
        // A fresh recorder for each link keeps the calls of one case out of the next.
        RecordingActions actions(store, {group});
        const std::optional<QString> logged = dispatchDeepLink(link, actions);
        EXPECT_EQ(actions.calls, entry.calls);
        // Every link that acts leaves a log line; one that finds nothing does nothing.
        EXPECT_EQ(logged.has_value(), !entry.calls.isEmpty());
    }
    // Another scheme is refused even with the same host and path, and so is a plain file path,
    // which has no scheme.
    EXPECT_FALSE(isDeepLink(QUrl(u"https://launch/My%20Clone"_s)));
    EXPECT_FALSE(isDeepLink(QUrl(u"/Applications/Parvel.app"_s)));
}

TEST_F(DeepLinks, TheLinkTheStudioCopiesForAClonePicksThatClone)
{
    for (const CloneInstance &clone : std::as_const(clones)) {
        SCOPED_TRACE(clone.name.toStdString());
        RecordingActions actions(store, {});
        // The link builder gets the whole list because a name alone may not be enough: a link
        // naming "my clone" would launch "My Clone".
        dispatchDeepLink(parseDeepLink(QUrl(CloneStudioViewModel::deepLinkURL(clone, clones))), actions);
        // The recorded name keeps its case, so picking the wrong one of the two similar clones
        // fails here.
        EXPECT_EQ(actions.calls, QStringList{u"launch "_s + clone.name});
    }
}

TEST_F(DeepLinks, TheLogLineShowsOutsideTextHarmlessly)
{
    RecordingActions actions(store, {});
    const QString argument = u"x\u0001y\nz"_s + QString(5000, u'a');
    const std::optional<QString> logged = dispatchDeepLink({u"other"_s, argument}, actions);
    ASSERT_TRUE(logged);
    EXPECT_EQ(actions.calls, QStringList{u"show"_s});
    EXPECT_TRUE(logged->contains(u"parvel://other"_s));
    EXPECT_TRUE(logged->contains(u"x\\u{1}y\\u{a}z"_s));
    EXPECT_FALSE(logged->contains(u'\n'));
    EXPECT_LT(logged->size(), 300);
    EXPECT_TRUE(logged->contains(u'…'));
}
