/*
 * Feeds small hand-made catalogues and lists of discovered local models to the catalogue builder
 * and checks the rows that come back: which ones exist, their ids, order, merged facts and search
 * behaviour. The helpers at the top make the inputs, run the builder with a fixed memory size and
 * look rows up by id. Rows come back sorted by priority, so many checks compare the whole id list
 * and thereby test merging, removal of duplicates and ordering at once. The last test covers the
 * filter categories on their own, without building rows.
 */
#include "Support/LanguageEnvironment.h"
#include "VantoKit/AISettings/VantoAIModelSelection.h"
#include "VantoKit/AISettings/VantoUnifiedCatalogBuilder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Row = VantoUnifiedModelRowItem;
using Category = VantoAIModelFilterCategory;

namespace {

// The cast comes before the shift because 16 << 30 does not fit in a 32-bit int; the result is
// 17179869184 bytes.
constexpr qint64 sixteenGiB = qint64(16) << 30;
const VantoLanguage english(VantoLanguage::en);

// Only the provider part of the id is lower-cased, so "OpenAI" with "gpt-5" gives "openai/gpt-5"
// while "GPT-5" keeps its capitals. The duplicate tests depend on that difference.
VantoAIModelSpec catalogModel(const QString &providerId, const QString &apiModelId, qint64 sortOrder = 0,
                      const QString &deployment = u"cloud"_s, const QString &displayName = {})
{
    VantoAIModelSpec model;
    model.id = providerId.toLower() + u'/' + apiModelId;
    model.providerId = providerId;
    model.apiModelId = apiModelId;
    model.displayName = displayName.isEmpty() ? apiModelId : displayName;
    model.family = u"fam"_s;
    model.vendor = u"Vendor"_s;
    model.deployment = deployment;
    model.sortOrder = sortOrder;
    model.tags = {u"tag"_s};
    // Turkish text first, English second. The search test looks for "summary", which it finds
    // because the rows are built in English.
    model.summary = {u"özet"_s, u"summary"_s};
    model.capabilities.toolCalling = true;
    model.capabilities.reasoning = true;
    model.pricing = VantoAIModelPricing{u"USD"_s, 1.0, 2.0};
    return model;
}

// Unlike catalogModel, this keeps the provider's case in the id. A match stands for a catalogue
// entry already paired with the installed model, and leaving it out makes the builder compare
// names itself.
VantoAIDiscoveredLocalModel discovered(const QString &providerId, const QString &apiModelId,
                                       std::optional<qint64> size = std::nullopt,
                                       std::optional<VantoAIModelSpec> match = std::nullopt)
{
    return {providerId + u'/' + apiModelId, providerId, apiModelId, apiModelId, size, match};
}

// Memory is fixed at 16 GiB so that results do not depend on the machine running the tests.
QList<Row> build(const QList<VantoAIModelSpec> &models, const QList<VantoAIDiscoveredLocalModel> &local = {},
                 VantoLanguage language = english)
{
    VantoAIModelCatalogDocument document;
    document.models = models;
    return VantoUnifiedCatalogBuilder::buildRows(document, local, language, sixteenGiB);
}

QStringList ids(const QList<Row> &rows)
{
    QStringList out;
    for (const Row &row : rows)
        out << row.id;
    return out;
}

// Gives null for an unknown id, and the tests dereference the result directly, so ask only for
// rows that must exist. The pointer leads into the list passed in, which has to outlive it.
const Row *find(const QList<Row> &rows, const QString &id)
{
    for (const Row &row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

} // namespace

TEST(UnifiedModelList, EmptyCatalogueGivesTheThreeManagedRows)
{
    const QList<Row> rows = build({});
    // This must stop the test on failure, because the loop below indexes the first three rows.
    ASSERT_EQ(ids(rows), (QStringList{u"tavenmoor/tavenmoor-auto"_s, u"tavenmoor/tavenmoor-agent-pro"_s,
                                      u"tavenmoor/tavenmoor-doc-fast"_s}));
    // Context sizes the managed rows carry when the catalogue says nothing about them.
    const qint64 contexts[] = {200000, 200000, 128000};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].sortPriority, i);
        EXPECT_EQ(rows[i].contextWindow, contexts[i]);
        EXPECT_TRUE(rows[i].supportsTools);
        EXPECT_FALSE(rows[i].pricing);
        EXPECT_TRUE(rows[i].isTavenmoorManaged);
        EXPECT_FALSE(rows[i].isLocal);
        EXPECT_EQ(rows[i].ramFit, VantoAIRamFit::cloud);
    }
    EXPECT_TRUE(rows[0].isManagedAutoRouter);
    EXPECT_EQ(rows[0].displayName, u"Tavenmoor Auto (Smart Cost Router)"_s);
    EXPECT_EQ(build({}, {}, VantoLanguage(VantoLanguage::tr))[0].displayName,
              u"Tavenmoor Auto (Akıllı Maliyet Yönlendirici)"_s);
}

