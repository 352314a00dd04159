/*
 * Checks the catalogue's data types without a server or files: decoding and encoding, lookups,
 * filtering, memory fit, prices and language fallback. Most inputs start as a valid fixture model
 * in JSON, get a small change and go through `VantoAIModelCatalogDocument::decode`, so a result
 * can be traced to that change. The memory, price and text checks build their values directly
 * instead. No state is shared between the tests.
 */
#include "AICatalogFixtures.h"
#include "VantoKit/AI/VantoAIModelCatalogDocument.h"
#include "VantoKit/AI/VantoAIModelSyncMeta.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;
namespace Fixtures = AICatalogFixtures;

namespace {

// The document with one change made to its first model.
QByteArray withFirstModel(const std::function<void(QJsonObject &)> &change)
{
    // The model is valid before `change` runs, so a failed decode can only come from the change
    // itself.
    QJsonObject model = Fixtures::model(u"m"_s);
    change(model);
    return Fixtures::bytes(Fixtures::document({model}));
}

// Turns a `Json::DecodeError` into false. Another exception type is not caught and fails the test,
// so false means an orderly refusal and not some other breakdown.
bool catalogDecodes(const QByteArray &bytes)
{
    try {
        VantoAIModelCatalogDocument::decode(bytes);
        return true;
    } catch (const Json::DecodeError &) {
        return false;
    }
}

// Builds a spec by hand, without decoding. With `withSpecs` false the whole `localSpecs` is unset,
// which is a different case from specs that are there but hold no numbers.
VantoAIModelSpec localModel(std::optional<double> minRam, std::optional<double> recommendedRam,
                            const QString &deployment = u"local"_s, bool withSpecs = true)
{
    VantoAIModelSpec model;
    model.deployment = deployment;
    if (withSpecs)
        model.localSpecs = VantoAILocalModelSpecs{.minRamGb = minRam, .recommendedRamGb = recommendedRam};
    return model;
}

} // namespace

TEST(AIModelCatalog, ReadsAndWritesBackEveryKey)
{
    // Four keys are left out here, and `license` is null. Decoding must accept both forms of a
    // missing optional value.
    QJsonObject bare = Fixtures::model(u"bare"_s);
    for (const QString &key : {u"pricing"_s, u"performance"_s, u"localSpecs"_s, u"releaseDate"_s})
        bare.remove(key);
    bare.insert(u"license"_s, QJsonValue::Null);
    const QJsonObject source = Fixtures::document({Fixtures::model(u"full"_s), bare});

    const VantoAIModelCatalogDocument document = VantoAIModelCatalogDocument::decode(Fixtures::bytes(source));
    ASSERT_EQ(document.models.size(), 2);
    EXPECT_EQ(document.models[0].localSpecs->minRamGb, 8.0);
    EXPECT_EQ(document.models[0].performance->ttftMsEstimate, 400);
    EXPECT_EQ(document.providers[1].description.en, u"A provider"_s);

    // A null that was read is not written back, so the expected text has to lose the key before
    // the two encodings are compared.
    bare.remove(u"license"_s);
    const QJsonObject written = document.toJson();
    EXPECT_EQ(Json::encodeCompact(written), Json::encodeCompact(Fixtures::document({Fixtures::model(u"full"_s), bare})));
    // Written and read again, it is the same document.
    EXPECT_EQ(VantoAIModelCatalogDocument::decode(Json::encodeCompact(written)), document);
}

