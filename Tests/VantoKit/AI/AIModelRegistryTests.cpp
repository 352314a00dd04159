/*
 * Exercises the model registry against local HTTP servers and real cache files. A sync looks at
 * the stored record first, asks the server if the last check is too old or the call is forced, and
 * replaces the catalogue and record only after a usable download. Loading goes the other way, from
 * the files back to the built-in catalogue if they cannot serve. Tests often make a second
 * registry on the same folder, so that what it reports can come from the files alone. Further
 * tests cover the choice of address, the discovery of models on local servers and the limits on
 * list sizes.
 */
#include "AICatalogFixtures.h"
#include "Support/FileTesting.h"
#include "Support/LanguageEnvironment.h"
#include "Support/LocalHttpServer.h"
#include "VantoKit/AI/VantoAIModelRegistry.h"
#include "Support/CreditsTesting.h"
#include "Platform/System/UserDefaults.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace Fixtures = AICatalogFixtures;
using Response = LocalHttpServer::Response;

namespace {

// `cache` is derived from `environment` and must be declared after it. The catalogue is put
// together as text: `mid(1)` drops the encoded document's opening brace, and the hand-written
// start with its odd spaces and line break takes its place.
struct AIModelRegistry : ::testing::Test {
    LanguageEnvironment environment{"en"};
    LocalHttpServer server;
    std::shared_ptr<CreditsTesting::FakeTime> time = std::make_shared<CreditsTesting::FakeTime>();
    QString cache = environment.home().filePath(u"cache/AI"_s);
    // Odd spacing: the cache must hold the server's bytes, not a re-encoding.
    QByteArray catalogue = "{ \"schemaVersion\": 2,\n" + Fixtures::bytes(Fixtures::document({Fixtures::model(u"m"_s)}, u"v1"_s, 60)).mid(1);

    void SetUp() override
    {
        // An address set in the environment would win over the default one and upset the test of
        // the address order.
        environment.set("TAVENMOOR_AI_MODELS_URL", std::nullopt);
    }
    // Every call gives a separate registry on the same folder and clock, so two of them share no
    // more than the files, the time and the server.
    VantoAIModelRegistry registry(const std::optional<QString> &override = std::nullopt)
    {
        return VantoAIModelRegistry(cache, override.value_or(server.url(u"/models.json"_s)), time);
    }
    QString now() const { return Json::formatDate(time->now()); }
    Response catalogueReply(const QByteArray &etag = "\"e1\"") const
    {
        Response reply{.contentType = "application/json", .body = catalogue};
        // With an empty tag the header is left out altogether, which is not the same reply as one
        // with an empty header.
        if (!etag.isEmpty())
            reply.headers.append({"ETag", etag});
        return reply;
    }
};

} // namespace

