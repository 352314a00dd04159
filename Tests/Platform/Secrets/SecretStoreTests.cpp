/*
 * Checks that a Platform::SecretStore keeps one secret for a pair of service and account, in the
 * keyring and in memory. Both stores pass through the same function, which holds the in-memory one
 * to the keyring's behaviour. The keyring tests start a PrivateKeyring, make sure it runs before
 * they use a store, and count the stored items from outside with secretTool(). The last test locks
 * the collection after a save and checks what can still be done.
 */
#include "Platform/Secrets/InMemorySecretStore.h"
#include "Platform/Secrets/SecretServiceStore.h"
#include "Support/PrivateKeyring.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// What every store promises; the fake tests use must keep the keyring's rules.
void expectOneSecretPerServiceAndAccount(Platform::SecretStore &store)
{
    // The length is given because of the zero byte: 3 bytes and the 7 of " secret" make 10, while
    // a scan for the terminator would stop after 1.
    const QByteArray binary("\xff\x00\xfe secret", 10);
    QString error;
    ASSERT_TRUE(store.save(binary, u"svc"_s, u"acct"_s, &error)) << error.toStdString();
    EXPECT_EQ(store.load(u"svc"_s, u"acct"_s), binary);
    EXPECT_TRUE(store.exists(u"svc"_s, u"acct"_s));

    ASSERT_TRUE(store.save("newer", u"svc"_s, u"acct"_s));
    EXPECT_EQ(store.load(u"svc"_s, u"acct"_s), QByteArray("newer"));
    // The same account under another service is a separate item; neither this save nor the removal
    // further down may touch the other one.
    ASSERT_TRUE(store.save("other", u"svc2"_s, u"acct"_s));
    EXPECT_EQ(store.load(u"svc"_s, u"acct"_s), QByteArray("newer"));

    for (const auto &[service, account] : {std::pair(u"svc"_s, u"nobody"_s), std::pair(u"none"_s, u"acct"_s)}) {
        EXPECT_EQ(store.load(service, account), std::nullopt);
        EXPECT_FALSE(store.exists(service, account));
        // Removing a pair that holds nothing is allowed, and the svc2 item must outlive it.
        store.remove(service, account);
    }

    store.remove(u"svc"_s, u"acct"_s);
    EXPECT_EQ(store.load(u"svc"_s, u"acct"_s), std::nullopt);
    EXPECT_FALSE(store.exists(u"svc"_s, u"acct"_s));
    EXPECT_EQ(store.load(u"svc2"_s, u"acct"_s), QByteArray("other"));
}

} // namespace

TEST(SecretStore, TheKeyringKeepsOneSecretPerServiceAndAccount)
{
    // Declared before the store, so that it is destroyed after it.
    PrivateKeyring keyring;
    ASSERT_TRUE(keyring.isRunning());
    Platform::SecretServiceStore store;
    expectOneSecretPerServiceAndAccount(store);

    // Another program sees the same item, and a second save replaced it rather than adding one.
    ASSERT_TRUE(store.save("first", u"svc"_s, u"acct"_s));
    ASSERT_TRUE(store.save("second", u"svc"_s, u"acct"_s));
    EXPECT_EQ(keyring.secretTool({u"lookup"_s, u"service"_s, u"svc"_s, u"account"_s, u"acct"_s}), "second");
    // The search prints one "modified = " line for an item, so the count of those lines is the
    // number of items.
    const QByteArray listed = keyring.secretTool({u"search"_s, u"--all"_s, u"service"_s, u"svc"_s, u"account"_s, u"acct"_s});
    EXPECT_EQ(listed.count("modified = "), 1) << listed.toStdString();
}

TEST(SecretStore, TheInMemoryStoreKeepsTheSameRules)
{
    Platform::InMemorySecretStore store;
    expectOneSecretPerServiceAndAccount(store);
}

TEST(SecretStore, ALockedKeyringShowsItsItemWithoutAPromptAndKeepsItWhenASaveFails)
{
    PrivateKeyring keyring;
    ASSERT_TRUE(keyring.isRunning());
    Platform::SecretServiceStore store;
    ASSERT_TRUE(store.save("kept", u"svc"_s, u"acct"_s));
    ASSERT_TRUE(keyring.lockDefaultCollection());

    // Items are found by their attributes, which can be searched while the secret itself is
    // locked.
    EXPECT_TRUE(store.exists(u"svc"_s, u"acct"_s));
    EXPECT_FALSE(store.exists(u"svc"_s, u"other"_s));
    QString error;
    EXPECT_FALSE(store.save("replacement", u"svc"_s, u"acct"_s, &error));
    EXPECT_FALSE(error.isEmpty());
    // The earlier item is still the one item of the pair.
    EXPECT_TRUE(store.exists(u"svc"_s, u"acct"_s));
    const QByteArray listed = keyring.secretTool({u"search"_s, u"--all"_s, u"service"_s, u"svc"_s, u"account"_s, u"acct"_s});
    EXPECT_EQ(listed.count("modified = "), 1) << listed.toStdString();
}
