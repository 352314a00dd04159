/*
 * Checks the editing state behind the clone inspector, which holds a draft of a clone together
 * with text versions of its arguments, variables and proxy port. Texts are formatted from the
 * clone at the start and reach the draft only when they are applied, which saving does as well.
 * The first tests use the state alone; the later ones pass it a studio model with a substitute
 * engine and run the event loop until the busy flag drops. Those engines let a test count calls or
 * hold work, so that a second press falls inside the first.
 */
#include "Parvel/ViewModel/Editors/CloneInspectorUIState.h"
#include "Parvel/ViewModel/Wizard/CreateWizardUIState.h"
#include "Parvel/ViewModel/Wizard/WizardSubmission.h"
#include "ParvelCore/Model/CloneOptionParser.h"
#include "ParvelStudioModel/StudioTesting.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Its values contain spaces, so formatting them has to add quotes, and its port 3128 is what the
// port cases expect back when a text is refused. The variables get new ids on every call, so two
// samples are not the same in every field.
CloneInstance sampleClone()
{
    CloneInstance clone;
    clone.name = u"Work"_s;
    clone.customArguments = {u"--profile"_s, u"a b"_s};
    clone.environmentVariables = {{QUuid::createUuid(), u"A"_s, u"1"_s}, {QUuid::createUuid(), u"B"_s, u"x y"_s}};
    clone.proxy.port = 3128;
    return clone;
}

// The argument with a space comes out quoted as "a b", and the variables are joined with a
// semicolon and a space. The sample has no Info.plist entries, which gives an empty text.
TEST(CloneInspectorState, StartsFromTheCloneWithItsTextsFormatted)
{
    const CloneInstance clone = sampleClone();
    CloneInspectorUIState state(clone);
    EXPECT_EQ(state.selectedTab(), 0);
    EXPECT_EQ(state.draft(), clone);
    EXPECT_EQ(state.customArgsText(), u"--profile \"a b\""_s);
    EXPECT_EQ(state.envText(), u"A=1; B=\"x y\""_s);
    EXPECT_EQ(state.infoPlistText(), QString());
    EXPECT_EQ(state.proxyPortText(), u"3128"_s);
    EXPECT_FALSE(state.isFetchingFavicon());
    EXPECT_FALSE(state.isSaving());
}

TEST(CloneInspectorState, SaveStepParsesTheTextsBack)
{
    // A port is taken only as a whole number from 1 to 65535; spaces around it and a leading plus
    // are allowed. Everything else keeps the stored 3128: 0 and 65536 are out of range, "8 080"
    // has a space inside, "0x50" is not decimal, the long number overflows, and digits of another
    // script do not count.
    const struct {
        const char16_t *port;
        int stored;
    } ports[] = {{u" 8080 ", 8080}, {u"+443", 443}, {u"", 3128},   {u"0", 3128},     {u"65536", 3128}, {u"-1", 3128},
                 {u"80a", 3128},   {u"8 080", 3128}, {u"0x50", 3128}, {u"65535", 65535}, {u"+", 3128},
                 {u"99999999999999999999999", 3128}, {u"٣٤", 3128}};
    for (const auto &p : ports) {
        // A new state for each case, so a refused text is measured against 3128 and not against
        // the port the previous case stored.
        CloneInspectorUIState state(sampleClone());
        state.setProxyPortText(QString::fromUtf16(p.port));
        state.applyTextFieldsToDraft();
        EXPECT_EQ(state.draft().proxy.port, p.stored) << QString::fromUtf16(p.port).toStdString();
        EXPECT_EQ(state.proxyPortText(), QString::fromUtf16(p.port)); // left as typed
    }

    // Single and double quotes both group words, and a backslash keeps the following space, so the
    // second text gives three arguments, the last being "c d". An empty text clears the sample's
    // two arguments, unlike an empty port text, which keeps the old value.
    const struct {
        const char16_t *arguments;
        QStringList parsed;
    } arguments[] = {
        {u"--profile \"a b\"", {u"--profile"_s, u"a b"_s}},
        {u"--x 'a b' c\\ d", {u"--x"_s, u"a b"_s, u"c d"_s}},
        {u"", {}},
    };
    for (const auto &a : arguments) {
        CloneInspectorUIState state(sampleClone());
        state.setCustomArgsText(QString::fromUtf16(a.arguments));
        state.applyTextFieldsToDraft();
        EXPECT_EQ(state.draft().customArguments, a.parsed) << QString::fromUtf16(a.arguments).toStdString();
    }

    // Entries are split at semicolons outside quotes, and spaces around key and value are trimmed:
    // "B = two " gives B and two. An entry without an equals sign, such as C, or without a key,
    // such as "=x", is dropped.
    const struct {
        const char16_t *text;
        QList<std::pair<QString, QString>> entries;
    } environments[] = {
        {u"A=1; B = two ;C", {{u"A"_s, u"1"_s}, {u"B"_s, u"two"_s}}},
        {u"=x", {}},
        {u"K=\"a;b\"", {{u"K"_s, u"a;b"_s}}},
    };
    for (const auto &e : environments) {
        CloneInspectorUIState state(sampleClone());
        state.setEnvText(QString::fromUtf16(e.text));
        // Variables and Info.plist overrides follow the same syntax, so one text is put in both
        // fields and both results are held to the same expectation.
        state.setInfoPlistText(QString::fromUtf16(e.text));
        state.applyTextFieldsToDraft();
        for (const QList<EnvVarEntry> &parsed : {state.draft().environmentVariables, state.draft().infoPlistOverrides}) {
            // Only keys and values are compared, because each entry also carries an id that the
            // text does not contain.
            QList<std::pair<QString, QString>> pairs;
            for (const EnvVarEntry &entry : parsed)
                pairs.append({entry.key, entry.value});
            EXPECT_EQ(pairs, e.entries) << QString::fromUtf16(e.text).toStdString();
        }
    }
}

