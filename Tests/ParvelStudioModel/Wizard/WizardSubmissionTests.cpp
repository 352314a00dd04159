/*
 * Exercises buildCreateSpecs(), which turns the state of the create wizard into one
 * CloneCreateSpec per copy, or into a WizardValidationFailure holding a message and a step. Each
 * case gets a fresh state from wizard(), altered by a lambda, and passes it on with the fixed
 * settings(). Cases that should succeed go through requestsOf(), which reports a refusal as a test
 * failure, while the validation table uses failureOf(), where a refusal is an ordinary result.
 * Expected values depend on the Slack app and the paths set up in these helpers, so changing a
 * helper means changing the tables too.
 */
#include "Parvel/ViewModel/Wizard/WizardSubmission.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The expectations rely on these values: "/out" comes back as the outputDirectory of the requests,
// and "/profiles" is the root under which DataFolders expects no folder to be worked out.
ParvelSettings settings()
{
    ParvelSettings s;
    s.defaultOutputDirectoryPath = u"/out"_s;
    s.defaultProfilesDirectoryPath = u"/profiles"_s;
    s.addDesktopEntries = false;
    return s;
}

InstalledApp slack()
{
    InstalledApp app;
    app.name = u"Slack"_s;
    app.path = u"/Applications/Slack.app"_s;
    return app;
}

// A wizard over Slack with the given changes.
std::unique_ptr<CreateWizardUIState> wizard(const std::function<void(CreateWizardUIState &)> &change = {},
                                            CloneKind kind = CloneKind::appInstance)
{
    // The path repeats defaultProfilesDirectoryPath from settings(), so that the state and the
    // settings name the same folder.
    auto state = std::make_unique<CreateWizardUIState>(kind, slack(), true, false, u"/profiles"_s, VantoLanguage::en);
    // An empty std::function tests false, and calling it would throw, so a row with {} as its
    // change gets the state exactly as built here.
    if (change)
        change(*state);
    return state;
}

// ADD_FAILURE() marks the test as failed but doesn't stop it, so after a refusal the caller goes
// on with an empty list. The tests that loop over copies therefore assert the size before they
// index.
QList<CloneCreateSpec> requestsOf(const CreateWizardUIState &state, VantoLanguage language = VantoLanguage::en)
{
    auto result = buildCreateSpecs(state, settings(), language);
    if (auto *failure = std::get_if<WizardValidationFailure>(&result)) {
        ADD_FAILURE() << "refused: " << failure->message.toStdString();
        return {};
    }
    return std::get<QList<CloneCreateSpec>>(result);
}

// Turns success into nullopt, so one table can hold accepted and refused states and check both
// with a single comparison.
std::optional<WizardValidationFailure> failureOf(const CreateWizardUIState &state, VantoLanguage language = VantoLanguage::en)
{
    auto result = buildCreateSpecs(state, settings(), language);
    if (auto *failure = std::get_if<WizardValidationFailure>(&result))
        return *failure;
    return std::nullopt;
}

