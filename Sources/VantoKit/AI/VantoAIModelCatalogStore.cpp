/*
 * Passes the registry's results on to the interface. The setters hand their member and change
 * signal to vantoAssign, and refresh() is a coroutine that runs the registry's blocking calls on
 * pool threads and publishes between them. The cached catalogue comes first so there is something
 * to show while the network is asked, and local discovery comes last so its matches are made
 * against the synced catalogue. The syncing flag is both what the interface shows and what keeps a
 * second refresh out.
 */
#include "VantoKit/AI/VantoAIModelCatalogStore.h"

#include "VantoKit/Foundation/State/VantoAssign.h"

#include <QtConcurrent/QtConcurrentRun>

VantoAIModelCatalogStore &VantoAIModelCatalogStore::shared()
{
    // The shared registry lives for the whole process; the pointer does not own it.
    static VantoAIModelCatalogStore store(std::shared_ptr<VantoAIModelRegistry>(&VantoAIModelRegistry::shared(), [](auto *) {}));
    return store;
}

// Loads the built-in catalogue on the calling thread. The record names the default address even
// when an override is configured, until a refresh publishes the registry's own record.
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
    vantoAssign(m_document, document, this, &VantoAIModelCatalogStore::documentChanged);
}

void VantoAIModelCatalogStore::setMeta(const VantoAIModelSyncMeta &meta)
{
    vantoAssign(m_meta, meta, this, &VantoAIModelCatalogStore::metaChanged);
}

void VantoAIModelCatalogStore::setDiscoveredLocalModels(const QList<VantoAIDiscoveredLocalModel> &models)
{
    vantoAssign(m_discoveredLocalModels, models, this, &VantoAIModelCatalogStore::discoveredLocalModelsChanged);
}

void VantoAIModelCatalogStore::setIsSyncing(bool syncing)
{
    vantoAssign(m_isSyncing, syncing, this, &VantoAIModelCatalogStore::isSyncingChanged);
}

VantoTask<> VantoAIModelCatalogStore::refresh(bool force, bool discoverLocal)
{
    // There is no wait between this test and raising the flag, so a second call on the main thread
    // finds it set.
    if (m_isSyncing)
        co_return;
    setIsSyncing(true);
    // The worker lambdas copy this pointer and the two addresses, so they read no member of the
    // store from another thread.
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

// Its meta-object stays in this object file, so programs that never use the store do not link it.
#include "moc_VantoAIModelCatalogStore.cpp"
