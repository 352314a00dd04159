/*
 * Builds the model list in three passes: the fixed managed models, then discovered local models
 * without a catalogue match, then the catalogue. The passes share one set of lower-cased keys, so
 * a model added by an earlier pass is skipped by a later one, and their order must stay.
 * Discovered models are also indexed beforehand, which lets a catalogue row show that it is
 * installed and how large it is. A final sort goes by the priority each row was given, then by
 * name.
 */
#include "VantoKit/AISettings/VantoUnifiedCatalogBuilder.h"

#include "Platform/System/KernelMemory.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QCollator>
#include <QHash>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The context, vision and reasoning values are fallbacks: managedRow reads them only when the
// catalogue has no entry for the API id. Names, summary and tags come from here in both cases.
struct ManagedModel {
    QString apiId;
    QString displayNameEn;
    QString displayNameTr;
    bool autoRouter;
    qint64 context;
    bool vision;
    bool reasoning;
    QString summaryEn;
    QString summaryTr;
    QStringList tags;
};

// The position in the table becomes the sort priority, so reordering entries reorders the list.
// The table is built on the first call and lives until the program ends, which keeps the returned
// reference valid.
const QList<ManagedModel> &managedModels()
{
    static const QList<ManagedModel> table{
        {u"tavenmoor-auto"_s, u"Tavenmoor Auto (Smart Cost Router)"_s, u"Tavenmoor Auto (Akıllı Maliyet Yönlendirici)"_s,
         true, 200000, true, true,
         u"Automatically routes each prompt to the best price/quality model on your shared Tavenmoor Credits."_s,
         u"Her istemi görev zorluğuna göre en verimli fiyat/kalite modeline otomatik yönlendirir."_s,
         {u"tavenmoor"_s, u"auto"_s, u"router"_s, u"smart"_s, u"credits"_s, u"recommended"_s}},
        {u"tavenmoor-agent-pro"_s, u"Tavenmoor Agent Pro"_s, u"Tavenmoor Agent Pro"_s, false, 200000, true, true,
         u"High-capability managed model for complex reasoning, coding, and multi-step agent tasks."_s,
         u"Karmaşık akıl yürütme, kodlama ve çok adımlı ajan görevleri için üst seviye yönetilen model."_s,
         {u"tavenmoor"_s, u"agent"_s, u"pro"_s, u"coding"_s, u"vision"_s, u"tools"_s}},
        {u"tavenmoor-doc-fast"_s, u"Tavenmoor Doc Fast"_s, u"Tavenmoor Doc Fast"_s, false, 128000, true, false,
         u"Ultra-fast, low-cost managed model tuned for summaries, translations, email drafts, and documents."_s,
         u"Özetleme, çeviri, e-posta taslakları ve belge iş akışları için çok hızlı ve ekonomik yönetilen model."_s,
         {u"tavenmoor"_s, u"fast"_s, u"doc"_s, u"summary"_s, u"cheap"_s}},
    };
    return table;
}

// Installed memory does not change while the program runs.
qint64 installedMemoryBytes()
{
    static const qint64 bytes = Platform::readKernelMemory().installedBytes;
    return bytes;
}

// The provider is part of the key, so equal API ids of two providers stay apart: "Ollama" and
// "Qwen3:8b" give "ollama:qwen3:8b".
QString localKey(const QString &providerId, const QString &apiModelId)
{
    return providerId.toLower() + u':' + apiModelId.toLower();
}

VantoUnifiedModelRowItem managedRow(const ManagedModel &entry, qint64 order, const VantoAIModelCatalogDocument &document,
                                    VantoLanguage language)
{
    VantoUnifiedModelRowItem row;
    row.id = u"tavenmoor/"_s + entry.apiId;
    row.apiModelId = entry.apiId;
    row.displayName = vantoText(entry.displayNameEn, entry.displayNameTr, language);
    row.providerId = u"tavenmoor"_s;
    row.vendor = u"Tavenmoor"_s;
    row.isTavenmoorManaged = true;
    row.isManagedAutoRouter = entry.autoRouter;
    row.ramFit = VantoAIRamFit::cloud;
    row.summaryText = vantoText(entry.summaryEn, entry.summaryTr, language);
    row.tags = entry.tags;
    row.sortPriority = order;
    // When the catalogue knows the model, its limits and capabilities replace the table's, so a
    // catalogue update takes effect without a change here.
    if (const std::optional<VantoAIModelSpec> model = document.model(entry.apiId)) {
        row.contextWindow = model->contextWindow;
        row.supportsVision = model->capabilities.vision;
        row.supportsReasoning = model->capabilities.reasoning;
        row.supportsTools = model->capabilities.toolCalling;
        // The router passes each prompt on to a model of its choice, so one price would mislead;
        // its pricing stays empty.
        if (!entry.autoRouter)
            row.pricing = model->pricing;
    } else {
        row.contextWindow = entry.context;
        row.supportsVision = entry.vision;
        row.supportsReasoning = entry.reasoning;
        // The table has no column for tools, so a managed model missing from the catalogue counts
        // as supporting them.
        row.supportsTools = true;
    }
    return row;
}