// Steps are counted from zero: the message that says "Step 1" carries 0, and a bad storage root
// carries 2. The message is compared as well, so its wording, language and quoted input must match
// to the letter.
TEST(WizardSubmission, ValidationInOrderWithItsStep)
{
    // Taken from the real home directory, as the protected folder lies below it. One row wraps
    // this path in blanks and a newline and still expects a refusal, so the root has to be trimmed
    // before it is checked.
    const QString appSupport = QDir::homePath() + u"/.local/share/Clones"_s;
    const struct {
        const char *what;
        CloneKind kind;
        std::function<void(CreateWizardUIState &)> change;
        VantoLanguage language;
        // nullopt means that the state must be accepted.
        std::optional<WizardValidationFailure> failure;
    } cases[] = {
        {"no application", CloneKind::appInstance, [](CreateWizardUIState &s) { s.setSelectedApp(std::nullopt); }, VantoLanguage::en,
         WizardValidationFailure{u"Select a source application first (Step 1)."_s, 0}},
        {"no application, Turkish", CloneKind::appInstance, [](CreateWizardUIState &s) { s.setSelectedApp(std::nullopt); }, VantoLanguage::tr,
         WizardValidationFailure{u"Önce klonlanacak bir uygulama seçin (1. Adım)."_s, 0}},
        {"untouched address", CloneKind::webApp, {}, VantoLanguage::en,
         WizardValidationFailure{u"Please enter a valid web address (https://…). Value provided: https://"_s, 0}},
        {"file address", CloneKind::webApp, [](CreateWizardUIState &s) { s.setWebURL(u"file:///etc"_s); }, VantoLanguage::en,
         WizardValidationFailure{u"Please enter a valid web address (https://…). Value provided: file:///etc"_s, 0}},
        {"script address", CloneKind::webApp, [](CreateWizardUIState &s) { s.setWebURL(u"javascript:alert(1)"_s); }, VantoLanguage::en,
         WizardValidationFailure{u"Please enter a valid web address (https://…). Value provided: javascript:alert(1)"_s, 0}},
        {"address without scheme", CloneKind::webApp, [](CreateWizardUIState &s) { s.setWebURL(u"notion.so"_s); }, VantoLanguage::en,
         std::nullopt},
        {"protected root with blanks", CloneKind::appInstance,
         [&](CreateWizardUIState &s) { s.setSharedDataRootPath(u"  "_s + appSupport + u"\n"_s); }, VantoLanguage::en,
         WizardValidationFailure{u"Data Storage Path cannot be inside ~/.local/share/."_s, 2}},
        {"protected root typed with a tilde", CloneKind::appInstance,
         [](CreateWizardUIState &s) { s.setSharedDataRootPath(u"~/.local/share/x"_s); }, VantoLanguage::tr,
         WizardValidationFailure{u"Veri Depolama Yolu ~/.local/share/ içinde olamaz."_s, 2}},
        {"relative root", CloneKind::appInstance, [](CreateWizardUIState &s) { s.setSharedDataRootPath(u"Clones"_s); }, VantoLanguage::en,
         WizardValidationFailure{u"Data Storage Path must be a full folder path."_s, 2}},
        {"relative root, Turkish", CloneKind::appInstance, [](CreateWizardUIState &s) { s.setSharedDataRootPath(u"./x"_s); },
         VantoLanguage::tr, WizardValidationFailure{u"Veri Depolama Yolu tam bir klasör yolu olmalı."_s, 2}},
        {"no application comes before a bad root", CloneKind::appInstance,
         [](CreateWizardUIState &s) {
             // Two things are wrong at once, a missing application (step 0) and a relative root
             // (step 2). Only the first may be reported, which pins down the order of the checks.
             s.setSelectedApp(std::nullopt);
             s.setSharedDataRootPath(u"Clones"_s);
         },
         VantoLanguage::en, WizardValidationFailure{u"Select a source application first (Step 1)."_s, 0}},
        {"one folder for two copies", CloneKind::appInstance,
         [](CreateWizardUIState &s) {
             // One slot per copy; the slots left as nullopt have no chosen folder and so can't
             // clash with each other.
             QList<std::optional<QString>> folders(10);
             folders[0] = u"/data/same"_s;
             // Differs from the first folder by the trailing slash alone, so a plain string
             // comparison would miss the clash. The message quotes this second spelling as it was
             // typed.
             folders[1] = u"/data/same/"_s;
             s.setCustomDataFolders(folders);
         },
         VantoLanguage::en, WizardValidationFailure{u"Two copies cannot use the same data folder: /data/same/"_s, 0}},
        {"a chosen folder equal to a derived one: the engine gives the derived one its own", CloneKind::appInstance,
         [](CreateWizardUIState &s) {
             s.setSharedDataRootPath(u"/root"_s);
             QList<std::optional<QString>> folders(10);
             // This is the folder the second copy would derive from the root and its label
             // "Personal". It is accepted, because only clashes between chosen folders are refused
             // here.
             folders[0] = u"/root/Slack — Personal"_s;
             s.setCustomDataFolders(folders);
         },
         VantoLanguage::tr, std::nullopt},
    };
    for (const auto &c : cases) {
        const auto state = wizard(c.change, c.kind);
        EXPECT_EQ(failureOf(*state, c.language), c.failure) << c.what;
    }
}

