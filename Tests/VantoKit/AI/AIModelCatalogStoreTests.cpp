/*
 * Runs the model catalogue store over a real registry, with local HTTP servers answering for the
 * remote catalogue and for Ollama. Each test builds its store from the fixture's registry, starts
 * refreshes as tasks and waits for them through `finished` before reading results. Signal spies
 * and the servers' request lists then show how often the store announced a change and how often it
 * really asked. The registry and the tests share one fake clock, so time moves without waiting.
 */
#include "AICatalogFixtures.h"
#include "Support/LanguageEnvironment.h"
#include "Support/LocalHttpServer.h"
#include "VantoKit/AI/VantoAIModelCatalogStore.h"
#include "Support/CreditsTesting.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace Fixtures = AICatalogFixtures;
using Response = LocalHttpServer::Response;
using CreditsTesting::finished;

namespace {

// Members are initialized in declaration order, and the registry's initializer uses `environment`,
// `server` and `time`. Those three must stay above it.
struct AIModelCatalogStore : ::testing::Test {
    LanguageEnvironment environment{"en"};
    LocalHttpServer server;
    LocalHttpServer ollama;
    std::shared_ptr<CreditsTesting::FakeTime> time = std::make_shared<CreditsTesting::FakeTime>();
    std::shared_ptr<VantoAIModelRegistry> registry = std::make_shared<VantoAIModelRegistry>(
        environment.home().filePath(u"AI"_s), server.url(u"/models.json"_s), time);
    QByteArray catalogue = Fixtures::bytes(Fixtures::document({Fixtures::model(u"remote-model"_s)}));

    void SetUp() override
    {
        ollama.route("GET", u"/api/tags"_s, Response{.contentType = "application/json", .body = R"({"models":[{"name":"llama3.2"}]})"});
        // The replies are used in order: the first request gets the full catalogue with a tag, the
        // second a 304. Only a test that asks twice reaches the second one.
        server.route("GET", u"/models.json"_s,
                     {Response{.contentType = "application/json", .body = catalogue, .headers = {{"ETag", "\"e\""}}},
                      Response{.status = 304}});
    }
    std::unique_ptr<VantoAIModelCatalogStore> store()
    {
        // The LM Studio address answers nothing: a server that is not running.
        return std::make_unique<VantoAIModelCatalogStore>(registry, ollama.baseUrl(), server.url(u"/lmstudio/v1"_s));
    }
};

} // namespace

TEST_F(AIModelCatalogStore, StartsWithTheBuiltInCatalogue)
{
    // The registry already has its own address, so neither this variable nor that address may show
    // in the starting record, which names the default address.
    environment.set("TAVENMOOR_AI_MODELS_URL", "https://elsewhere.test/models.json");
    const std::unique_ptr<VantoAIModelCatalogStore> models = store();
    EXPECT_EQ(models->document(), VantoAIModelRegistry::loadBundledFallback());
    EXPECT_EQ(models->meta(), (VantoAIModelSyncMeta{.sourceUrl = VantoAIModelRegistry::defaultCatalogURL(),
                                                    .origin = VantoAICatalogOrigin::bundled}));
    EXPECT_TRUE(models->discoveredLocalModels().isEmpty());
    EXPECT_FALSE(models->isSyncing());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AIModelCatalogStore, OneRefreshAtATime)
{
    const std::unique_ptr<VantoAIModelCatalogStore> models = store();
    QSignalSpy syncing(models.get(), &VantoAIModelCatalogStore::isSyncingChanged);
    QSignalSpy documents(models.get(), &VantoAIModelCatalogStore::documentChanged);

    const VantoTask<> first = models->refresh(false, true);
    const VantoTask<> second = models->refresh(true, true);
    // Checked before the first task is awaited: a refresh called while one is running returns an
    // already finished task, and its `true` for forcing is dropped, not queued.
    EXPECT_TRUE(second.isFinished());
    ASSERT_TRUE(finished(first));
    EXPECT_EQ(server.requestsFor(u"/models.json"_s).size(), 1);
    EXPECT_EQ(ollama.requests().size(), 1);
    // One change to true and one back to false; the dropped refresh adds none.
    EXPECT_EQ(syncing.size(), 2);
    EXPECT_FALSE(models->isSyncing());
    EXPECT_EQ(models->document().models.value(0).id, u"remote-model"_s);
    EXPECT_EQ(models->meta().origin, VantoAICatalogOrigin::remote);
    // The built-in catalogue from the registry is what the store started with: one change.
    EXPECT_EQ(documents.size(), 1);
    ASSERT_EQ(models->discoveredLocalModels().size(), 1);
    EXPECT_EQ(models->discoveredLocalModels()[0].id, u"ollama/llama3.2"_s);

    // Without discovery the models found stay; a forced refresh told "not modified" moves the
    // check time only.
    time->advance(std::chrono::minutes(1));
    const VantoAIModelCatalogDocument before = models->document();
    const VantoTask<> forced = models->refresh(true, false);
    ASSERT_TRUE(finished(forced));
    EXPECT_EQ(server.requestsFor(u"/models.json"_s).size(), 2);
    EXPECT_EQ(ollama.requests().size(), 1);
    EXPECT_EQ(models->discoveredLocalModels().size(), 1);
    EXPECT_EQ(models->document(), before);
    EXPECT_EQ(models->meta().lastCheckedAt, Json::formatDate(time->now()));
    EXPECT_NE(models->meta().lastSyncedAt, models->meta().lastCheckedAt);
}

TEST_F(AIModelCatalogStore, FreshCatalogueIsNotAskedForAgain)
{
    const std::unique_ptr<VantoAIModelCatalogStore> models = store();
    const VantoTask<> first = models->refresh(false, false);
    ASSERT_TRUE(finished(first));
    // The spies are attached after the first refresh, so they count the second one alone. That one
    // still turns syncing on and off, although it sends no request and leaves the record as it
    // was.
    QSignalSpy metas(models.get(), &VantoAIModelCatalogStore::metaChanged);
    QSignalSpy syncing(models.get(), &VantoAIModelCatalogStore::isSyncingChanged);
    const VantoTask<> again = models->refresh(false, false);
    ASSERT_TRUE(finished(again));
    EXPECT_EQ(server.requestsFor(u"/models.json"_s).size(), 1);
    EXPECT_EQ(metas.size(), 0);
    EXPECT_EQ(syncing.size(), 2);
}