TEST(AIModelCatalog, OneBadEntryFailsTheWholeDocument)
{
    using Change = std::function<void(QJsonObject &)>;
    // Every row breaks one rule, and its name is printed if the decode passes after all. 1e19 is a
    // whole number but lies above the largest signed 64-bit value, about 9.22e18.
    const std::pair<const char *, Change> bad[] = {
        {"aliases missing", [](QJsonObject &m) { m.remove(u"aliases"_s); }},
        {"aliases null", [](QJsonObject &m) { m.insert(u"aliases"_s, QJsonValue::Null); }},
        {"contextWindow 3.5", [](QJsonObject &m) { m.insert(u"contextWindow"_s, 3.5); }},
        {"contextWindow beyond 64 bits", [](QJsonObject &m) { m.insert(u"contextWindow"_s, 1e19); }},
        {"summary without tr", [](QJsonObject &m) { m.insert(u"summary"_s, QJsonObject{{u"en"_s, u"x"_s}}); }},
        {"snake-case key",
         [](QJsonObject &m) { m.insert(u"api_model_id"_s, m.take(u"apiModelId"_s)); }},
        {"flag as number",
         [](QJsonObject &m) {
             // `QJsonObject::value` returns a copy, so the nested object is taken out, changed and
             // put back; changing the copy alone would leave the model valid.
             QJsonObject capabilities = m.value(u"capabilities"_s).toObject();
             capabilities.insert(u"vision"_s, 1);
             m.insert(u"capabilities"_s, capabilities);
         }},
        {"text where a number goes", [](QJsonObject &m) { m.insert(u"defaultTemperature"_s, u"0.7"_s); }},
        {"object where a list goes", [](QJsonObject &m) { m.insert(u"tags"_s, QJsonObject{}); }},
        {"pricing without currency",
         [](QJsonObject &m) { m.insert(u"pricing"_s, QJsonObject{{u"freeTierAvailable"_s, true}}); }},
    };
    for (const auto &[name, change] : bad)
        EXPECT_FALSE(catalogDecodes(withFirstModel(change))) << name;

    // The accepted neighbours of the rows above: an empty list is fine where a missing or null one
    // is not, 3.0 counts as a whole number where 3.5 does not, and a document may hold no models.
    EXPECT_TRUE(catalogDecodes(withFirstModel([](QJsonObject &m) { m.insert(u"aliases"_s, QJsonArray{}); })));
    EXPECT_TRUE(catalogDecodes(withFirstModel([](QJsonObject &m) { m.insert(u"contextWindow"_s, 3.0); })));
    EXPECT_TRUE(catalogDecodes(Fixtures::bytes(Fixtures::document({}))));
    QJsonObject noSource = Fixtures::document({});
    noSource.remove(u"source"_s);
    // A missing key, a wrong top-level type, cut-off text and no bytes must all end in the same
    // exception type, so callers need to catch just that one.
    for (const QByteArray &notADocument : {Fixtures::bytes(noSource), QByteArray("[]"), QByteArray("{"), QByteArray()})
        EXPECT_FALSE(catalogDecodes(notADocument)) << notADocument.toStdString();
}