VantoUnifiedModelRowItem installedRow(const VantoAIDiscoveredLocalModel &model, qint64 position, VantoLanguage language)
{
    const bool ollama = model.providerId == u"ollama"_s;
    VantoUnifiedModelRowItem row;
    row.id = model.id;
    row.apiModelId = model.apiModelId;
    row.displayName = model.displayName;
    row.providerId = model.providerId;
    row.vendor = ollama ? u"Ollama"_s : u"LM Studio"_s;
    row.isLocal = true;
    row.isInstalledLocally = true;
    row.localSizeBytes = model.sizeBytes;
    // Set without a calculation: this row has no RAM figures to compare with the host's memory.
    row.ramFit = VantoAIRamFit::comfortable;
    row.supportsTools = true;
    row.summaryText = vantoText(u"Installed locally on this computer ("_s + model.providerId + u"). 100% offline."_s,
                                u"Bu bilgisayarda yerel olarak kurulu ("_s + model.providerId + u"). %100 çevrimdışı."_s, language);
    row.tags = {u"local"_s, u"installed"_s, model.providerId};
    // Puts these rows after the managed ones (0, 1, 2): the first discovered model gets 10, the
    // third 12. The position counts skipped models too, so gaps are normal.
    row.sortPriority = 10 + position;
    // applyModelSelection prefers this tag when it configures Ollama.
    if (ollama)
        row.ollamaTag = model.apiModelId;
    return row;
}

// The installed pointer may be null, which means the model was not found on this computer. It is
// read during the call and not kept in the row.
VantoUnifiedModelRowItem catalogueRow(const VantoAIModelSpec &model, const VantoAIDiscoveredLocalModel *installed,
                                      double hostRamGB, VantoLanguage language)
{
    const bool local = model.deployment.toLower() == u"local"_s;
    VantoUnifiedModelRowItem row;
    row.id = model.id;
    row.apiModelId = model.apiModelId;
    row.displayName = model.displayName;
    row.providerId = model.providerId;
    row.vendor = model.vendor;
    // buildRows has already dropped catalogue entries that repeat the managed table, so this marks
    // further models of the same provider.
    row.isTavenmoorManaged = model.providerId.compare(u"tavenmoor"_s, Qt::CaseInsensitive) == 0;
    row.isLocal = local;
    row.isInstalledLocally = installed != nullptr;
    row.contextWindow = model.contextWindow;
    row.pricing = model.pricing;
    // Without local specs the RAM figures and the tag stay unset rather than zero.
    if (model.localSpecs) {
        row.minRamGb = model.localSpecs->minRamGb;
        row.recommendedRamGb = model.localSpecs->recommendedRamGb;
        row.ollamaTag = model.localSpecs->ollamaTag;
    }
    if (installed)
        row.localSizeBytes = installed->sizeBytes;
    row.ramFit = model.ramFit(hostRamGB);
    row.supportsVision = model.capabilities.vision;
    row.supportsReasoning = model.capabilities.reasoning;
    row.supportsTools = model.capabilities.toolCalling;
    row.summaryText = model.summary.resolved(language);
    row.tags = model.tags;
    // The family becomes a tag so that the search in VantoUnifiedModelRowItem::matches finds it.
    row.tags.append(model.family);
    // The base sets the group and sortOrder the place in it: with sortOrder 5 an installed model
    // gets 25, a cloud model 105 and a local model not yet installed 205. A sortOrder of 100 or
    // more would reach into the next group.
    row.sortPriority = (installed ? 20 : local ? 200 : 100) + model.sortOrder;
    return row;
}

} // namespace