// The constructor writes the texts and applying them reads them back, with no edit between. The
// values hold the characters the text format itself uses, so a missing escape would split or
// shorten one. In a=b=c only the first equals sign after the key may separate.
TEST(CloneInspectorState, AwkwardArgumentsAndValuesSurviveTheRoundTrip)
{
    CloneInstance clone = sampleClone();
    clone.customArguments = {u"--name=\"quoted\""_s, u"it's"_s, u"back\\slash"_s, u"tab\there"_s, u"semi;colon=eq"_s,
                             u"two  spaces"_s};
    clone.environmentVariables = {{QUuid::createUuid(), u"Q"_s, u"say \"hi\"; it's = \\ \t"_s},
                                  {QUuid::createUuid(), u"EQ"_s, u"a=b=c"_s}};
    CloneInspectorUIState state(clone);
    state.applyTextFieldsToDraft();
    EXPECT_EQ(state.draft().customArguments, clone.customArguments);
    ASSERT_EQ(state.draft().environmentVariables.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(state.draft().environmentVariables.at(i).key, clone.environmentVariables.at(i).key);
        EXPECT_EQ(state.draft().environmentVariables.at(i).value, clone.environmentVariables.at(i).value);
    }
}

TEST(CloneInspectorState, EngineOwnedFieldsFollowTheStoredRecordAndEditsStay)
{
    CloneInstance stored = sampleClone();
    CloneInspectorUIState state(stored);
    CloneInstance edited = state.draft();
    edited.name = u"Renamed"_s;
    edited.notes = u"unsaved"_s;
    // The unsaved edit is in place before the spy is made, so the spy counts only what adopting
    // the stored record causes.
    state.setDraft(edited);

    stored.shortcutBundlePath = u"/new/Renamed.app"_s;
    stored.shortcutBundleIdentifier = u"com.tavenmoor.parvel.instance.renamed-1234abcd"_s;
    stored.profileDirectoryPath = u"/data/moved"_s;
    stored.previewIconPath = u"/thumbs/renamed.png"_s;
    stored.lastLaunchedAt = QDateTime(QDate(2026, 5, 1), QTime(8, 0), Qt::UTC);
    stored.launchCount = 7;
    stored.isFavorite = true;
    // The stored name differs from the edited one, so the check on "Renamed" shows that the user's
    // fields are not overwritten by the adoption.
    stored.name = u"Stored name"_s;
    QSignalSpy spy(&state, &CloneInspectorUIState::draftChanged);
    state.adoptStoredRecord(stored);
    // Seven fields change, yet listeners are told once, after a single adoption.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(state.draft().shortcutBundlePath, stored.shortcutBundlePath);
    EXPECT_EQ(state.draft().shortcutBundleIdentifier, stored.shortcutBundleIdentifier);
    EXPECT_EQ(state.draft().profileDirectoryPath, stored.profileDirectoryPath);
    EXPECT_EQ(state.draft().previewIconPath, stored.previewIconPath);
    EXPECT_EQ(state.draft().lastLaunchedAt, stored.lastLaunchedAt);
    EXPECT_EQ(state.draft().launchCount, 7);
    EXPECT_TRUE(state.draft().isFavorite);
    EXPECT_EQ(state.draft().name, u"Renamed"_s);
    EXPECT_EQ(state.draft().notes, u"unsaved"_s);

    // Another clone's record, or the same values again, change nothing.
    CloneInstance other = stored;
    // The id decides whether a record belongs to this draft. With a new id the other folder must
    // be ignored; the second call has the right id but brings nothing new, so neither sends a
    // signal.
    other.id = QUuid::createUuid();
    other.profileDirectoryPath = u"/elsewhere"_s;
    state.adoptStoredRecord(other);
    state.adoptStoredRecord(stored);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(state.draft().profileDirectoryPath, u"/data/moved"_s);
}

