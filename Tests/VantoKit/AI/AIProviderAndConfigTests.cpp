/*
 * Checks the provider list, the client configuration and the error texts, without sending a
 * request. Provider names must survive the trip to text and back, and configurations the trip
 * through JSON, while near misses are refused. Names, addresses and messages depend on the
 * language and on environment variables, so these tests hold a `LanguageEnvironment` while they
 * compare them.
 */
#include "Platform/Formats/Json.h"
#include "Support/LanguageEnvironment.h"
#include "VantoKit/AI/VantoAIClientError.h"
#include "VantoKit/AI/VantoAIConfig.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Error = VantoAIClientError;

TEST(AIProviders, RawValuesMatchExactlyAndListInOrder)
{
    // The order is part of the contract, so adding a provider in front of these or swapping them
    // breaks the test.
    const auto cases = VantoAIProviders::allCases();
    EXPECT_EQ(cases[0], VantoAIProvider::ollamaLocal);
    EXPECT_EQ(cases[1], VantoAIProvider::openAI);
    EXPECT_EQ(cases[2], VantoAIProvider::tavenmoorCredits);
    EXPECT_EQ(VantoAIProviders::fromRawValue(u"openAI"_s), VantoAIProvider::openAI);
    // Matching is exact, with no folding of case, and empty text is no provider either.
    for (const QString &text : {u"OllamaLocal"_s, u"openai"_s, u""_s})
        EXPECT_EQ(VantoAIProviders::fromRawValue(text), std::nullopt) << text.toStdString();
    for (const VantoAIProvider provider : cases)
        EXPECT_EQ(VantoAIProviders::fromRawValue(VantoAIProviders::rawValue(provider)), provider);
}

TEST(AIProviders, NamesAndDefaults)
{
    LanguageEnvironment environment("en");
    // The base has a path and a closing slash; the path must be kept, and joining must not double
    // the slash.
    environment.set("TAVENMOOR_API_URL", "http://127.0.0.1:9/gw/");
    EXPECT_EQ(VantoAIProviders::defaultEndpoint(VantoAIProvider::tavenmoorCredits),
              u"http://127.0.0.1:9/gw/v1/ai/chat/completions"_s);
    EXPECT_EQ(VantoAIProviders::defaultEndpoint(VantoAIProvider::openAI), u"https://api.openai.com/v1/chat/completions"_s);
    // The language passed in wins over the English environment, which the call without one below
    // uses.
    EXPECT_EQ(VantoAIProviders::displayName(VantoAIProvider::tavenmoorCredits, VantoLanguage(VantoLanguage::tr)),
              u"Tavenmoor Kredisi (tavenmoor.com)"_s);
    EXPECT_EQ(VantoAIProviders::displayName(VantoAIProvider::ollamaLocal), u"Local Ollama (100% Offline)"_s);

    EXPECT_EQ(VantoAIConfig::make(VantoAIProvider::ollamaLocal),
              (VantoAIConfig{VantoAIProvider::ollamaLocal, u"http://127.0.0.1:11434/api/chat"_s, u"llama3.2"_s}));
    // An empty address that is given on purpose is kept as it is; the default is filled in only
    // when the argument is left out, as in the call above.
    const VantoAIConfig openAI = VantoAIConfig::make(VantoAIProvider::openAI, u""_s);
    EXPECT_EQ(openAI.endpointURL, u""_s);
    EXPECT_EQ(openAI.model, u"gpt-4o-mini"_s);
}

TEST(AIProviders, ConfigJsonIsStrict)
{
    // The model is empty on purpose: an empty text is a valid value, while a missing key or a null
    // is refused below.
    const VantoAIConfig config{VantoAIProvider::tavenmoorCredits, u"https://x/y"_s, u""_s};
    EXPECT_EQ(VantoAIConfig::fromJson(config.toJson()), config);

    // Each text is well-formed JSON with one fault: a missing model, a provider in the wrong case,
    // a number as address, a null model.
    const char *bad[] = {
        R"({"provider":"openAI","endpointURL":"https://x"})",
        R"({"provider":"OpenAI","endpointURL":"https://x","model":"m"})",
        R"({"provider":"openAI","endpointURL":3,"model":"m"})",
        R"({"provider":"openAI","endpointURL":"https://x","model":null})",
    };
    for (const char *text : bad)
        EXPECT_THROW(VantoAIConfig::fromJson(Json::parse(text).toObject()), Json::DecodeError) << text;
}

TEST(AIClientErrors, TextsInBothLanguages)
{
    LanguageEnvironment environment("en");
    const VantoLanguage en(VantoLanguage::en);
    const VantoLanguage tr(VantoLanguage::tr);
    struct Case {
        Error error;
        VantoLanguage language;
        QString text;
    };
    // A blank app name becomes `This app`, and other names are trimmed. A detail is added in
    // parentheses only if something is left after trimming, so a blank one leaves no empty pair.
    // The HTTP text keeps its colon and space even when the body is empty.
    const Case cases[] = {
        {Error::appBudgetExceeded(u"  "_s, std::nullopt), en,
         u"This app reached its Tavenmoor credit spending limit. Increase or remove the limit from the Credits menu or "
         "tavenmoor.com/en/usage, or switch to your own API key / local Ollama."_s},
        {Error::appBudgetExceeded(u" Notes "_s, u" over cap "_s), tr,
         u"Notes için belirlediğiniz Tavenmoor kredi harcama limitine ulaşıldı. Üst çubuktaki Kredi menüsünden veya "
         "tavenmoor.com/kullanim sayfasından limiti artırabilir ya da kendi API anahtarınıza / yerel Ollama'ya "
         "geçebilirsiniz. (over cap)"_s},
        {Error::insufficientCredits(u"  "_s), en,
         u"Insufficient Tavenmoor Credits. Top up at tavenmoor.com/en/credits or switch to your own API key / local Ollama."_s},
        {Error::httpError(500, u""_s), tr, u"HTTP 500: "_s},
        {Error::invalidEndpoint(), tr, u"Geçersiz AI uç noktası adresi."_s},
        {Error::missingAPIKey(), en, u"API key or Tavenmoor credit token is required for this provider."_s},
        {Error::emptyResponse(), en, u"Provider returned an empty response."_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.error.localizedDescription(c.language), c.text);

    EXPECT_EQ(Error::emptyResponse().errorDescription(), u"Provider returned an empty response."_s);
    // The language is looked up when the text is asked for, so a change in the running process
    // shows at once.
    environment.set("LANGUAGE", "tr");
    EXPECT_EQ(Error::emptyResponse().errorDescription(), u"Sağlayıcı boş yanıt döndürdü."_s);
}