namespace VantoUnifiedCatalogBuilder {

QList<VantoUnifiedModelRowItem> buildRows(const VantoAIModelCatalogDocument &document,
                                          const QList<VantoAIDiscoveredLocalModel> &discoveredLocal,
                                          VantoLanguage language, std::optional<qint64> physicalMemoryBytes)
{
    QList<VantoUnifiedModelRowItem> rows;
    // An upper bound, since each source entry adds at most one row.
    rows.reserve(managedModels().size() + discoveredLocal.size() + document.models.size());
    QSet<QString> taken;

    qint64 order = 0;
    for (const ManagedModel &entry : managedModels()) {
        rows.append(managedRow(entry, order++, document, language));
        // Both spellings are recorded, so a catalogue entry of this provider is recognised whether
        // its API id carries the "tavenmoor/" prefix or not.
        taken.insert(entry.apiId.toLower());
        taken.insert((u"tavenmoor/"_s + entry.apiId).toLower());
    }

    // The maps hold pointers into discoveredLocal, which stays unchanged during this call. If two
    // models share a key, the later one replaces the earlier.
    QHash<QString, const VantoAIDiscoveredLocalModel *> byCatalogId;
    QHash<QString, const VantoAIDiscoveredLocalModel *> byLocalKey;
    for (const VantoAIDiscoveredLocalModel &model : discoveredLocal) {
        if (model.catalogMatch)
            byCatalogId.insert(model.catalogMatch->id.toLower(), &model);
        byLocalKey.insert(localKey(model.providerId, model.apiModelId), &model);
        // The key without a provider serves the lookup by Ollama tag further down, as a tag names
        // no provider.
        byLocalKey.insert(model.apiModelId.toLower(), &model);
    }

    for (qint64 position = 0; position < discoveredLocal.size(); ++position) {
        const VantoAIDiscoveredLocalModel &model = discoveredLocal[position];
        // Matched models are left to the catalogue pass, which gives them the fuller catalogue
        // details; a row here as well would list them twice.
        if (model.catalogMatch)
            continue;
        const QString key = localKey(model.providerId, model.apiModelId);
        if (taken.contains(key))
            continue;
        taken.insert(key);
        rows.append(installedRow(model, position, language));
    }

    // Bytes divided by 1024³: 17179869184 gives 16.0. The argument of value_or is evaluated even
    // when a size was passed in, so the machine's memory is read once in either case.
    const double hostRamGB = double(physicalMemoryBytes.value_or(installedMemoryBytes())) / 1073741824.0;
    for (const VantoAIModelSpec &model : document.models) {
        const QString apiKey = model.apiModelId.toLower();
        // The provider test matters: another provider's model with the same API id must not be
        // dropped as a managed one.
        if (model.providerId.compare(u"tavenmoor"_s, Qt::CaseInsensitive) == 0 && taken.contains(apiKey))
            continue;
        const QString key = localKey(model.providerId, model.apiModelId);
        // Skips models already listed from the discovered pass and repeated catalogue entries; the
        // first one stays.
        if (taken.contains(key))
            continue;
        taken.insert(key);
        // Looks for the installation from the most exact link to the loosest: the catalogue id,
        // then provider and API id, then the Ollama tag. A missing key yields a null pointer,
        // which starts the next attempt.
        const VantoAIDiscoveredLocalModel *installed = byCatalogId.value(model.id.toLower());
        if (!installed)
            installed = byLocalKey.value(key);
        if (!installed && model.localSpecs && model.localSpecs->ollamaTag)
            installed = byLocalKey.value(model.localSpecs->ollamaTag->toLower());
        rows.append(catalogueRow(model, installed, hostRamGB, language));
    }

    // The collator orders names by the rules of the locale rather than by character code, and is
    // made once for all comparisons.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // A stable sort keeps rows with equal priority and equal name in the order they were built, so
    // the list does not shift between runs on the same input.
    std::stable_sort(rows.begin(), rows.end(), [&](const VantoUnifiedModelRowItem &a, const VantoUnifiedModelRowItem &b) {
        if (a.sortPriority != b.sortPriority)
            return a.sortPriority < b.sortPriority;
        return collator.compare(a.displayName, b.displayName) < 0;
    });
    return rows;
}

} // namespace VantoUnifiedCatalogBuilder