TEST(UnifiedModelList, ManagedModelsTakeCatalogueFactsButKeepTheirOwnNamesAndNoSecondRow)
{
    QList<VantoAIModelSpec> models;
    for (const QString &api : {u"tavenmoor-auto"_s, u"tavenmoor-agent-pro"_s, u"tavenmoor-doc-fast"_s}) {
        VantoAIModelSpec model = catalogModel(u"Tavenmoor"_s, api, 0, u"cloud"_s, u"Catalogue name"_s);
        // Differs from the built-in 200000 and 128000, so a row showing 999 must have taken it
        // from the catalogue. Turning tool calling off works the same way, since the default is
        // on.
        model.contextWindow = 999;
        model.capabilities.toolCalling = false;
        models << model;
    }
    // The same model name under another provider must keep its own row, which shows that the
    // provider takes part in the match.
    models << catalogModel(u"other"_s, u"tavenmoor-agent-pro"_s);
    const QList<Row> rows = build(models);
    ASSERT_EQ(ids(rows), (QStringList{u"tavenmoor/tavenmoor-auto"_s, u"tavenmoor/tavenmoor-agent-pro"_s,
                                      u"tavenmoor/tavenmoor-doc-fast"_s, u"other/tavenmoor-agent-pro"_s}));
    EXPECT_FALSE(rows[0].pricing) << "the auto router is never priced";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].contextWindow, 999);
        EXPECT_FALSE(rows[i].supportsTools);
        EXPECT_EQ(rows[i].sortPriority, i);
        EXPECT_NE(rows[i].displayName, u"Catalogue name"_s);
    }
    // The catalogue price does reach the other managed rows; only the auto router drops it.
    EXPECT_EQ(rows[1].pricing, models[1].pricing);
}

