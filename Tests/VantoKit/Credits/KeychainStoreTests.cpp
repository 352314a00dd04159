/*
 * Saves, loads, looks up and removes text secrets by service and account. The first test works on
 * a private keyring, with a command-line tool as a second witness to what was stored; the second
 * swaps in a store in memory that can be told to refuse a save or to lock.
 */
#include "Platform/Secrets/InMemorySecretStore.h"
#include "Support/PrivateKeyring.h"
#include "Support/QtPrinters.h"
#include "VantoKit/Credits/VantoKeychainStore.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Keychain = VantoKeychainStore;

TEST(KeychainStore, KeepsTextSecretsInTheKeyring)
{
    PrivateKeyring keyring;
    ASSERT_TRUE(keyring.isRunning());

    Keychain::save(u"s3cr3t"_s, u"svc"_s, u"acct"_s);
    // Reading through the tool pins the attribute names service and account, which a round trip
    // through the class alone would not.
    EXPECT_EQ(keyring.secretTool({u"lookup"_s, u"service"_s, u"svc"_s, u"account"_s, u"acct"_s}), "s3cr3t");
    EXPECT_EQ(Keychain::load(u"svc"_s, u"acct"_s), u"s3cr3t"_s);
    EXPECT_TRUE(Keychain::exists(u"svc"_s, u"acct"_s));
    // Saving under the same pair replaces the text, and the euro sign shows that non-ASCII
    // characters survive.
    Keychain::save(u"n€wer"_s, u"svc"_s, u"acct"_s);
    EXPECT_EQ(Keychain::load(u"svc"_s, u"acct"_s), u"n€wer"_s);

    // Another service is another item.
    Keychain::save(u"other"_s, u"svc2"_s, u"acct"_s);
    Keychain::remove(u"svc2"_s, u"acct"_s);
    EXPECT_EQ(Keychain::load(u"svc"_s, u"acct"_s), u"n€wer"_s);
    EXPECT_EQ(Keychain::load(u"svc2"_s, u"acct"_s), std::nullopt);
    EXPECT_FALSE(Keychain::exists(u"svc2"_s, u"acct"_s));
    // Removing an item that is already gone must not throw.
    Keychain::remove(u"svc2"_s, u"acct"_s);

    // An empty secret touches nothing; bytes another program stored that are not UTF-8 load as nothing.
    Keychain::save(QString(), u"empty"_s, u"acct"_s);
    EXPECT_FALSE(Keychain::exists(u"empty"_s, u"acct"_s));
    int status = -1;
    // No UTF-8 text contains the byte 0xFF.
    keyring.secretTool({u"store"_s, u"--label=raw"_s, u"service"_s, u"raw"_s, u"account"_s, u"acct"_s}, "\xff\xfe\x80", &status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(Keychain::exists(u"raw"_s, u"acct"_s));
    EXPECT_EQ(Keychain::load(u"raw"_s, u"acct"_s), std::nullopt);
}

TEST(KeychainStore, AFailedSaveThrowsAndKeepsTheEarlierSecret)
{
    Platform::InMemorySecretStore store;
    // Declared after the store, so it is destroyed first and the replacement ends while the store
    // still lives.
    const Platform::SecretStore::ScopedReplacement replacement(store);
    Keychain::save(u"first"_s, u"svc"_s, u"acct"_s);
    store.setSaveFailure(u"the keyring refused"_s);
    try {
        Keychain::save(u"second"_s, u"svc"_s, u"acct"_s);
        ADD_FAILURE() << "the save did not throw";
    } catch (const VantoKeychainError &error) {
        EXPECT_EQ(error.message(), u"the keyring refused"_s);
    }
    // While locked, the item is still found but its text is not readable.
    store.setLocked(true);
    EXPECT_TRUE(Keychain::exists(u"svc"_s, u"acct"_s));
    EXPECT_EQ(Keychain::load(u"svc"_s, u"acct"_s), std::nullopt);
    store.setLocked(false);
    EXPECT_EQ(Keychain::load(u"svc"_s, u"acct"_s), u"first"_s);
}
