/*
 * Checks how rows of the unified model list turn into a configuration of provider, endpoint and
 * model. Quick picks search the rows by tier, the active label and the selection mark compare the
 * stored model name with the rows, and applying a row works out the endpoint from the catalogue's
 * provider entries. Some tests build rows by hand to isolate one rule, others take them from
 * VantoUnifiedCatalogBuilder. Tests that expect the gateway set TAVENMOOR_API_URL first, because
 * its address is formed from that variable.
 */
#include "Support/LanguageEnvironment.h"
#include "VantoKit/AI/VantoAIModelRegistry.h"
#include "VantoKit/AISettings/VantoAIModelSelection.h"
#include "VantoKit/AISettings/VantoUnifiedCatalogBuilder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Row = VantoUnifiedModelRowItem;
using Tier = VantoAIQuickPickTier;
using Provider = VantoAIProvider;
namespace Selection = VantoAIModelSelection;

namespace {

// The display name is the id in capitals, so an expected label such as "OLLAMA/QWEN" proves that
// the text came from the row and not from the stored model name.
Row row(const QString &id, const QString &apiModelId, const QString &providerId, bool local = false,
        bool installed = false, std::optional<QString> ollamaTag = std::nullopt)
{
    Row r;
    r.id = id;
    r.apiModelId = apiModelId;
    r.displayName = id.toUpper();
    r.providerId = providerId;
    r.isLocal = local;
    r.isInstalledLocally = installed;
    r.ollamaTag = ollamaTag;
    return r;
}

VantoAIProviderSpec providerEntry(const QString &id, const QString &format, const QString &base, const QString &path)
{
    VantoAIProviderSpec entry;
    entry.id = id;
    entry.apiFormat = format;
    entry.defaultBaseUrl = base;
    entry.chatPath = path;
    return entry;
}

// Reduces the result to an id, which is easy to compare and print; nullopt means that no row fits
// the tier.
std::optional<QString> tierId(const QList<Row> &rows, Tier tier)
{
    const std::optional<Row> found = Selection::tierRow(rows, tier);
    return found ? std::optional(found->id) : std::nullopt;
}

} // namespace

TEST(ModelSelection, TierRowsFollowTheIdentifierOrder)
{
    const Row gpt5 = row(u"openai/gpt-5"_s, u"gpt-5"_s, u"openai"_s);
    const Row sonnet = row(u"anthropic/claude-sonnet-4-5"_s, u"claude-sonnet-4-5"_s, u"anthropic"_s);
    // Only the API model id mentions GPT-5-Mini, and in mixed case, so finding this row depends on
    // that field and not on the row's id.
    const Row mini = row(u"x/mini"_s, u"OpenAI/GPT-5-Mini"_s, u"x"_s);
    const Row catalogueLlama = row(u"ollama/llama3.2"_s, u"llama3.2"_s, u"ollama"_s, true);
    const Row installedA = row(u"ollama/a"_s, u"a"_s, u"ollama"_s, true, true);
    const Row installedB = row(u"ollama/b"_s, u"b"_s, u"ollama"_s, true, true);

    // An empty catalogue still yields the managed rows. They serve the automatic tier but neither
    // the fast nor the local one.
    const QList<Row> managed = VantoUnifiedCatalogBuilder::buildRows({}, {}, VantoLanguage(VantoLanguage::en), 1 << 30);
    EXPECT_EQ(tierId(managed, Tier::automatic), u"tavenmoor/tavenmoor-auto"_s);
    EXPECT_EQ(tierId(managed, Tier::fast), std::nullopt);
    EXPECT_EQ(tierId(managed, Tier::local), std::nullopt);

    const QList<Row> rows{gpt5, sonnet, mini, catalogueLlama};
    EXPECT_EQ(tierId(rows, Tier::capable), sonnet.id) << "an earlier identifier wins over a higher row";
    EXPECT_EQ(tierId(rows, Tier::fast), mini.id) << "matching ignores case";
    // No managed row is in this list, so the automatic tier falls back to the mini model.
    EXPECT_EQ(tierId(rows, Tier::automatic), mini.id);
    // With nothing installed, a local row that is merely in the catalogue will do.
    EXPECT_EQ(tierId(rows, Tier::local), catalogueLlama.id);
    // The first installed row is picked here, not llama3.2 and not the second installed row.
    EXPECT_EQ(tierId({gpt5, installedA, catalogueLlama, installedB}, Tier::local), installedA.id);
}