// Three ways of pairing are covered: the same name apart from case (llama), the Ollama tag (qwen)
// and a match supplied with the discovery (gemma). The llama catalogue entry gets no row because
// the installed one stands for it, and of the two spellings of gpt-5 the first is kept.
TEST(UnifiedModelList, InstalledAndCatalogueModelsAppearOnce)
{
    VantoAIModelSpec llama = catalogModel(u"ollama"_s, u"llama3.2"_s, 3, u"local"_s);
    VantoAIModelSpec qwen = catalogModel(u"ollama"_s, u"qwen3:8b"_s, 4, u"local"_s);
    qwen.localSpecs = VantoAILocalModelSpecs{};
    qwen.localSpecs->ollamaTag = u"Qwen-Tag"_s;
    VantoAIModelSpec matched = catalogModel(u"ollama"_s, u"gemma3"_s, 5, u"local"_s);
    const QList<Row> rows = build(
        {llama, catalogModel(u"OpenAI"_s, u"gpt-5"_s), catalogModel(u"openai"_s, u"GPT-5"_s), qwen, matched},
        {discovered(u"ollama"_s, u"Llama3.2"_s, 100), discovered(u"ollama"_s, u"LLAMA3.2"_s),
         discovered(u"ollama"_s, u"gemma3:latest"_s, 777, matched), discovered(u"ollama"_s, u"qwen-tag"_s, 55),
         discovered(u"lmstudio"_s, u"phi"_s)});

    // Managed 0-2, installed rows at 10 + their position (the duplicate and the matched one use one up).
    EXPECT_EQ(ids(rows), (QStringList{u"tavenmoor/tavenmoor-auto"_s, u"tavenmoor/tavenmoor-agent-pro"_s,
                                      u"tavenmoor/tavenmoor-doc-fast"_s, u"ollama/Llama3.2"_s, u"ollama/qwen-tag"_s,
                                      u"lmstudio/phi"_s, u"ollama/qwen3:8b"_s, u"ollama/gemma3"_s, u"openai/gpt-5"_s}));
    // Position 3 in the discovered list gives 10 + 3 = 13. The skipped entries at positions 1 and
    // 2 leave gaps instead of moving later rows up.
    EXPECT_EQ(find(rows, u"ollama/qwen-tag"_s)->sortPriority, 13);
    EXPECT_EQ(find(rows, u"lmstudio/phi"_s)->sortPriority, 14);

    const Row &gemma = *find(rows, u"ollama/gemma3"_s);
    EXPECT_TRUE(gemma.isInstalledLocally);
    // An installed model shown through its catalogue row sorts at 20 plus its sort order, here 20
    // + 5. The size comes from the discovery, as the catalogue entry has none.
    EXPECT_EQ(gemma.sortPriority, 25);
    EXPECT_EQ(gemma.localSizeBytes, 777);

    // Found through its Ollama tag: listed as itself and through the catalogue row.
    const Row &qwenRow = *find(rows, u"ollama/qwen3:8b"_s);
    EXPECT_TRUE(qwenRow.isInstalledLocally);
    EXPECT_EQ(qwenRow.localSizeBytes, 55);
    EXPECT_EQ(qwenRow.sortPriority, 24);

    const Row &phi = *find(rows, u"lmstudio/phi"_s);
    EXPECT_EQ(phi.vendor, u"LM Studio"_s);
    // Only models served by Ollama get a tag; for those it is the installed name with its case
    // kept.
    EXPECT_FALSE(phi.ollamaTag);
    EXPECT_EQ(phi.tags, (QStringList{u"local"_s, u"installed"_s, u"lmstudio"_s}));
    EXPECT_EQ(phi.summaryText, u"Installed locally on this computer (lmstudio). 100% offline."_s);
    const Row &installedLlama = *find(rows, u"ollama/Llama3.2"_s);
    EXPECT_EQ(installedLlama.vendor, u"Ollama"_s);
    EXPECT_EQ(installedLlama.ollamaTag, u"Llama3.2"_s);
    EXPECT_EQ(installedLlama.contextWindow, 0);
    // The family is appended to the catalogue tags.
    EXPECT_EQ(find(rows, u"openai/gpt-5"_s)->tags, (QStringList{u"tag"_s, u"fam"_s}));
}

// "Alpha" and "ALPHA" are equal once case is ignored, so p/a stays ahead of p/c as in the input.
// The tail starts at index 5, after the two negative rows and the three managed ones.
TEST(UnifiedModelList, SortsByPriorityThenNameIgnoringCaseKeepingTies)
{
    const QList<Row> rows = build({catalogModel(u"p"_s, u"b"_s, 0, u"cloud"_s, u"beta"_s), catalogModel(u"p"_s, u"a"_s, 0, u"cloud"_s, u"Alpha"_s),
                                   catalogModel(u"p"_s, u"c"_s, 0, u"cloud"_s, u"ALPHA"_s), catalogModel(u"p"_s, u"d"_s, 0, u"cloud"_s, u"alpha2"_s),
                                   catalogModel(u"p"_s, u"neg"_s, -150), catalogModel(u"p"_s, u"loc"_s, -200, u"local"_s)});
    // Sort order alone would put -200 before -150. The reverse result shows that local models
    // which are not installed start from a higher base than cloud models, by more than 50.
    EXPECT_EQ(ids(rows).mid(0, 2), (QStringList{u"p/neg"_s, u"p/loc"_s}));
    EXPECT_EQ(ids(rows).mid(5), (QStringList{u"p/a"_s, u"p/c"_s, u"p/d"_s, u"p/b"_s}));
}

