/*
 * Supplies the AI model catalogue from a remote address, a cache file or the built-in copy, and
 * lists the models that two local servers offer. loadCurrent() fills the copy in memory once;
 * syncIfNeeded() starts from that copy, asks the remote address when it is stale, and replaces
 * memory and cache on success. The document and its sync record belong together and are stored
 * under m_lock, which is not held during the request, so readers do not wait for the network. A
 * failed request or an unusable reply leaves the catalogue in hand in place.
 */
#include "VantoKit/AI/VantoAIModelRegistry.h"

#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"
#include "Platform/Formats/Json.h"
#include "Platform/System/Bundle.h"
#include "Platform/System/UserDefaults.h"
#include "VantoKit/AI/VantoAIProvider.h"
#include "VantoKit/Feedback/VantoFeedbackService.h"
#include "VantoKit/Foundation/Bundle/VantoKitResourceBundle.h"
#include "VantoKit/Foundation/Logging/VantoAppLogger.h"
#include "VantoKit/Foundation/Network/VantoHTTPClient.h"
#include "VantoKit/Foundation/Network/VantoServiceAddress.h"


#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int catalogTimeoutMs = 8000;
// Bounds a catalogue that keeps trickling in past the idle limit.
constexpr int catalogTotalTimeoutMs = 60'000;
// Bounds the download, the cache file and the built-in file alike, so a reply that was accepted is
// not too large to be read back from the cache.
constexpr qint64 maxCatalogBytes = 8 * 1024 * 1024;
constexpr qint64 maxMetaBytes = 1024 * 1024;
constexpr int discoveryTimeoutMs = 1400;
// Far beyond any real catalogue or model shelf, near enough that the card stays quick.
constexpr qsizetype maxCatalogModels = 2000;
constexpr qsizetype maxModelsPerServer = 500;
// Floor under the catalogue's own ttlSeconds, so a tiny or negative value there cannot cause a
// request on every call.
constexpr qint64 minimumFreshSeconds = 300;

void logWarning(const QString &message)
{
    VantoAppLogger::shared(VantoFeedbackService::resolvedCurrentAppName(Platform::Bundle::main(), u"Tavenmoor"_s))
        .warn(message, u"ai"_s);
}