// A copy is named "base — label". A blank base falls back to the application's name and a blank
// label to the copy's number, so base "  Mail " with labels "Work", " " and "Personal" gives "Mail
// — Work", "Mail — 2" and "Mail — Personal". The badge of the blank label stays empty instead of
// showing 2. A single copy without a label becomes "Slack Clone".
TEST(WizardSubmission, NamesLabelsAndColoursOfTheCopies)
{
    const struct {
        int count;
        // When empty, the labels of the state are left alone.
        QStringList labels;
        // With one copy this text serves as the label, so "Work" gives "Slack — Work". With
        // several copies the labels take over, which the row with "ignored" shows.
        const char16_t *badge;
        const char16_t *base;
        QStringList names;
        QStringList badges;
        // Eight colours are handed out in turn and then start again: copy 9 gets the colour of
        // copy 1, and copy 10 that of copy 2.
        QStringList colours;
    } cases[] = {
        {1, {}, u"Work", u"", {u"Slack — Work"_s}, {u"Work"_s}, {u"#3B82F6"_s}},
        {1, {}, u"  ", u"", {u"Slack Clone"_s}, {u""_s}, {u"#3B82F6"_s}},
        {3, {u"Work"_s, u" "_s, u"Personal"_s}, u"ignored", u"  Mail ", {u"Mail — Work"_s, u"Mail — 2"_s, u"Mail — Personal"_s},
         {u"Work"_s, u""_s, u"Personal"_s}, {u"#3B82F6"_s, u"#10B981"_s, u"#F59E0B"_s}},
        {10, CreateWizardUIState::defaultLabels(VantoLanguage::en), u"Work", u"a/b:c",
         {u"a/b:c — Work"_s, u"a/b:c — Personal"_s, u"a/b:c — 3"_s, u"a/b:c — 4"_s, u"a/b:c — 5"_s, u"a/b:c — 6"_s,
          u"a/b:c — 7"_s, u"a/b:c — 8"_s, u"a/b:c — 9"_s, u"a/b:c — 10"_s},
         {u"Work"_s, u"Personal"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"10"_s},
         {u"#3B82F6"_s, u"#10B981"_s, u"#F59E0B"_s, u"#EC4899"_s, u"#8B5CF6"_s, u"#06B6D4"_s, u"#EF4444"_s, u"#6366F1"_s,
          u"#3B82F6"_s, u"#10B981"_s}},
    };
    for (const auto &c : cases) {
        const auto state = wizard([&](CreateWizardUIState &s) {
            s.setInstanceCount(c.count);
            if (!c.labels.isEmpty()) {
                QStringList labels = c.labels;
                while (labels.size() < 10)
                    labels.append(QString());
                s.setCustomLabels(labels);
            }
            // The style is copied, changed and set back so that its other fields keep their
            // values.
            IconStyleConfig style = s.iconStyle();
            style.badgeText = QString::fromUtf16(c.badge);
            s.setIconStyle(style);
            s.setCustomBaseName(QString::fromUtf16(c.base));
        });
        const QList<CloneCreateSpec> requests = requestsOf(*state);
        ASSERT_EQ(requests.size(), c.count);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(requests[i].name, c.names[i]);
            EXPECT_EQ(requests[i].iconStyle.badgeText, c.badges[i]);
            EXPECT_EQ(requests[i].iconStyle.badgeColorHex, c.colours[i]);
        }
    }
}

