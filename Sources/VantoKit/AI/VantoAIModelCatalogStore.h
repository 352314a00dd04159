#pragma once

#include "VantoKit/AI/VantoAIDiscoveredLocalModel.h"
#include "VantoKit/AI/VantoAIModelRegistry.h"
#include "VantoKit/Foundation/Async/VantoTask.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// The AI model catalogue as the interface shows it: the document, its sync record, the models
// found in local servers and whether a refresh runs. Lives on the main thread; each change
// signal fires only when the value changed. It publishes exactly what the registry returns.
class VantoAIModelCatalogStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(VantoAIModelCatalogDocument document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(VantoAIModelSyncMeta meta READ meta WRITE setMeta NOTIFY metaChanged)
    Q_PROPERTY(QList<VantoAIDiscoveredLocalModel> discoveredLocalModels READ discoveredLocalModels WRITE
                   setDiscoveredLocalModels NOTIFY discoveredLocalModelsChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing WRITE setIsSyncing NOTIFY isSyncingChanged)
public:
    // Where local models are looked for unless a store is told otherwise.
    static QString defaultOllamaBaseURL() { return QStringLiteral("http://127.0.0.1:11434"); }
    static QString defaultLMStudioBaseURL() { return QStringLiteral("http://127.0.0.1:1234/v1"); }

    // The process's store over the shared registry; made on first use, on the main thread.
    static VantoAIModelCatalogStore &shared();

    // Starts with the built-in catalogue and a record of the built-in address; reads neither
    // the cache nor the network.
    explicit VantoAIModelCatalogStore(std::shared_ptr<VantoAIModelRegistry> registry,
                                      QString ollamaBaseURL = defaultOllamaBaseURL(),
                                      QString lmStudioBaseURL = defaultLMStudioBaseURL(), QObject *parent = nullptr);

    VantoAIModelCatalogDocument document() const { return m_document; }
    VantoAIModelSyncMeta meta() const { return m_meta; }
    QList<VantoAIDiscoveredLocalModel> discoveredLocalModels() const { return m_discoveredLocalModels; }
    bool isSyncing() const { return m_isSyncing; }
    void setDocument(const VantoAIModelCatalogDocument &document);
    void setMeta(const VantoAIModelSyncMeta &meta);
    void setDiscoveredLocalModels(const QList<VantoAIDiscoveredLocalModel> &models);
    void setIsSyncing(bool syncing);

    // Publishes the catalogue in hand, then the synced one, then (when asked) the local
    // models; the registry works on a worker. Does nothing while a refresh runs.
    VantoTask<> refresh(bool force, bool discoverLocal);

signals:
    void documentChanged();
    void metaChanged();
    void discoveredLocalModelsChanged();
    void isSyncingChanged(bool syncing);

private:
    std::shared_ptr<VantoAIModelRegistry> m_registry;
    QString m_ollamaBaseURL;
    QString m_lmStudioBaseURL;
    VantoAIModelCatalogDocument m_document;
    VantoAIModelSyncMeta m_meta;
    QList<VantoAIDiscoveredLocalModel> m_discoveredLocalModels;
    bool m_isSyncing = false;
};