// Turns absent bytes and undecodable bytes into the same empty result, so callers need one test
// for both. An overlong list is cut and not refused: of 2500 models the first 2000 stay, in
// document order.
std::optional<VantoAIModelCatalogDocument> decodeDocument(const std::optional<QByteArray> &bytes)
{
    if (!bytes)
        return std::nullopt;
    try {
        VantoAIModelCatalogDocument document = VantoAIModelCatalogDocument::decode(*bytes);
        if (document.models.size() > maxCatalogModels) {
            logWarning(u"The AI model catalogue lists %1 models; only the first %2 are used."_s.arg(document.models.size())
                           .arg(maxCatalogModels));
            document.models.resize(maxCatalogModels);
        }
        return document;
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

QString trimmedSlashes(const QString &address)
{
    qsizetype start = 0;
    qsizetype end = address.size();
    while (start < end && address[start] == u'/')
        ++start;
    while (end > start && address[end - 1] == u'/')
        --end;
    return address.sliced(start, end - start);
}

// The reply of a local server when it is a JSON object, within the discovery time limit.
std::optional<QJsonObject> askLocalServer(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // The same limit serves for idle and total time, so a server that keeps sending slowly gains
    // nothing by it. The two servers are asked in turn, which makes about 2800 ms at worst.
    VantoHTTPClient client({.idleTimeoutMs = discoveryTimeoutMs, .totalTimeoutMs = discoveryTimeoutMs});
    const std::optional<VantoHTTPResponse> response = client.get(url);
    if (!response || !response->isSuccess())
        return std::nullopt;
    try {
        const QJsonValue value = Json::parse(response->body);
        return value.isObject() ? std::optional(value.toObject()) : std::nullopt;
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

// The array's objects; nothing when it is no array or holds anything else.
std::optional<QList<QJsonObject>> objectsOf(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    // One item that is not an object discards the whole list, not just that item.
    QList<QJsonObject> objects;
    for (const QJsonValue item : value.toArray()) {
        if (!item.isObject())
            return std::nullopt;
        objects.append(item.toObject());
    }
    return objects;
}

// A byte count as a whole number, when it is one that fits.
std::optional<qint64> sizeInBytes(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Drops a fraction first, so 3.9 becomes 3. The upper bound is exclusive because 2^63 itself
    // does not fit a qint64, and converting a double outside the range is undefined.
    const double size = std::trunc(value.toDouble());
    if (!std::isfinite(size) || size < -0x1p63 || size >= 0x1p63)
        return std::nullopt;
    return qint64(size);
}

// Builds the entry for one model a server reported. Without a catalogue match, "abc:7b" from
// Ollama gets the id "ollama/abc:7b" and is shown as "abc:7b (Ollama)"; with one, the catalogue's
// display name is used.
VantoAIDiscoveredLocalModel discovered(const VantoAIModelCatalogDocument &document, const QString &providerId,
                                       const QString &serverName, const QString &name, std::optional<qint64> size)
{
    const QString id = providerId + u'/' + name;
    // The id with its provider is tried first, so an entry for this very server wins over one that
    // merely shares the bare name.
    std::optional<VantoAIModelSpec> match = document.model(id);
    if (!match)
        match = document.model(name);
    return {
        .id = id,
        .providerId = providerId,
        .apiModelId = name,
        .displayName = match ? match->displayName : name + u" ("_s + serverName + u')',
        .sizeBytes = size,
        .catalogMatch = match,
    };
}

} // namespace

VantoAIModelRegistry &VantoAIModelRegistry::shared()
{
    static VantoAIModelRegistry registry;
    return registry;
}

QString VantoAIModelRegistry::defaultCatalogURL() { return u"https://"_s + VantoAIProviders::accountSiteHost() + u"/api/v1/ai/models.json"_s; }

QString VantoAIModelRegistry::resolvedCatalogURL(const std::optional<QString> &override)
{
    // In order of precedence: the caller's override, the environment, then the stored user
    // setting. A candidate that is blank after trimming counts as not given, and the next one is
    // tried.
    const QString candidates[] = {
        override.value_or(QString()),
        qEnvironmentVariable("TAVENMOOR_AI_MODELS_URL"),
        Platform::UserDefaults::standard().value(catalogURLDefaultsKey()).toString(),
    };
    for (const QString &candidate : candidates)
        if (const QString trimmed = candidate.trimmed(); !trimmed.isEmpty())
            return trimmed;
    return defaultCatalogURL();
}

VantoAIModelCatalogDocument VantoAIModelRegistry::loadBundledFallback()
{
    const std::optional<Platform::Bundle> &bundle = VantoKitResourceBundle::shared();
    if (const std::optional<QString> path = bundle ? bundle->resourcePath(u"ai-models-default"_s, u"json"_s) : std::nullopt)
        if (std::optional<VantoAIModelCatalogDocument> document =
                decodeDocument(Platform::readSmallRegularFile(*path, maxCatalogBytes)))
            return *document;
    // Reached when the bundle, its file or a valid document in it is lacking. The result has no
    // models but is otherwise complete, so callers need no error path; its lifetime is 21600
    // seconds, or six hours.
    return {
        .schemaVersion = 1,
        .catalogVersion = u"fallback"_s,
        .updatedAt = Json::formatDate(QDateTime::currentDateTimeUtc()),
        .ttlSeconds = 21600,
        .source = defaultCatalogURL(),
    };
}

VantoAIModelRegistry::VantoAIModelRegistry(std::optional<QString> cacheDirectory, std::optional<QString> remoteURLOverride,
                                           std::shared_ptr<VantoClock> clock)
    : m_cacheDirectory(cacheDirectory.value_or(Platform::applicationSupportDirectory() + u"/Tavenmoor/AI"_s))
    , m_remoteURLOverride(std::move(remoteURLOverride))
    , m_clock(std::move(clock))
{
}

QString VantoAIModelRegistry::modelsFilePath() const { return m_cacheDirectory + u"/models.json"_s; }

QString VantoAIModelRegistry::metaFilePath() const { return m_cacheDirectory + u"/sync-meta.json"_s; }

VantoAIModelRegistry::Current VantoAIModelRegistry::loadCurrent()
{
    const std::lock_guard locker(m_lock);
    return loadCurrentLocked();
}

// Expects the caller to hold m_lock, since it reads and fills m_document and m_meta.
VantoAIModelRegistry::Current VantoAIModelRegistry::loadCurrentLocked()
{
    // Once both are in memory the files are not read again, so a later change to them on disk goes
    // unnoticed by this registry.
    if (m_document && m_meta)
        return {*m_document, *m_meta};
    // A missing or undecodable record is no error: meta stays empty and is rebuilt below from the
    // catalogue that was found.
    std::optional<VantoAIModelSyncMeta> meta;
    if (const std::optional<QByteArray> bytes = Platform::readSmallRegularFile(metaFilePath(), maxMetaBytes)) {
        try {
            meta = VantoAIModelSyncMeta::decode(*bytes);
        } catch (const Json::DecodeError &) {
        }
    }
    std::optional<VantoAIModelCatalogDocument> document =
        decodeDocument(Platform::readSmallRegularFile(modelsFilePath(), maxCatalogBytes));
    VantoAICatalogOrigin origin = VantoAICatalogOrigin::localCache;
    // A cached catalogue without models counts as no cache. Dropping the record also removes its
    // check time and entity tag, so the next sync neither takes the built-in copy for fresh nor
    // gets a 304 for a catalogue it does not hold.
    if (!document || document->models.isEmpty()) {
        // The built-in catalogue has no sync record: a stored one, entity tag and all, is
        // not its own.
        document = loadBundledFallback();
        meta.reset();
        origin = VantoAICatalogOrigin::bundled;
    }
    // A stored record keeps the origin it was saved with, so a catalogue synced earlier still
    // reads as remote after a restart; localCache is set here when the catalogue was cached but
    // its record was not usable.
    if (!meta)
        meta = VantoAIModelSyncMeta{.sourceUrl = resolvedCatalogURL(m_remoteURLOverride),
                                    .catalogVersion = document->catalogVersion,
                                    .origin = origin};
    m_document = document;
    m_meta = meta;
    return {*document, *meta};
}

VantoAIModelRegistry::SyncResult VantoAIModelRegistry::syncIfNeeded(bool force)
{
    Current current = loadCurrent();
    const QString address = resolvedCatalogURL(m_remoteURLOverride);
    // The answer for every early exit below. These exits leave lastCheckedAt as it was, so a
    // failed attempt does not count as a check and the next call may try again at once.
    const SyncResult unchanged{current.document, current.meta, false};

    if (!force && current.meta.lastCheckedAt) {
        if (const std::optional<QDateTime> checked = Json::parseDate(*current.meta.lastCheckedAt)) {
            // With a lifetime of 60 seconds the floor of 300 applies, so a check 200 seconds ago
            // is still fresh. A missing or unreadable check time falls through to the request.
            const qint64 elapsed = checked->secsTo(m_clock->now());
            if (elapsed < std::max(current.document.ttlSeconds, minimumFreshSeconds))
                return unchanged;
        }
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return unchanged;
    // The catalogue decides where the user's own key goes.
    if (!VantoServiceAddress::isSecureOrLocal(url)) {
        // User info and query are left out because they can carry credentials, which do not belong
        // in a log.
        logWarning(u"The AI model catalogue is not fetched from %1: only https addresses, or http on this machine"_s.arg(
            url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
        return unchanged;
    }

    VantoHTTPRequest request{.method = "GET", .url = url};
    request.headers = {{"Accept", "application/json"}, {"User-Agent", "VantoKit-AICatalog/1.0"}};
    // A forced sync leaves the entity tag out, so the server has to send the full catalogue and
    // cannot answer 304.
    if (!force && current.meta.etag && !current.meta.etag->isEmpty())
        request.headers.append({"If-None-Match", current.meta.etag->toUtf8()});
    // Taken before the request, so the time spent downloading already counts towards the
    // catalogue's age.
    const QString checkedAt = Json::formatDate(m_clock->now());
    VantoHTTPResponse response;
    try {
        VantoHTTPClient client(
            {.idleTimeoutMs = catalogTimeoutMs, .totalTimeoutMs = catalogTotalTimeoutMs, .maximumBytes = maxCatalogBytes});
        response = client.send(request);
    } catch (const VantoHTTPError &) {
        return unchanged;
    }

    // The server confirms the copy in hand, so the document stays and just the check time and
    // address move on. lastSyncedAt, the entity tag and the version still describe the last real
    // download.
    if (response.statusCode == 304) {
        VantoAIModelSyncMeta meta = current.meta;
        meta.lastCheckedAt = checkedAt;
        meta.sourceUrl = address;
        const std::lock_guard locker(m_lock);
        persistMeta(meta);
        m_meta = meta;
        return {current.document, meta, false};
    }
    if (!response.isSuccess() || response.bodyTooLarge)
        return unchanged;
    const std::optional<VantoAIModelCatalogDocument> document = decodeDocument(response.body);
    // An empty list is refused even when it decodes, so it cannot replace a catalogue that has
    // models.
    if (!document || document->models.isEmpty())
        return unchanged;

    const std::optional<QByteArray> etag = response.header("ETag");
    const VantoAIModelSyncMeta meta{
        .etag = etag ? std::optional(QString::fromUtf8(*etag)) : current.meta.etag,
        .lastSyncedAt = checkedAt,
        .lastCheckedAt = checkedAt,
        .sourceUrl = address,
        .catalogVersion = document->catalogVersion,
        .origin = VantoAICatalogOrigin::remote,
    };
    const std::lock_guard locker(m_lock);
    // The catalogue first and its record last, so a record never describes a catalogue that
    // is not there.
    persistAtomic(response.body, modelsFilePath());
    persistMeta(meta);
    m_document = document;
    m_meta = meta;
    return {*document, meta, true};
}

// Lists Ollama's models first, then LM Studio's. A server that does not answer, or answers in
// another shape, adds nothing and does not hinder the other.
QList<VantoAIDiscoveredLocalModel> VantoAIModelRegistry::discoverLocalModels(const QString &ollamaBaseURL,
                                                                             const QString &lmStudioBaseURL)
{
    const VantoAIModelCatalogDocument document = loadCurrent().document;
    QList<VantoAIDiscoveredLocalModel> found;
    qsizetype fromServer = 0;
    if (const std::optional<QJsonObject> tags = askLocalServer(trimmedSlashes(ollamaBaseURL) + u"/api/tags"_s))
        if (const std::optional<QList<QJsonObject>> models = objectsOf(tags->value(u"models"_s)))
            for (const QJsonObject &model : *models)
                if (const QString name = model.value(u"name"_s).toString(); !name.isEmpty() && fromServer++ < maxModelsPerServer)
                    found.append(discovered(document, u"ollama"_s, u"Ollama"_s, name, sizeInBytes(model.value(u"size"_s))));
    // Starting again from zero gives the second server its own 500, so the two together yield at
    // most 1000.
    fromServer = 0;
    if (const std::optional<QJsonObject> list = askLocalServer(trimmedSlashes(lmStudioBaseURL) + u"/models"_s))
        if (const std::optional<QList<QJsonObject>> models = objectsOf(list->value(u"data"_s)))
            for (const QJsonObject &model : *models)
                if (const QString name = model.value(u"id"_s).toString(); !name.isEmpty() && fromServer++ < maxModelsPerServer)
                    found.append(discovered(document, u"lmstudio"_s, u"LM Studio"_s, name, std::nullopt));
    return found;
}

void VantoAIModelRegistry::persistMeta(const VantoAIModelSyncMeta &meta) const
{
    persistAtomic(Json::encodePretty(meta.toJson()), metaFilePath());
}

// A file error ends here as a warning, so syncIfNeeded() still goes on to update memory and return
// the new state.
void VantoAIModelRegistry::persistAtomic(const QByteArray &data, const QString &path) const
{
    // A cache that cannot be written keeps its old content; memory holds the new one.
    try {
        Platform::writeFileAtomically(path, data);
    } catch (const Platform::FileError &error) {
        logWarning(u"The AI model catalogue cache was not written: %1"_s.arg(error.reason()));
    }
}