// Each property is first set to the value it already has and then to another one, so a count of 1
// means that the first call stayed silent.
TEST(CloneInspectorState, PropertiesSignalOnlyOnChange)
{
    CloneInspectorUIState state(sampleClone());
    QSignalSpy tab(&state, &CloneInspectorUIState::selectedTabChanged);
    QSignalSpy text(&state, &CloneInspectorUIState::envTextChanged);
    QSignalSpy fetching(&state, &CloneInspectorUIState::isFetchingFaviconChanged);
    state.setSelectedTab(0);
    state.setSelectedTab(2);
    state.setEnvText(state.envText());
    state.setEnvText(u"X=1"_s);
    state.setFetchingFavicon(false);
    state.setFetchingFavicon(true);
    EXPECT_EQ(tab.count(), 1);
    EXPECT_EQ(text.count(), 1);
    EXPECT_EQ(fetching.count(), 1);
}

} // namespace

namespace {

// Answers a site-icon fetch with a file in the folder it is given, for the sites it knows.
class SiteIconEngine : public CloneStudioEngine {
public:
    std::optional<QString> fetchSiteIcon(const QString &webAddress, const QString &folder) const override
    {
        // Noted before the address is looked at, so the list grows by one for every call, failed
        // fetches included. Its size is therefore the number of fetches.
        folders.append(folder);
        if (webAddress != u"https://mail.example.org"_s)
            return std::nullopt;
        return folder + u"/favicon-mail-example-org.png"_s;
    }
    // Mutable because the overridden method is const. The tests read it after the fetch's busy
    // flag has dropped.
    mutable QStringList folders;
};

class SiteIconFetch : public StudioTest {
protected:
    // Member initialisers run before the constructor body, so icons already exists here, and the
    // engine is in place before a test calls makeModel().
    SiteIconFetch() { engine = icons; }
    // A web app of the site the engine has an icon for.
    static CloneInstance mailClone()
    {
        CloneInstance web = sampleClone();
        web.kind = CloneKind::webApp;
        web.webURL = u"https://mail.example.org"_s;
        return web;
    }
    std::shared_ptr<SiteIconEngine> icons = std::make_shared<SiteIconEngine>();
};

} // namespace

// The fetch runs through the model into its store's thumbnails folder; the state is busy until
// the answer comes, then holds the icon in its draft, or keeps the draft and the model says it failed.
TEST_F(SiteIconFetch, FetchesTheSiteIconIntoTheStoresFolder)
{
    CloneStudioViewModel &studio = makeModel();
    const CloneInstance web = mailClone();
    CloneInspectorUIState state(web);
    QSignalSpy busy(&state, &CloneInspectorUIState::isFetchingFaviconChanged);
    QSignalSpy drafts(&state, &CloneInspectorUIState::draftChanged);

    state.fetchSiteIcon(studio);
    EXPECT_TRUE(state.isFetchingFavicon());
    ASSERT_TRUE(eventuallyWithEvents([&] { return !state.isFetchingFavicon(); }));
    // Once for going busy and once for becoming free again; the single draft change is the icon
    // path.
    EXPECT_EQ(busy.count(), 2);
    EXPECT_EQ(drafts.count(), 1);
    EXPECT_EQ(icons->folders, QStringList{studio.store().thumbnailsDirectory()});
    EXPECT_EQ(state.draft().iconStyle.customIconImagePath, studio.store().thumbnailsDirectory() + u"/favicon-mail-example-org.png"_s);
    EXPECT_EQ(studio.toastMessage(), u"Fetched site icon — click Save & Rebuild to apply"_s);

    CloneInstance unknown = web;
    unknown.webURL = u"https://unknown.example.org"_s;
    CloneInspectorUIState failing(unknown);
    failing.fetchSiteIcon(studio);
    ASSERT_TRUE(eventuallyWithEvents([&] { return !failing.isFetchingFavicon(); }));
    // The whole draft is compared, so a failed fetch may not leave even a partial change in it.
    EXPECT_EQ(failing.draft(), unknown);
    EXPECT_EQ(studio.toastMessage(), u"Could not fetch site icon for this URL"_s);
    EXPECT_TRUE(studio.toastIsError());

    // The sample is given no web address, so there is nothing to ask for and the state must not go
    // busy at all.
    CloneInspectorUIState noAddress(sampleClone());
    noAddress.fetchSiteIcon(studio);
    EXPECT_FALSE(noAddress.isFetchingFavicon());
}

