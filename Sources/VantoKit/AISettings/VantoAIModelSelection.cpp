/*
 * Turns a chosen model row, quick-pick tier or provider into a provider, endpoint and model, and
 * finds the row that belongs to a stored configuration. The functions keep no state: callers pass
 * in the rows, the catalogue and the current configuration, and store the result themselves.
 * Identifiers are compared in lower case on both sides. A selection yields a complete
 * configuration, so no endpoint of the previous provider can stay behind with a new model.
 */
#include "VantoKit/AISettings/VantoAIModelSelection.h"

#include "VantoKit/Foundation/Network/VantoServiceAddress.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The base ends without a slash and the path begins with one, because the two are joined as plain
// text.
const QString localServerBase = u"http://127.0.0.1:1234/v1"_s;
const QString localServerChatPath = u"/chat/completions"_s;

// The order is the preference: tierRow tries the identifiers from left to right and stops at the
// first that has a row.
QStringList preferredIdentifiers(VantoAIQuickPickTier tier)
{
    switch (tier) {
    case VantoAIQuickPickTier::automatic:
        return {u"tavenmoor/tavenmoor-auto"_s, u"tavenmoor-auto"_s, u"openai/gpt-5-mini"_s};
    case VantoAIQuickPickTier::fast: return {u"openai/gpt-5-mini"_s, u"google/gemini-2.5-flash"_s};
    case VantoAIQuickPickTier::capable:
        return {u"anthropic/claude-sonnet-4-5"_s, u"openai/gpt-5"_s, u"google/gemini-2.5-pro"_s};
    case VantoAIQuickPickTier::local: return {u"ollama/qwen3:8b"_s, u"ollama/llama3.2"_s, u"ollama/gemma3:12b"_s};
    }
    return {};
}

// Strips slashes at both ends and keeps those inside: "/a/b//" becomes "a/b". For "//" begin runs
// up to end, the second loop does not start, and the result is empty.
QString trimSlashes(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u'/')
        ++begin;
    while (end > begin && text[end - 1] == u'/')
        --end;
    return text.mid(begin, end - begin);
}

// The catalogue provider's chat address when its base is trusted, else nothing.
std::optional<QString> trustedProviderEndpoint(const VantoAIProviderSpec &entry)
{
    // Trimming first avoids a double slash: "…/v1/" with "/chat/completions" gives
    // "…/v1/chat/completions". No slash is added here, so chatPath has to bring its own.
    const QString base = trimSlashes(entry.defaultBaseUrl);
    if (!VantoServiceAddress::isSecureOrLocal(QUrl(base)))
        return std::nullopt;
    return base + entry.chatPath;
}

} // namespace

namespace VantoAIModelSelection {

std::optional<VantoUnifiedModelRowItem> tierRow(const QList<VantoUnifiedModelRowItem> &rows, VantoAIQuickPickTier tier)
{
    // With no installed local row the search goes on below, so the local tier can still return a
    // catalogue model that is not installed.
    if (tier == VantoAIQuickPickTier::local)
        for (const VantoUnifiedModelRowItem &row : rows)
            if (row.isLocal && row.isInstalledLocally)
                return row;
    // The identifiers form the outer loop, so preference beats row order: for the fast tier a
    // gpt-5-mini row wins even when a gemini-2.5-flash row stands before it.
    for (const QString &identifier : preferredIdentifiers(tier)) {
        const QString wanted = identifier.toLower();
        for (const VantoUnifiedModelRowItem &row : rows)
            if (row.id.toLower() == wanted || row.apiModelId.toLower() == wanted)
                return row;
    }
    return std::nullopt;
}

bool isRowSelected(const VantoUnifiedModelRowItem &row, const VantoAIConfig &config)
{
    const QString model = config.model.trimmed().toLower();
    // The tag has to count as a match because applyModelSelection stores the tag, not the API id,
    // for Ollama rows that have one.
    return model == row.apiModelId.toLower() || model == row.id.toLower()
           || (row.ollamaTag && model == row.ollamaTag->toLower());
}

QString activeLabel(const QList<VantoUnifiedModelRowItem> &rows, const VantoAIConfig &config)
{
    for (const VantoUnifiedModelRowItem &row : rows)
        if (isRowSelected(row, config))
            return row.displayName;
    return config.model.isEmpty() ? u"Tavenmoor Auto"_s : config.model;
}

VantoAIConfig applyModelSelection(const VantoUnifiedModelRowItem &row, VantoAIProvider currentProvider,
                                  const VantoAIModelCatalogDocument &document)
{
    if (row.isTavenmoorManaged)
        return {VantoAIProvider::tavenmoorCredits, VantoAIProviders::defaultEndpoint(VantoAIProvider::tavenmoorCredits), row.apiModelId};
    if (row.isLocal) {
        // Ollama has its own provider value and is addressed by tag; other local servers go
        // through the openAI provider with a replaced endpoint.
        if (row.providerId.compare(u"ollama"_s, Qt::CaseInsensitive) == 0)
            return {VantoAIProvider::ollamaLocal, VantoAIProviders::defaultEndpoint(VantoAIProvider::ollamaLocal), row.ollamaTag.value_or(row.apiModelId)};
        std::optional<QString> endpoint;
        if (const std::optional<VantoAIProviderSpec> entry = document.provider(row.providerId))
            endpoint = trustedProviderEndpoint(*entry);
        return {VantoAIProvider::openAI, endpoint.value_or(localServerBase + localServerChatPath), row.apiModelId};
    }
    // Through the gateway the model is named by the row's id, while the direct branches send the
    // API id.
    if (currentProvider == VantoAIProvider::tavenmoorCredits)
        return {VantoAIProvider::tavenmoorCredits, VantoAIProviders::defaultEndpoint(VantoAIProvider::tavenmoorCredits), row.id};
    std::optional<QString> endpoint;
    // An address is taken over only from an entry marked openai-compatible, as the configuration
    // names the openAI provider; otherwise that provider's default endpoint stands.
    if (const std::optional<VantoAIProviderSpec> entry = document.provider(row.providerId);
        entry && entry->apiFormat == u"openai-compatible"_s)
        endpoint = trustedProviderEndpoint(*entry);
    return {VantoAIProvider::openAI, endpoint.value_or(VantoAIProviders::defaultEndpoint(VantoAIProvider::openAI)),
            row.apiModelId};
}

ProviderSelection selectProvider(VantoAIProvider provider, bool hasDiscoveredLocalModels)
{
    // Cloud is the starting value for providers not named below. For Ollama the installed filter
    // is chosen only when something was discovered; otherwise the local filter still offers
    // catalogue models to look at.
    VantoAIModelFilterCategory category = VantoAIModelFilterCategory::cloud;
    if (provider == VantoAIProvider::tavenmoorCredits)
        category = VantoAIModelFilterCategory::tavenmoor;
    else if (provider == VantoAIProvider::ollamaLocal)
        category = hasDiscoveredLocalModels ? VantoAIModelFilterCategory::installed : VantoAIModelFilterCategory::local;
    return {{provider, VantoAIProviders::defaultEndpoint(provider), VantoAIProviders::defaultModel(provider)}, category};
}

} // namespace VantoAIModelSelection