TEST_F(AIModelRegistry, SyncStoresTheServersBytesThenAsksConditionally)
{
    VantoAIModelRegistry models = registry();
    // Nothing cached: the built-in catalogue, and nothing written.
    const VantoAIModelRegistry::Current first = models.loadCurrent();
    EXPECT_EQ(first.document, VantoAIModelRegistry::loadBundledFallback());
    EXPECT_FALSE(first.document.models.isEmpty());
    EXPECT_EQ(first.meta, (VantoAIModelSyncMeta{.sourceUrl = server.url(u"/models.json"_s),
                                                .catalogVersion = first.document.catalogVersion,
                                                .origin = VantoAICatalogOrigin::bundled}));
    // Loading alone does not even create the folder.
    EXPECT_FALSE(QFile::exists(cache));

    // One reply for each of the three requests below: full with a tag, not modified, full without
    // a tag. The sync inside the freshness window sends nothing and so uses up none of them.
    server.route("GET", u"/models.json"_s, {catalogueReply(), {.status = 304}, catalogueReply("")});
    VantoAIModelRegistry::SyncResult synced = models.syncIfNeeded(false);
    ASSERT_TRUE(synced.updated);
    LocalHttpServer::Request request = server.requests().value(0);
    EXPECT_EQ(request.headers.value("accept"), "application/json");
    EXPECT_EQ(request.headers.value("user-agent"), "VantoKit-AICatalog/1.0");
    EXPECT_FALSE(request.headers.contains("if-none-match"));
    EXPECT_EQ(FileTesting::readFile(models.modelsFilePath()), catalogue);
    const VantoAIModelSyncMeta downloaded{u"\"e1\""_s, now(), now(), server.url(u"/models.json"_s), u"v1"_s,
                                          VantoAICatalogOrigin::remote};
    EXPECT_EQ(synced.meta, downloaded);
    // Compared as bytes, so the layout of the record on disk is fixed as well as its content.
    EXPECT_EQ(FileTesting::readFile(models.metaFilePath()), Json::encodePretty(downloaded.toJson()));
    EXPECT_EQ(synced.document.models.value(0).id, u"m"_s);

    // Fresh for 300 seconds although the catalogue says 60: nothing is asked.
    time->advance(std::chrono::seconds(299));
    EXPECT_FALSE(models.syncIfNeeded(false).updated);
    EXPECT_EQ(server.requests().size(), 1);

    // Stale: asked with the entity tag; not modified changes the check time and address only.
    time->advance(std::chrono::seconds(2));
    // 299 + 2 = 301 seconds since the last check, just past the 300 second window.
    synced = models.syncIfNeeded(false);
    EXPECT_FALSE(synced.updated);
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[1].headers.value("if-none-match"), "\"e1\"");
    // The expected record is a copy with one field changed, so this comparison also proves that
    // the tag, the download time, the version and the origin survived the 304.
    VantoAIModelSyncMeta checked = downloaded;
    checked.lastCheckedAt = now();
    EXPECT_EQ(synced.meta, checked);
    EXPECT_EQ(VantoAIModelSyncMeta::decode(FileTesting::readFile(models.metaFilePath())), checked);
    EXPECT_EQ(FileTesting::readFile(models.modelsFilePath()), catalogue);

    // Forced: no entity tag sent; a reply without one keeps the old tag.
    time->advance(std::chrono::seconds(1));
    // One second after the last check the catalogue is still fresh, so the flag alone causes this
    // request. Leaving out the tag matters: with it the server could answer 304, and a forced sync
    // would bring no new body.
    synced = models.syncIfNeeded(true);
    EXPECT_TRUE(synced.updated);
    EXPECT_FALSE(server.requests().value(2).headers.contains("if-none-match"));
    EXPECT_EQ(synced.meta.etag, u"\"e1\""_s);
    EXPECT_EQ(synced.meta.lastSyncedAt, now());

    // A new registry starts from the files.
    const VantoAIModelRegistry::Current reloaded = registry().loadCurrent();
    // The new registry has seen no sync, so equal values show that both files together carry the
    // full state.
    EXPECT_EQ(reloaded.meta, synced.meta);
    EXPECT_EQ(reloaded.document, synced.document);
}

TEST_F(AIModelRegistry, BadDownloadsChangeNothing)
{
    server.route("GET", u"/models.json"_s, catalogueReply());
    VantoAIModelRegistry models = registry();
    // A good download has to come first; without stored files there would be nothing that a bad
    // one could damage.
    ASSERT_TRUE(models.syncIfNeeded(false).updated);
    const QByteArray storedMeta = FileTesting::readFile(models.metaFilePath());

    quint16 gonePort = 0;
    {
        // The server is destroyed at the end of this block, which leaves a port number where
        // nothing is expected to listen.
        const LocalHttpServer gone;
        gonePort = gone.port();
    }
    // Each reply has one reason to be refused. The 500 carries a good catalogue, so the status
    // decides. The large one is valid JSON, as leading spaces are allowed, so its size of over 9
    // MiB decides. The one without models decodes well and is refused for being empty.
    const std::pair<const char *, Response> replies[] = {
        {"empty object", {.contentType = "application/json", .body = "{}"}},
        {"no models", {.contentType = "application/json", .body = Fixtures::bytes(Fixtures::document({}))}},
        {"one bad model", {.contentType = "application/json",
                           .body = Fixtures::bytes(Fixtures::document({QJsonObject{{u"id"_s, u"x"_s}}}))}},
        {"server error", {.status = 500, .body = catalogue}},
        {"too large", {.contentType = "application/json", .body = QByteArray(9 * 1024 * 1024, ' ') + catalogue}},
    };
    for (const auto &[name, reply] : replies) {
        server.route("GET", u"/models.json"_s, reply);
        // Forced, since the catalogue was fetched just now: an unforced sync would skip the
        // request and every case would pass without being tried.
        const VantoAIModelRegistry::SyncResult result = models.syncIfNeeded(true);
        EXPECT_FALSE(result.updated) << name;
        EXPECT_EQ(result.document.models.value(0).id, u"m"_s) << name;
        EXPECT_EQ(FileTesting::readFile(models.modelsFilePath()), catalogue) << name;
        EXPECT_EQ(FileTesting::readFile(models.metaFilePath()), storedMeta) << name;
    }

    // No server, or an address the catalogue may not come from: nothing asked, nothing changed.
    const qsizetype asked = server.requests().size();
    // A port without a server, a scheme other than HTTP on the running server's host and port, and
    // text that is no address. These registries use the same cache folder, so a wrong write would
    // show in the record below.
    for (const QString &address : {u"http://127.0.0.1:%1/models.json"_s.arg(gonePort),
                                   server.url(u"/models.json"_s).replace(u"http:"_s, u"ftp:"_s), u"not an address"_s}) {
        VantoAIModelRegistry elsewhere = registry(address);
        EXPECT_FALSE(elsewhere.syncIfNeeded(true).updated) << address.toStdString();
    }
    EXPECT_EQ(server.requests().size(), asked);
    EXPECT_EQ(FileTesting::readFile(models.metaFilePath()), storedMeta);
}