// A blank root or the default one yields no folder. Any other root is used as it is for a single
// copy and gets a subfolder per copy for two. A folder chosen for a copy wins in both situations.
TEST(WizardSubmission, DataFolders)
{
    const QString home = QDir::homePath();
    const struct {
        const char *what;
        int count;
        const char16_t *root;
        QList<std::optional<QString>> chosen;
        QList<std::optional<QString>> folders;
        // True only where the folder was worked out from the root; a chosen folder and a missing
        // one both count as not derived.
        QList<bool> derived;
    } cases[] = {
        {"empty root", 2, u"  ", {}, {std::nullopt, std::nullopt}, {false, false}},
        {"the default root", 2, u"/profiles", {}, {std::nullopt, std::nullopt}, {false, false}},
        {"the default root, chosen folder kept as stored", 2, u"/profiles", {u" /mine "_s}, {u" /mine "_s, std::nullopt},
         {false, false}},
        {"another root, one copy", 1, u" /root/ ", {}, {u"/root"_s}, {true}},
        {"another root, two copies", 2, u"/root", {}, {u"/root/Slack — Work"_s, u"/root/Slack — Personal"_s}, {true, true}},
        {"a tilde root", 2, u"~/Clones", {std::nullopt, u"/elsewhere"_s}, {home + u"/Clones/Slack — Work"_s, u"/elsewhere"_s},
         {true, false}},
    };
    for (const auto &c : cases) {
        const auto state = wizard([&](CreateWizardUIState &s) {
            s.setInstanceCount(c.count);
            s.setSharedDataRootPath(QString::fromUtf16(c.root));
            QList<std::optional<QString>> folders = c.chosen;
            // Fills the list up with nullopt, so copies beyond the row's entries have no chosen
            // folder.
            folders.resize(10);
            s.setCustomDataFolders(folders);
        });
        const QList<CloneCreateSpec> requests = requestsOf(*state);
        ASSERT_EQ(requests.size(), c.count) << c.what;
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(requests[i].customProfileDirectory, c.folders[i]) << c.what << " copy " << i;
            EXPECT_EQ(requests[i].customProfileDirectoryIsDerived, c.derived[i]) << c.what << " copy " << i;
        }
    }
    // Slashes and colons stay in the name, not in the folder; an overlong name is cut there.
    const auto state = wizard([](CreateWizardUIState &s) {
        // The prefix has 8 characters, so the base alone is 128 long, well past the 80 allowed for
        // the folder.
        s.setCustomBaseName(u"Team/A: "_s + QString(120, u'x'));
        s.setSharedDataRootPath(u"/root"_s);
    });
    const QList<CloneCreateSpec> requests = requestsOf(*state);
    EXPECT_TRUE(requests[0].name.startsWith(u"Team/A: xxx"_s));
    // Drops the 6 characters of "/root/", so that a slash found below can only come from the name.
    const QString folder = requests[0].customProfileDirectory->mid(6);
    EXPECT_FALSE(folder.contains(u'/'));
    EXPECT_FALSE(folder.contains(u':'));
    EXPECT_LE(folder.size(), 80);
}