// A press while a fetch runs asks the engine nothing and sets the picture no second time, in
// the inspector and in the wizard; once the answer is in, the next press fetches again.
TEST_F(SiteIconFetch, APressWhileFetchingFetchesNothing)
{
    CloneStudioViewModel &studio = makeModel();
    const CloneInstance web = mailClone();
    CloneInspectorUIState inspector(web);
    CreateWizardUIState wizard(CloneKind::webApp, std::nullopt, false, false, QString(), VantoLanguage::en);
    wizard.setWebURL(*web.webURL);
    // Puts the inspector and the wizard behind the same calls, so one loop holds both to the same
    // rule. The spies sit in pointers because a QSignalSpy cannot be copied, and they exist before
    // the first press.
    const struct {
        const char *who;
        std::function<void()> press;
        std::function<bool()> isFetching;
        std::unique_ptr<QSignalSpy> pictures;
    } states[] = {
        {"inspector", [&] { inspector.fetchSiteIcon(studio); }, [&] { return inspector.isFetchingFavicon(); },
         std::make_unique<QSignalSpy>(&inspector, &CloneInspectorUIState::draftChanged)},
        {"wizard", [&] { fetchSiteIcon(wizard, studio); }, [&] { return wizard.isFetchingFavicon(); },
         std::make_unique<QSignalSpy>(&wizard, &CreateWizardUIState::iconStyleChanged)},
    };
    for (const auto &state : states) {
        // Both states share one engine, so the list is emptied to let the counts start from zero
        // for each.
        icons->folders.clear();
        state.press();
        ASSERT_TRUE(state.isFetching()) << state.who;
        // No events are processed between the two presses, so this one surely falls within the
        // fetch that was just seen running.
        state.press();
        ASSERT_TRUE(eventuallyWithEvents([&] { return !state.isFetching(); })) << state.who;
        EXPECT_EQ(icons->folders.size(), 1) << state.who;
        EXPECT_EQ(state.pictures->count(), 1) << state.who;

        state.press();
        ASSERT_TRUE(eventuallyWithEvents([&] { return !state.isFetching(); })) << state.who;
        // Two fetches for three presses: the first and the third. The busy flag must not go on
        // blocking once the answer is in.
        EXPECT_EQ(icons->folders.size(), 2) << state.who;
    }
}

namespace {

// Its engine can stop a piece of work partway until the test releases it, which gives a fixed
// moment at which the save is known to be still running.
class InspectorSave : public CloneStudioTest {
protected:
    InspectorSave() { engine = holding; }
    std::shared_ptr<HoldingEngine> holding = std::make_shared<HoldingEngine>();
};

} // namespace

// Save hands the draft, its texts parsed, to the model once and is busy until the rebuild has
// ended; a press meanwhile saves nothing, and what was typed meanwhile waits for the next press.
TEST_F(InspectorSave, HandsTheParsedDraftOverOnceAndIsBusyUntilTheRebuildEnds)
{
    const CloneInstance clone = build(u"Work"_s);
    CloneStudioViewModel &studio = modelWith({clone});
    CloneInspectorUIState state(clone);
    QSignalSpy busy(&state, &CloneInspectorUIState::isSavingChanged);
    state.setEnvText(u"K=v"_s);
    std::atomic<int> rebuilds{0};
    // Adds 1 for a rebuild call and 0 for other work. The counter is atomic so that it may be
    // raised on a thread other than the test's.
    holding->beforeWork = [&](const QString &call) { rebuilds += call == u"rebuild"_s; };
    // Must be set before the save, or the rebuild could run through and leave no time for the
    // second press.
    holding->workToHold = 1;

    state.save(studio);
    EXPECT_TRUE(state.isSaving());
    ASSERT_TRUE(eventuallyWithEvents([&] { return holding->held == 1; }));
    state.setCustomArgsText(u"--later"_s);
    state.save(studio);
    // Had the second press been taken, the draft would have received --later from the text and
    // would no longer equal the base.
    EXPECT_EQ(state.base(), state.draft());
    holding->letOneGo();
    ASSERT_TRUE(eventuallyWithEvents([&] { return !state.isSaving(); }));

    EXPECT_EQ(busy.count(), 2);
    EXPECT_EQ(rebuilds, 1);
    const QList<CloneInstance> saved = stored();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(CloneOptionParser::formatKeyValuePairs(saved[0].environmentVariables), u"K=v"_s);
    // The argument typed during the rebuild stays in the text field and must not have slipped into
    // the record being saved.
    EXPECT_TRUE(saved[0].customArguments.isEmpty());
}