TEST(UnifiedModelList, FilterAndSearch)
{
    const QList<Row> rows = build({catalogModel(u"openai"_s, u"gpt-5-mini"_s), catalogModel(u"ollama"_s, u"llama3.2"_s, 0, u"local"_s)},
                                  {discovered(u"lmstudio"_s, u"phi"_s)});
    const Row &gpt = *find(rows, u"openai/gpt-5-mini"_s);
    // Relies on the auto router being the first row.
    const Row &managed = rows[0];
    const Row &local = *find(rows, u"ollama/llama3.2"_s);
    const Row &installed = *find(rows, u"lmstudio/phi"_s);
    // A row matches only if both category and query accept it. The query is trimmed and compared
    // without case, so "  GPT \n" finds gpt-5-mini, while " \n " trims to nothing and leaves the
    // decision to the category. The managed row also passes the vision filter, and "smart" is
    // found in its display name.
    const struct {
        const Row *row;
        Category category;
        QString query;
        bool expected;
    } cases[] = {
        {&gpt, Category::cloud, u"  GPT \n"_s, true},        {&gpt, Category::cloud, u"vendor"_s, true},
        {&gpt, Category::all, u"summary"_s, true},           {&gpt, Category::all, u"fam"_s, true},
        {&gpt, Category::all, u"claude"_s, false},           {&gpt, Category::local, u"gpt"_s, false},
        {&gpt, Category::local, u" \n "_s, false},           {&gpt, Category::installed, u""_s, false},
        {&managed, Category::cloud, u""_s, true},            {&managed, Category::tavenmoor, u"ROUTER"_s, true},
        {&local, Category::local, u" \n "_s, true},          {&local, Category::installed, u""_s, false},
        {&installed, Category::installed, u"LMSTUDIO"_s, true}, {&installed, Category::reasoning, u""_s, false},
        {&managed, Category::vision, u"smart"_s, true},      {&gpt, Category::reasoning, u"OPENAI"_s, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.row->matches(c.category, c.query), c.expected)
            << c.row->id.toStdString() << " " << VantoAIModelFilterCategories::rawValue(c.category).toStdString()
            << " '" << c.query.toStdString() << "'";
}

TEST(UnifiedModelList, FilterCategoriesRoundTripAndTitles)
{
    const auto cases = VantoAIModelFilterCategories::allCases();
    QStringList raw;
    for (const Category category : cases) {
        raw << VantoAIModelFilterCategories::rawValue(category);
        EXPECT_EQ(VantoAIModelFilterCategories::fromRawValue(raw.last()), category);
    }
    // Pins both the order of the categories and their raw texts.
    EXPECT_EQ(raw, (QStringList{u"all"_s, u"tavenmoor"_s, u"cloud"_s, u"local"_s, u"installed"_s, u"reasoning"_s, u"vision"_s}));
    // Raw values are matched with case, so "All" is not "all".
    EXPECT_EQ(VantoAIModelFilterCategories::fromRawValue(u"All"_s), std::nullopt);
    const VantoLanguage turkish(VantoLanguage::tr);
    EXPECT_EQ(VantoAIModelFilterCategories::title(Category::reasoning, turkish), u"Akıl Yürütme"_s);
    EXPECT_EQ(VantoAIModelFilterCategories::title(Category::tavenmoor, turkish), u"Tavenmoor"_s);
    EXPECT_EQ(VantoAIModelFilterCategories::title(Category::installed, english), u"Installed"_s);
}