TEST(AIModelCatalog, SyncRecordIsStrictAboutItsOrigin)
{
    // Just these two keys are given. The other fields stay unset and are left out again on
    // writing, not written as null.
    const VantoAIModelSyncMeta minimal = VantoAIModelSyncMeta::decode(R"({"sourceUrl":"https://x.test","origin":"localCache"})");
    EXPECT_EQ(minimal, (VantoAIModelSyncMeta{.sourceUrl = u"https://x.test"_s, .origin = VantoAICatalogOrigin::localCache}));
    EXPECT_EQ(Json::encodeCompact(minimal.toJson()), R"({"origin":"localCache","sourceUrl":"https://x.test"})");

    const VantoAIModelSyncMeta full{u"\"e1\""_s, u"2026-01-01T00:00:00Z"_s, u"2026-01-02T00:00:00Z"_s,
                                    u"https://x.test"_s, u"v1"_s, VantoAICatalogOrigin::remote};
    EXPECT_EQ(VantoAIModelSyncMeta::decode(Json::encodeCompact(full.toJson())), full);

    // In order: an unknown origin, a known one in the wrong case, a missing address, and a tag
    // that is not text. Decoding throws on a bad origin, while `fromRawValue` below returns no
    // value for it.
    for (const char *bad : {R"({"sourceUrl":"u","origin":"cloud"})", R"({"sourceUrl":"u","origin":"Remote"})",
                            R"({"origin":"remote"})", R"({"sourceUrl":"u","origin":"remote","etag":1})"})
        EXPECT_THROW(VantoAIModelSyncMeta::decode(bad), Json::DecodeError) << bad;
    EXPECT_EQ(VantoAICatalogOrigins::fromRawValue(u"bundled"_s), VantoAICatalogOrigin::bundled);
    EXPECT_EQ(VantoAICatalogOrigins::fromRawValue(u"cloud"_s), std::nullopt);
}

TEST(AIModelCatalog, Lookups)
{
    QJsonObject first = Fixtures::model(u"first"_s);
    // The alias collides with the next model's id except for case, which sets up the precedence
    // check below.
    first.insert(u"aliases"_s, QJsonArray{u"Second"_s});
    QJsonObject second = Fixtures::model(u"second"_s);
    QJsonObject blank = Fixtures::model(u" "_s);
    QJsonObject accented = Fixtures::model(u"ÉCLAIR"_s);
    const VantoAIModelCatalogDocument document =
        VantoAIModelCatalogDocument::decode(Fixtures::bytes(Fixtures::document({first, second, blank, accented})));

    // Keys are trimmed and compared without regard to case, also outside ASCII, as the accented
    // pair shows. The search goes model by model and tries all names of one before moving on, so
    // `second` stops at `first`. `FIRST-api` is found although it is neither that model's id nor
    // its alias. A blank key finds nothing, even with a model whose id is a space.
    const std::pair<QString, std::optional<QString>> models[] = {
        {u"  SECOND-API\n"_s, u"second"_s},
        // An earlier model's alias wins over a later model's id.
        {u"second"_s, u"first"_s},
        {u"FIRST-api"_s, u"first"_s},
        {u"éclair"_s, u"ÉCLAIR"_s},
        {u"   "_s, std::nullopt},
        {u"third"_s, std::nullopt},
    };
    for (const auto &[key, id] : models) {
        const std::optional<VantoAIModelSpec> found = document.model(key);
        EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, id) << key.toStdString();
    }

    // Provider lookup ignores case too but does not trim, unlike the model lookup: a leading space
    // is enough to miss.
    EXPECT_EQ(document.provider(u"OLLAMA"_s)->id, u"ollama"_s);
    EXPECT_FALSE(document.provider(u" ollama"_s));
    EXPECT_FALSE(document.provider(u""_s));
}

TEST(AIModelCatalog, ModelFilter)
{
    QJsonObject vision = Fixtures::model(u"vision"_s, u"OpenAI"_s);
    // This model differs from the two plain ones in five ways: it is from OpenAI under a
    // differently cased name, can see, cannot call tools, runs in the cloud and has `Coding` with
    // a capital as its use.
    QJsonObject capabilities = vision.value(u"capabilities"_s).toObject();
    capabilities.insert(u"vision"_s, true);
    capabilities.insert(u"toolCalling"_s, false);
    vision.insert(u"capabilities"_s, capabilities);
    vision.insert(u"deployment"_s, u"cloud"_s);
    vision.insert(u"recommendedFor"_s, QJsonArray{u"Coding"_s});
    const VantoAIModelCatalogDocument document = VantoAIModelCatalogDocument::decode(
        Fixtures::bytes(Fixtures::document({Fixtures::model(u"a"_s), vision, Fixtures::model(u"b"_s, u"ollama"_s)})));

    // Reduces each result to its ids, so one comparison checks both which models pass and that
    // they keep the document's order.
    const auto ids = [&](std::optional<QString> provider, std::optional<QString> deployment,
                         std::optional<QString> use, bool tools, bool needsVision) {
        QStringList result;
        for (const VantoAIModelSpec &model : document.modelsMatching(provider, deployment, use, tools, needsVision))
            result.append(model.id);
        return result;
    };
    // An empty deployment filters nothing, just like no value.
    EXPECT_EQ(ids(std::nullopt, u""_s, std::nullopt, false, false), QStringList({u"a"_s, u"vision"_s, u"b"_s}));
    EXPECT_EQ(ids(u"openai"_s, std::nullopt, std::nullopt, false, false), QStringList({u"a"_s, u"vision"_s}));
    EXPECT_EQ(ids(std::nullopt, u"LOCAL"_s, std::nullopt, false, false), QStringList({u"a"_s, u"b"_s}));
    // The use is matched with its case, unlike provider and deployment: `Coding` on the `vision`
    // model does not answer to `coding`.
    EXPECT_EQ(ids(std::nullopt, std::nullopt, u"coding"_s, false, false), QStringList({u"a"_s, u"b"_s}));
    EXPECT_EQ(ids(std::nullopt, std::nullopt, std::nullopt, true, false), QStringList({u"a"_s, u"b"_s}));
    EXPECT_EQ(ids(u"openai"_s, std::nullopt, std::nullopt, false, true), QStringList({u"vision"_s}));
}

TEST(AIModelCatalog, RamFitFreeTestAndLanguages)
{
    struct Case {
        VantoAIModelSpec model;
        double hostRam;
        VantoAIRamFit fit;
    };
    // Without numbers the limits are 8 and 12: 12 is comfortable, 11.9 and 8 are tight, 7.9
    // exceeds. NaN fails every comparison and must land in `exceeds`. The recommended amount is
    // tested before the minimum, so 16 and 8 with 10 on the host is comfortable. Missing specs, or
    // a deployment with a stray space, give `cloud` however large the host is.
    const Case cases[] = {
        {localModel(std::nullopt, std::nullopt), 12, VantoAIRamFit::comfortable},
        {localModel(std::nullopt, std::nullopt), 11.9, VantoAIRamFit::tight},
        {localModel(std::nullopt, std::nullopt), 8, VantoAIRamFit::tight},
        {localModel(std::nullopt, std::nullopt), 7.9, VantoAIRamFit::exceeds},
        {localModel(std::nullopt, std::nullopt), std::nan(""), VantoAIRamFit::exceeds},
        {localModel(16, 8), 10, VantoAIRamFit::comfortable},
        {localModel(4, std::nullopt), 5.9, VantoAIRamFit::tight},
        {localModel(4, 6, u"cloud"_s), 64, VantoAIRamFit::cloud},
        {localModel(4, 6, u"LOCAL"_s, false), 64, VantoAIRamFit::cloud},
        {localModel(4, 6, u" local"_s), 64, VantoAIRamFit::cloud},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.model.ramFit(c.hostRam), c.fit) << c.hostRam << ' ' << c.model.deployment.toStdString();
    EXPECT_EQ(VantoAIRamFits::rawValue(VantoAIRamFit::exceeds), u"exceeds"_s);
    EXPECT_EQ(VantoAIRamFits::fromRawValue(u"Tight"_s), std::nullopt);

    // A price of zero is free, and so is a missing input or output price. A free tier does not
    // outweigh an output price of 0.1, and the cached input price is not counted.
    EXPECT_TRUE((VantoAIModelPricing{.inputPer1M = 0}.isFree()));
    EXPECT_FALSE((VantoAIModelPricing{.outputPer1M = 0.1, .freeTierAvailable = true}.isFree()));
    EXPECT_TRUE((VantoAIModelPricing{.cachedInputPer1M = 3}.isFree()));

    // The first value is Turkish, the second English. An empty text counts as missing and falls
    // back to the other language; a language with no text of its own, such as German, gets the
    // English one.
    const VantoAILocalizedText onlyEnglish{u""_s, u"Hello"_s};
    const VantoAILocalizedText onlyTurkish{u"Merhaba"_s, u""_s};
    const VantoAILocalizedText both{u"Merhaba"_s, u"Hello"_s};
    EXPECT_EQ(onlyEnglish.resolved(VantoLanguage::tr), u"Hello"_s);
    EXPECT_EQ(onlyTurkish.resolved(VantoLanguage::en), u"Merhaba"_s);
    EXPECT_EQ(both.resolved(VantoLanguage::de), u"Hello"_s);
    EXPECT_EQ(both.resolved(VantoLanguage::tr), u"Merhaba"_s);
    // Lists follow the same rule: the empty Turkish list gives way to the English one.
    EXPECT_EQ((VantoAILocalizedList{{}, {u"a"_s}}.resolved(VantoLanguage::tr)), QStringList{u"a"_s});
}
