#include "VantoKit/AI/VantoAIModelCatalogStore.h"

#include <QtConcurrent/QtConcurrentRun>

VantoAIModelCatalogStore &VantoAIModelCatalogStore::shared()
{
    // The shared registry lives for the whole process; the pointer does not own it.
    static VantoAIModelCatalogStore store(std::shared_ptr<VantoAIModelRegistry>(&VantoAIModelRegistry::shared(), [](auto *) {}));
    return store;
}

VantoAIModelCatalogStore::VantoAIModelCatalogStore(std::shared_ptr<VantoAIModelRegistry> registry, QString ollamaBaseURL,
                                                   QString lmStudioBaseURL, QObject *parent)
    : QObject(parent)
    , m_registry(std::move(registry))
    , m_ollamaBaseURL(std::move(ollamaBaseURL))
    , m_lmStudioBaseURL(std::move(lmStudioBaseURL))
    , m_document(VantoAIModelRegistry::loadBundledFallback())
    , m_meta{.sourceUrl = VantoAIModelRegistry::defaultCatalogURL(), .origin = VantoAICatalogOrigin::bundled}
{
}

void VantoAIModelCatalogStore::setDocument(const VantoAIModelCatalogDocument &document)
{
    if (m_document == document)
        return;
    m_document = document;
    emit documentChanged();
}

void VantoAIModelCatalogStore::setMeta(const VantoAIModelSyncMeta &meta)
{
    if (m_meta == meta)
        return;
    m_meta = meta;
    emit metaChanged();
}

void VantoAIModelCatalogStore::setDiscoveredLocalModels(const QList<VantoAIDiscoveredLocalModel> &models)
{
    if (m_discoveredLocalModels == models)
        return;
    m_discoveredLocalModels = models;
    emit discoveredLocalModelsChanged();
}

void VantoAIModelCatalogStore::setIsSyncing(bool syncing)
{
    if (m_isSyncing == syncing)
        return;
    m_isSyncing = syncing;
    emit isSyncingChanged(syncing);
}

VantoTask<> VantoAIModelCatalogStore::refresh(bool force, bool discoverLocal)
{
    if (m_isSyncing)
        co_return;
    setIsSyncing(true);
    const std::shared_ptr<VantoAIModelRegistry> registry = m_registry;

    const QFuture<VantoAIModelRegistry::Current> loading = QtConcurrent::run([registry] { return registry->loadCurrent(); });
    const VantoAIModelRegistry::Current current = co_await loading;
    setDocument(current.document);
    setMeta(current.meta);

    const QFuture<VantoAIModelRegistry::SyncResult> syncing =
        QtConcurrent::run([registry, force] { return registry->syncIfNeeded(force); });
    const VantoAIModelRegistry::SyncResult synced = co_await syncing;
    setDocument(synced.document);
    setMeta(synced.meta);

    if (discoverLocal) {
        const QFuture<QList<VantoAIDiscoveredLocalModel>> discovering =
            QtConcurrent::run([registry, ollama = m_ollamaBaseURL, lmStudio = m_lmStudioBaseURL] {
                return registry->discoverLocalModels(ollama, lmStudio);
            });
        const QList<VantoAIDiscoveredLocalModel> found = co_await discovering;
        setDiscoveredLocalModels(found);
    }
    setIsSyncing(false);
}