TEST_F(AIModelRegistry, CacheFilesAndTheirFallbacks)
{
    // `QFile` does not create missing folders, so the cache folder must exist before the first
    // write.
    QDir().mkpath(cache);
    VantoAIModelRegistry models = registry();
    // Opening with `WriteOnly` empties an existing file, so each call replaces the content, and
    // the destructor closes it before anyone reads. A failed `ASSERT_TRUE` leaves only this
    // lambda; the test is marked as failed but goes on.
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };

    // A catalogue without its record: read as the local cache, asked again without a tag.
    write(models.modelsFilePath(), catalogue);
    VantoAIModelRegistry::Current current = models.loadCurrent();
    EXPECT_EQ(current.meta.origin, VantoAICatalogOrigin::localCache);
    EXPECT_EQ(current.meta.etag, std::nullopt);
    EXPECT_EQ(current.meta.catalogVersion, u"v1"_s);
    EXPECT_FALSE(QFile::exists(models.metaFilePath()));

    // A record with a tag beside a catalogue without models, or a truncated one: the built-in
    // catalogue, and the record is not its own.
    const VantoAIModelSyncMeta record{u"\"old\""_s, now(), now(), u"https://x.test"_s, u"v0"_s, VantoAICatalogOrigin::remote};
    write(models.metaFilePath(), Json::encodePretty(record.toJson()));
    // If the old tag were kept with the built-in catalogue, the next conditional request could be
    // answered with 304, and the built-in one would stay in use although the server has a newer
    // one.
    for (const QByteArray &bad : {Fixtures::bytes(Fixtures::document({})), catalogue.left(catalogue.size() / 2)}) {
        write(models.modelsFilePath(), bad);
        current = registry().loadCurrent();
        EXPECT_EQ(current.meta.origin, VantoAICatalogOrigin::bundled);
        EXPECT_EQ(current.meta.etag, std::nullopt);
        EXPECT_EQ(current.document, VantoAIModelRegistry::loadBundledFallback());
    }

    // A record is used as stored, whatever its origin says.
    write(models.modelsFilePath(), catalogue);
    // The record names another address and version `v0` while the catalogue beside it says `v1`;
    // neither is corrected on loading.
    EXPECT_EQ(registry().loadCurrent().meta, record);
}

