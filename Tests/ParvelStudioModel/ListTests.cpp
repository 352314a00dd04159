/*
 * Checks what the view model derives from its lists: the applications that match a search, the
 * link that launches a clone, and the clone that counts as selected. The records are made in
 * memory and handed over through setters or the store, so nothing is built or launched. Search
 * text and sidebar section are state of the model, and the selection depends on both.
 */
#include "StudioTesting.h"

using namespace Qt::StringLiterals;

TEST_F(StudioTest, InstalledAppsMatchByNameIdentifierOrEngineInScanOrder)
{
    const auto app = [](const QString &name, const QString &identifier, DetectedAppEngine engine) {
        InstalledApp installed;
        installed.name = name;
        installed.path = u"/Applications/"_s + name + u".app"_s;
        installed.bundleIdentifier = identifier;
        installed.engine = engine;
        return installed;
    };
    CloneStudioViewModel &studio = makeModel();
    const QList<InstalledApp> apps{app(u"Notes"_s, u"com.example.notes"_s, DetectedAppEngine::nativeMacOS),
                                      app(u"Firefox"_s, u"org.mozilla.firefox"_s, DetectedAppEngine::gecko),
                                      app(u"Vault"_s, u"com.example.vault"_s, DetectedAppEngine::sandboxedNative)};
    studio.setInstalledApps(apps);
    const auto names = [&] {
        QStringList found;
        for (const InstalledApp &a : studio.filteredInstalledApps())
            found.append(a.name);
        return found;
    };
    EXPECT_EQ(names(), (QStringList{u"Notes"_s, u"Firefox"_s, u"Vault"_s}));
    // No name or identifier here contains this word. Notes and Vault match through their engines,
    // nativeMacOS and sandboxedNative.
    studio.setSearchQuery(u"native"_s);
    EXPECT_EQ(names(), (QStringList{u"Notes"_s, u"Vault"_s}));
    // The query is trimmed and compared without regard to case. It matches the identifier
    // org.mozilla.firefox, as the name Firefox does not contain it.
    studio.setSearchQuery(u" MOZILLA\n"_s);
    EXPECT_EQ(names(), (QStringList{u"Firefox"_s}));
    studio.setSearchQuery(u"chromium"_s);
    EXPECT_TRUE(names().isEmpty());
}

TEST_F(StudioTest, DeepLinksPercentEncodeTheNameOrFallBackToTheIdentifier)
{
    const CloneInstance work = cloneNamed(u"Team Chat"_s);
    const CloneInstance twin = cloneNamed(u"TEAM chat"_s);
    // Saved before the model is made, so that the model starts with these three clones and can see
    // which names are shared.
    ParvelStore(ParvelPaths::appSupportRoot()).saveClones({work, twin, cloneNamed(u"Chat"_s)});
    const CloneStudioViewModel &studio = makeModel();
    // Names that another clone shares in any case: the link names the clone by id.
    EXPECT_EQ(studio.deepLinkURL(work), u"parvel://launch/"_s + Json::formatUuid(work.id));
    EXPECT_EQ(studio.deepLinkURL(twin), u"parvel://launch/"_s + Json::formatUuid(twin.id));
    // Only a whole name counts as shared: Chat also occurs within Team Chat, but still gets a link
    // by name.
    EXPECT_EQ(studio.deepLinkURL(studio.clones().at(2)), u"parvel://launch/Chat"_s);

    // Characters outside ASCII are encoded as their UTF-8 bytes, so é becomes %C3%A9, and a
    // percent sign becomes %25. The characters & and / stay as they are.
    const struct {
        QString name;
        QString link;
    } cases[] = {
        {u"Work Mail"_s, u"parvel://launch/Work%20Mail"_s},
        {u"100% Work"_s, u"parvel://launch/100%25%20Work"_s},
        {u"Café #2?"_s, u"parvel://launch/Caf%C3%A9%20%232%3F"_s},
        {u"R&D/Tools"_s, u"parvel://launch/R&D/Tools"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(studio.deepLinkURL(cloneNamed(c.name)), c.link) << c.name.toStdString();

    CloneInstance broken = cloneNamed(QString(QChar(0xD800)) + u"x"_s); // a lone surrogate
    // Half a surrogate pair has no valid UTF-8 form, so the name cannot be encoded and the link
    // uses the id, in upper case and without braces.
    EXPECT_EQ(studio.deepLinkURL(broken), u"parvel://launch/"_s + broken.id.toString(QUuid::WithoutBraces).toUpper());
}

TEST_F(StudioTest, TheSelectedCloneIsTheOneWithTheSelectedIdentifier)
{
    const CloneInstance mail = cloneNamed(u"Mail"_s);
    const CloneInstance chat = cloneNamed(u"Chat"_s);
    CloneStudioViewModel &studio = makeModel();
    studio.setClones({mail, chat});
    EXPECT_EQ(studio.selectedClone(), std::nullopt);
    studio.setSelectedCloneID(chat.id);
    EXPECT_EQ(studio.selectedClone(), chat);
    studio.setClones({mail});
    EXPECT_EQ(studio.selectedClone(), std::nullopt);
    // The selected id outlives its clone: the selection is empty while the clone is not listed,
    // and comes back by itself once it is listed again.
    EXPECT_EQ(studio.selectedCloneID(), chat.id);

    // Only a clone the list shows: one a search or the section hides is not acted on.
    studio.setClones({mail, chat});
    EXPECT_EQ(studio.selectedClone(), chat);
    studio.setSearchQuery(u"mail"_s);
    EXPECT_EQ(studio.selectedClone(), std::nullopt);
    studio.setSearchQuery(u" CHAT "_s);
    EXPECT_EQ(studio.selectedClone(), chat);
    // The search is emptied first, so that the section alone is what hides the clone next.
    studio.setSearchQuery({});
    studio.setSelectedSection(CloneSidebarSection::webApps);
    EXPECT_EQ(studio.selectedClone(), std::nullopt);
    studio.setSelectedSection(CloneSidebarSection::appClones);
    EXPECT_EQ(studio.selectedClone(), chat);
}