// Sets each field once and expects the same value in all three copies, then checks the port and
// the web fields separately.
TEST(WizardSubmission, FieldsSharedByEveryCopy)
{
    const auto app = wizard([](CreateWizardUIState &s) {
        s.setInstanceCount(3);
        // The quotes hold "b c" together as one argument and are themselves dropped, giving "--a"
        // and "b c".
        s.setCliArgsText(u"--a \"b c\""_s);
        // Only the first semicolon separates entries; the quoted one belongs to the value of L,
        // which must come out as "x;y".
        s.setEnvVarsText(u"K=1; L=\"x;y\""_s);
        s.setInfoPlistOverridesText(u"LSUIElement=1"_s);
        s.setProxyPortText(u" 3128 "_s);
        s.setStrategy(IsolationStrategy::chromiumProfile);
        s.setAddToDock(true);
        // Set although this is an application clone, to show that the preset is then disregarded.
        s.setWebUserAgentPreset(WebAppUserAgentPreset::chromeDesktop);
    });
    const QList<CloneCreateSpec> requests = requestsOf(*app);
    ASSERT_EQ(requests.size(), 3);
    for (const CloneCreateSpec &request : requests) {
        EXPECT_EQ(request.kind, CloneKind::appInstance);
        EXPECT_EQ(request.sourceAppPath, u"/Applications/Slack.app"_s);
        EXPECT_EQ(request.webURL, std::nullopt);
        EXPECT_EQ(request.webUserAgent, std::nullopt); // never for an application clone
        EXPECT_EQ(request.outputDirectory, u"/out"_s);
        EXPECT_EQ(request.strategy, IsolationStrategy::chromiumProfile);
        EXPECT_EQ(request.customArguments, (QStringList{u"--a"_s, u"b c"_s}));
        EXPECT_EQ(request.proxy.port, 3128);
        EXPECT_TRUE(request.shareVSCodeExtensions);
        EXPECT_FALSE(request.withDesktopEntry);
        EXPECT_TRUE(request.addToDock);
        EXPECT_TRUE(request.symlinkShare.shareDownloads);
        EXPECT_FALSE(request.symlinkShare.shareSSH);
        EXPECT_EQ(request.notes, QString());
        // Parsed once: the same entries, identifiers included, in every copy.
        EXPECT_EQ(request.environmentVariables, requests[0].environmentVariables);
        EXPECT_EQ(request.infoPlistOverrides, requests[0].infoPlistOverrides);
    }
    EXPECT_EQ(requests[0].environmentVariables.at(1).value, u"x;y"_s);

    // Blanks and a leading plus are accepted, but zero, 70000, text, an empty field and
    // hexadecimal all fall back to 8080. "0x50" must therefore not be read as 80.
    const struct {
        const char16_t *port;
        qint64 stored;
    } ports[] = {{u" 8081 ", 8081}, {u"0", 8080}, {u"70000", 8080}, {u"abc", 8080}, {u"", 8080}, {u"0x50", 8080}, {u"+443", 443}};
    for (const auto &p : ports) {
        const auto state = wizard([&](CreateWizardUIState &s) { s.setProxyPortText(QString::fromUtf16(p.port)); });
        EXPECT_EQ(requestsOf(*state).first().proxy.port, p.stored) << QString::fromUtf16(p.port).toStdString();
    }

    for (const auto &[preset, agent] : {std::pair{WebAppUserAgentPreset::defaultWebKit, std::optional<QString>()},
                                        std::pair{WebAppUserAgentPreset::mobileSafari, userAgentString(WebAppUserAgentPreset::mobileSafari)}}) {
        const auto web = wizard(
            [&](CreateWizardUIState &s) {
                // Passes validation without a scheme, yet the spec keeps the text untouched,
                // blanks included.
                s.setWebURL(u" notion.so "_s);
                s.setWebUserAgentPreset(preset);
                s.setInstanceCount(1);
            },
            CloneKind::webApp);
        const CloneCreateSpec request = requestsOf(*web).first();
        EXPECT_EQ(request.sourceAppPath, QString()); // even with an application still selected
        EXPECT_EQ(request.webURL, u" notion.so "_s); // as typed
        EXPECT_EQ(request.webUserAgent, agent);
    }
    // A count of 0 gives an empty list.
    const auto none = wizard([](CreateWizardUIState &s) { s.setInstanceCount(0); });
    // The list would be empty after a refusal too, but requestsOf() would then have recorded a
    // failure.
    EXPECT_TRUE(requestsOf(*none).isEmpty());
}

} // namespace