TEST_F(AIModelRegistry, FreshnessWindow)
{
    QDir().mkpath(cache);
    // The test counts requests and does not look at results, so a reply without a body is enough.
    server.route("GET", u"/models.json"_s, Response{.status = 304});
    struct Case {
        const char *name;
        QString lastCheckedAt;
        bool asks;
    };
    const QDateTime t = time->now();
    // The window is 300 seconds even when the catalogue asks for 60, so 120 seconds is still
    // fresh. A date with fractional seconds is only 10 seconds old, yet it is treated like
    // `yesterday`: not readable, so the server is asked. A future date counts as fresh.
    const Case cases[] = {
        {"120 s ago, time to live 60", Json::formatDate(t.addSecs(-120)), false},
        {"301 s ago", Json::formatDate(t.addSecs(-301)), true},
        {"fractional seconds", Json::formatDate(t.addSecs(-10), Json::DatePrecision::FractionalSeconds), true},
        {"in the future", Json::formatDate(t.addSecs(3600)), false},
        {"not a date", u"yesterday"_s, true},
    };
    for (const Case &c : cases) {
        VantoAIModelRegistry models = registry();
        QFile(models.modelsFilePath()).remove();
        QFile file(models.modelsFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(catalogue);
        // Closed before the sync, because `QFile` buffers writes and the registry would otherwise
        // read a short or empty file.
        file.close();
        const VantoAIModelSyncMeta record{u"e"_s, c.lastCheckedAt, c.lastCheckedAt, server.url(u"/models.json"_s), u"v1"_s,
                                          VantoAICatalogOrigin::remote};
        QFile meta(models.metaFilePath());
        ASSERT_TRUE(meta.open(QIODevice::WriteOnly | QIODevice::Truncate));
        meta.write(Json::encodePretty(record.toJson()));
        meta.close();

        const qsizetype before = server.requests().size();
        models.syncIfNeeded(false);
        // Compared with the count taken before this case, since the server keeps the requests of
        // the earlier ones.
        EXPECT_EQ(server.requests().size() - before, c.asks ? 1 : 0) << c.name;
    }
}

TEST_F(AIModelRegistry, CatalogueAddress)
{
    Platform::UserDefaults defaults = Platform::UserDefaults::standard();
    // The steps below add one source at a time, from weakest to strongest: built-in address,
    // stored setting, environment variable, argument. Each new one must win over those before it.
    EXPECT_EQ(VantoAIModelRegistry::resolvedCatalogURL(std::nullopt), VantoAIModelRegistry::defaultCatalogURL());
    EXPECT_TRUE(VantoAIModelRegistry::defaultCatalogURL().startsWith(u"https://"_s));
    EXPECT_TRUE(VantoAIModelRegistry::defaultCatalogURL().endsWith(u"/api/v1/ai/models.json"_s));
    ASSERT_TRUE(defaults.setValue(VantoAIModelRegistry::catalogURLDefaultsKey(), u" https://defaults.test/m.json\n"_s));
    // A blank argument counts as none, and the stored address loses its surrounding space and line
    // break.
    EXPECT_EQ(VantoAIModelRegistry::resolvedCatalogURL(u"  "_s), u"https://defaults.test/m.json"_s);
    environment.set("TAVENMOOR_AI_MODELS_URL", " https://env.test/m.json ");
    EXPECT_EQ(VantoAIModelRegistry::resolvedCatalogURL(std::nullopt), u"https://env.test/m.json"_s);
    EXPECT_EQ(VantoAIModelRegistry::resolvedCatalogURL(u" https://o.test/m.json "_s), u"https://o.test/m.json"_s);
    // Takes the stored address away again, so that it cannot affect code that reads the same
    // settings later.
    defaults.remove(VantoAIModelRegistry::catalogURLDefaultsKey());
}

TEST_F(AIModelRegistry, DiscoversLocalModels)
{
    // One catalogue id carries the provider prefix and the other does not, so both ways of
    // matching a found model are tried.
    QJsonObject known = Fixtures::model(u"ollama/llama3.2"_s, u"ollama"_s);
    known.insert(u"displayName"_s, u"Llama 3.2"_s);
    QJsonObject bare = Fixtures::model(u"qwen2.5-7b"_s, u"lmstudio"_s);
    catalogue = Fixtures::bytes(Fixtures::document({known, bare}));
    QDir().mkpath(cache);
    QFile file(cache + u"/models.json"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(catalogue);
    file.close();

    LocalHttpServer ollama;
    LocalHttpServer lmStudio;
    ollama.route("GET", u"/api/tags"_s,
                 Response{.contentType = "application/json",
                          .body = R"({"models":[{"name":"llama3.2","size":2019393189.7},{"name":""},{"name":"big","size":1e30},{"name":"x","size":"3"}]})"});
    lmStudio.route("GET", u"/v1/models"_s,
                   Response{.contentType = "application/json", .body = R"({"data":[{"id":"qwen2.5-7b"},{"id":"other"}]})"});
    VantoAIModelRegistry models = registry();
    // Both addresses end in a slash here. The recorded targets further down show that the paths
    // are still joined with a single one.
    const QList<VantoAIDiscoveredLocalModel> found =
        models.discoverLocalModels(ollama.baseUrl() + u"/"_s, lmStudio.url(u"/v1/"_s));
    // Three from Ollama, then two from LM Studio: the entry with the empty name is dropped, and
    // the order of the servers is kept.
    ASSERT_EQ(found.size(), 5);
    EXPECT_EQ(found[0].id, u"ollama/llama3.2"_s);
    EXPECT_EQ(found[0].apiModelId, u"llama3.2"_s);
    EXPECT_EQ(found[0].displayName, u"Llama 3.2"_s);
    // The fraction is cut off, not rounded: 2019393189.7 gives 2019393189.
    EXPECT_EQ(found[0].sizeBytes, 2019393189);
    EXPECT_EQ(found[0].catalogMatch->id, u"ollama/llama3.2"_s);
    // 1e30 does not fit a 64-bit integer, and the size of the next entry is text. Such a size is
    // left unset, but the model itself is kept.
    EXPECT_EQ(found[1].sizeBytes, std::nullopt);
    EXPECT_EQ(found[1].displayName, u"big (Ollama)"_s);
    EXPECT_EQ(found[2].sizeBytes, std::nullopt);
    EXPECT_EQ(found[3].id, u"lmstudio/qwen2.5-7b"_s);
    EXPECT_EQ(found[3].providerId, u"lmstudio"_s);
    // Found by its bare name once the prefixed one is not in the catalogue.
    EXPECT_EQ(found[3].catalogMatch->id, u"qwen2.5-7b"_s);
    EXPECT_EQ(found[4].displayName, u"other (LM Studio)"_s);
    EXPECT_EQ(found[4].catalogMatch, std::nullopt);
    EXPECT_EQ(ollama.targets(), QStringList{u"/api/tags"_s});
    EXPECT_EQ(lmStudio.targets(), QStringList{u"/v1/models"_s});

    // One element that is not an object spoils the list; a slow server gives nothing.
    ollama.route("GET", u"/api/tags"_s, Response{.contentType = "application/json", .body = R"({"models":[{"name":"a"},1]})"});
    lmStudio.route("GET", u"/v1/models"_s,
                   Response{.contentType = "application/json", .body = R"({"data":[{"id":"late"}]})", .delayMs = 5000});
    // The valid entry `a` is lost together with the number beside it, and the other server's
    // reply, held back for 5 seconds, comes too late to count.
    EXPECT_TRUE(models.discoverLocalModels(ollama.baseUrl(), lmStudio.url(u"/v1"_s)).isEmpty());
}

TEST_F(AIModelRegistry, HugeListsAreCut)
{
    QJsonArray many;
    for (int i = 0; i < 2500; ++i)
        many.append(Fixtures::model(u"m%1"_s.arg(i), u"openai"_s));
    catalogue = Fixtures::bytes(Fixtures::document(many));
    server.route(u"/models.json"_s, catalogueReply());
    VantoAIModelRegistry models = registry();
    const VantoAIModelRegistry::SyncResult synced = models.syncIfNeeded(true);
    ASSERT_TRUE(synced.updated);
    // The first 2000 of the 2500 are kept, `m0` to `m1999`. The download still succeeds; a long
    // list is shortened, not refused.
    EXPECT_EQ(synced.document.models.size(), 2000);
    EXPECT_EQ(synced.document.models.last().id, u"m1999"_s);
    // The same limit holds when the catalogue is loaded again after the sync.
    EXPECT_EQ(models.loadCurrent().document.models.size(), 2000);

    // A server listing 130,000 models gives its first 500.
    QByteArray tags = R"({"models":[)";
    for (int i = 0; i < 130'000; ++i)
        tags += (i ? ",{\"name\":\"m" : "{\"name\":\"m") + QByteArray::number(i) + "\"}";
    tags += "]}";
    LocalHttpServer ollama;
    ollama.route("GET", u"/api/tags"_s, Response{.contentType = "application/json", .body = tags});
    // No server is expected at the second address, so the 500 entries, `m0` to `m499`, come from
    // Ollama alone.
    const QList<VantoAIDiscoveredLocalModel> found = models.discoverLocalModels(ollama.baseUrl(), u"http://127.0.0.1:9"_s);
    ASSERT_EQ(found.size(), 500);
    EXPECT_EQ(found.last().apiModelId, u"m499"_s);
}