TEST(ModelSelection, SelectedRowAndActiveLabel)
{
    const QList<Row> rows = VantoUnifiedCatalogBuilder::buildRows({}, {}, VantoLanguage(VantoLanguage::en), 1 << 30);
    // The stored name will be "qwen3:8b", which matches neither the id nor the API model id, only
    // the tag, and that only when case is ignored.
    const Row tagged = row(u"ollama/qwen"_s, u"qwen3"_s, u"ollama"_s, true, false, u"Qwen3:8B"_s);
    // Blanks around the name and its case are ignored when matching, and both the short and the
    // full id find the automatic row. An empty name shows a default label but selects nothing. An
    // unknown name is shown as it was stored, blanks included.
    const struct {
        QString model;
        QString label;
        bool autoSelected;
    } cases[] = {
        {u" TAVENMOOR-AUTO\n"_s, u"Tavenmoor Auto (Smart Cost Router)"_s, true},
        {u"tavenmoor/tavenmoor-auto"_s, u"Tavenmoor Auto (Smart Cost Router)"_s, true},
        {u"tavenmoor-doc-fast"_s, u"Tavenmoor Doc Fast"_s, false},
        {u""_s, u"Tavenmoor Auto"_s, false},
        {u" my-model "_s, u" my-model "_s, false},
        {u"qwen3:8b"_s, u"OLLAMA/QWEN"_s, false},
    };
    QList<Row> withTagged = rows;
    withTagged << tagged;
    for (const auto &c : cases) {
        // The provider stays openAI throughout, yet the managed row can still be the selected one:
        // the model name decides.
        const VantoAIConfig config{Provider::openAI, u""_s, c.model};
        EXPECT_EQ(Selection::activeLabel(withTagged, config), c.label) << c.model.toStdString();
        // Relies on the builder listing the automatic row first.
        EXPECT_EQ(Selection::isRowSelected(rows[0], config), c.autoSelected) << c.model.toStdString();
    }
}

