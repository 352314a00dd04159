#pragma once

#include "VantoKit/AI/VantoAIDiscoveredLocalModel.h"
#include "VantoKit/AI/VantoAIModelCatalogDocument.h"
#include "VantoKit/AI/VantoAIModelSyncMeta.h"
#include "VantoKit/Foundation/Async/VantoClock.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <mutex>
#include <optional>

// The local state of the AI model catalogue: the cached copy of the remote catalogue with its
// sync record, the built-in fallback, conditional syncs and the models installed in local
// Ollama and LM Studio servers. Calls from any thread are served one at a time, except while
// one waits for the network. Nothing fails: every failure keeps what is there. A catalogue is
// used up to its first 2,000 models.
class VantoAIModelRegistry {
public:
    struct Current {
        VantoAIModelCatalogDocument document;
        VantoAIModelSyncMeta meta;
    };
    struct SyncResult {
        VantoAIModelCatalogDocument document;
        VantoAIModelSyncMeta meta;
        // A new catalogue was downloaded and stored.
        bool updated = false;
    };

    // Caches under the Application Support folder, no override, the system's clock.
    static VantoAIModelRegistry &shared();
    // The maker's catalogue address.
    static QString defaultCatalogURL();
    static QString catalogURLDefaultsKey() { return QStringLiteral("com.tavenmoor.aiModelsURL"); }
    // The first non-blank of the override, TAVENMOOR_AI_MODELS_URL and the user default, trimmed;
    // else the built-in address. Read again on every call.
    static QString resolvedCatalogURL(const std::optional<QString> &override);
    // The catalogue in the kit's resource bundle, else a minimal one without models.
    static VantoAIModelCatalogDocument loadBundledFallback();
    // Without a folder the cache lives in "<Application Support>/Tavenmoor/AI"; nothing is
    // created before the first write.
    explicit VantoAIModelRegistry(std::optional<QString> cacheDirectory = std::nullopt,
                                  std::optional<QString> remoteURLOverride = std::nullopt,
                                  std::shared_ptr<VantoClock> clock = VantoClock::system());

    QString modelsFilePath() const;
    QString metaFilePath() const;

    // The catalogue in memory; read from the cache, else the built-in one, when there is none.
    Current loadCurrent();
    // Asks the remote catalogue when the copy in hand is stale (at most once per its time to
    // live, never more often than every 300 seconds) or when forced, with its entity tag
    // unless forced. Only an https address, or http on a loopback host, is asked.
    SyncResult syncIfNeeded(bool force);
    // The models the two servers list (the first 500 of each), Ollama's first, each matched
    // against the catalogue; a server that is not there, slow or odd gives none.
    QList<VantoAIDiscoveredLocalModel> discoverLocalModels(const QString &ollamaBaseURL, const QString &lmStudioBaseURL);

private:
    Current loadCurrentLocked();
    void persistMeta(const VantoAIModelSyncMeta &meta) const;
    void persistAtomic(const QByteArray &data, const QString &path) const;

    QString m_cacheDirectory;
    std::optional<QString> m_remoteURLOverride;
    std::shared_ptr<VantoClock> m_clock;

    std::mutex m_lock;
    std::optional<VantoAIModelCatalogDocument> m_document;
    std::optional<VantoAIModelSyncMeta> m_meta;
};