TEST(ModelSelection, ApplyingARowWritesProviderEndpointAndModel)
{
    LanguageEnvironment environment("en");
    environment.set("TAVENMOOR_API_URL", "http://127.0.0.1:9/gw");
    // The gateway path is appended to the configured address, whose own "/gw" part must be kept.
    const QString gateway = u"http://127.0.0.1:9/gw/v1/ai/chat/completions"_s;
    const QString publicOpenAI = u"https://api.openai.com/v1/chat/completions"_s;

    VantoAIModelCatalogDocument document;
    document.providers = {
        providerEntry(u"lmstudio"_s, u"openai-compatible"_s, u"http://127.0.0.1:1234/v1/"_s, u"/chat/completions"_s),
        providerEntry(u"remote-lm"_s, u"openai-compatible"_s, u"http://lan.example/v1"_s, u"/chat"_s),
        providerEntry(u"empty-path"_s, u"openai-compatible"_s, u"http://localhost:5/v1"_s, u""_s),
        providerEntry(u"deepseek"_s, u"openai-compatible"_s, u"https://api.deepseek.test//"_s, u"/chat/completions"_s),
        providerEntry(u"plain"_s, u"openai-compatible"_s, u"http://api.plain.test"_s, u"/chat/completions"_s),
        providerEntry(u"anthropic"_s, u"anthropic"_s, u"https://api.anthropic.test"_s, u"/v1/messages"_s),
    };
    // The helper has no parameter for the managed flag, so it is set afterwards.
    const Row managed = [] {
        Row r = row(u"tavenmoor/tavenmoor-auto"_s, u"tavenmoor-auto"_s, u"tavenmoor"_s);
        r.isTavenmoorManaged = true;
        return r;
    }();
    const Row mini = row(u"openai/gpt-5-mini"_s, u"gpt-5-mini"_s, u"openai"_s);

    const struct {
        const char *name;
        Row row;
        // The provider in use matters for cloud rows. On credits the request goes to the gateway
        // with the full id "openai/gpt-5-mini"; otherwise it goes to a provider endpoint with the
        // bare "gpt-5-mini". Local rows leave credits behind.
        Provider current;
        // A cloud row gets its own endpoint only from an entry that is openai-compatible and uses
        // https. With plain http, another format or no entry, the public OpenAI address is used
        // and the row's model name is kept.
        VantoAIConfig expected;
    } cases[] = {
        {"managed", managed, Provider::openAI, {Provider::tavenmoorCredits, gateway, u"tavenmoor-auto"_s}},
        {"ollama tag", row(u"ollama/q"_s, u"q"_s, u"ollama"_s, true, true, u"q:8b"_s), Provider::openAI,
         {Provider::ollamaLocal, u"http://127.0.0.1:11434/api/chat"_s, u"q:8b"_s}},
        {"ollama in capitals", row(u"o/q"_s, u"q"_s, u"OLLAMA"_s, true), Provider::tavenmoorCredits,
         {Provider::ollamaLocal, u"http://127.0.0.1:11434/api/chat"_s, u"q"_s}},
        {"lm studio", row(u"lmstudio/phi"_s, u"phi"_s, u"lmstudio"_s, true), Provider::tavenmoorCredits,
         {Provider::openAI, u"http://127.0.0.1:1234/v1/chat/completions"_s, u"phi"_s}},
        {"local without entry", row(u"other/phi"_s, u"phi"_s, u"other"_s, true), Provider::openAI,
         {Provider::openAI, u"http://127.0.0.1:1234/v1/chat/completions"_s, u"phi"_s}},
        {"local untrusted base", row(u"remote-lm/phi"_s, u"phi"_s, u"remote-lm"_s, true), Provider::openAI,
         {Provider::openAI, u"http://127.0.0.1:1234/v1/chat/completions"_s, u"phi"_s}},
        {"local empty path", row(u"empty-path/phi"_s, u"phi"_s, u"empty-path"_s, true), Provider::openAI,
         {Provider::openAI, u"http://localhost:5/v1"_s, u"phi"_s}},
        {"cloud on credits", mini, Provider::tavenmoorCredits, {Provider::tavenmoorCredits, gateway, u"openai/gpt-5-mini"_s}},
        {"cloud without entry", mini, Provider::openAI, {Provider::openAI, publicOpenAI, u"gpt-5-mini"_s}},
        {"cloud compatible", row(u"deepseek/chat"_s, u"chat"_s, u"DeepSeek"_s), Provider::ollamaLocal,
         {Provider::openAI, u"https://api.deepseek.test/chat/completions"_s, u"chat"_s}},
        {"cloud plain http", row(u"plain/m"_s, u"m"_s, u"plain"_s), Provider::openAI,
         {Provider::openAI, publicOpenAI, u"m"_s}},
        {"cloud other format", row(u"anthropic/s"_s, u"s"_s, u"anthropic"_s), Provider::openAI,
         {Provider::openAI, publicOpenAI, u"s"_s}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Selection::applyModelSelection(c.row, c.current, document), c.expected) << c.name;
}

TEST(ModelSelection, SelectingAProviderWritesItsDefaultsAndMovesTheFilter)
{
    LanguageEnvironment environment("en");
    environment.set("TAVENMOOR_API_URL", "http://127.0.0.1:9");
    using Category = VantoAIModelFilterCategory;
    const struct {
        Provider provider;
        // Changes only the filter, not the configuration: for Ollama it chooses between the
        // installed and the local category. For openAI it is true here and the category is still
        // cloud.
        bool discovered;
        VantoAIConfig config;
        Category category;
    } cases[] = {
        {Provider::ollamaLocal, false, {Provider::ollamaLocal, u"http://127.0.0.1:11434/api/chat"_s, u"llama3.2"_s}, Category::local},
        {Provider::ollamaLocal, true, {Provider::ollamaLocal, u"http://127.0.0.1:11434/api/chat"_s, u"llama3.2"_s}, Category::installed},
        {Provider::openAI, true, {Provider::openAI, u"https://api.openai.com/v1/chat/completions"_s, u"gpt-4o-mini"_s}, Category::cloud},
        {Provider::tavenmoorCredits, false,
         {Provider::tavenmoorCredits, u"http://127.0.0.1:9/v1/ai/chat/completions"_s, u"tavenmoor-auto"_s}, Category::tavenmoor},
    };
    for (const auto &c : cases) {
        const Selection::ProviderSelection result = Selection::selectProvider(c.provider, c.discovered);
        EXPECT_EQ(result.config, c.config) << VantoAIProviders::rawValue(c.provider).toStdString();
        EXPECT_EQ(result.category, c.category) << VantoAIProviders::rawValue(c.provider).toStdString();
    }
}

TEST(ModelSelection, TheBuiltInCatalogueFillsAllFourQuickPicksOffline)
{
    LanguageEnvironment environment("en");
    // Only the bundled catalogue is used, with no installed models, so the local pick has to be a
    // catalogue row.
    const QList<Row> rows =
        VantoUnifiedCatalogBuilder::buildRows(VantoAIModelRegistry::loadBundledFallback(), {}, VantoLanguage::en);
    EXPECT_EQ(tierId(rows, Tier::automatic), u"tavenmoor/tavenmoor-auto"_s);
    EXPECT_EQ(tierId(rows, Tier::fast), u"openai/gpt-5-mini"_s);
    // Since an earlier identifier beats a higher row, this result also means that no bundled row
    // matches an identifier ranked before the one for gpt-5.
    EXPECT_EQ(tierId(rows, Tier::capable), u"openai/gpt-5"_s);
    EXPECT_EQ(tierId(rows, Tier::local), u"ollama/llama3.2"_s);
}
