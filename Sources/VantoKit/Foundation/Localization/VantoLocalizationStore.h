#pragma once

#include "VantoKit/Foundation/Localization/LoadedLanguageCatalog.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

// Why a custom pack could not be loaded.
class VantoLocalizationPackError : public std::runtime_error {
public:
    enum class Kind { readFailed, decompressionFailed, decodingFailed };
    VantoLocalizationPackError(Kind kind, const QString &path, const QString &reason);
    Kind kind() const { return m_kind; }
    QString path() const { return m_path; }

private:
    Kind m_kind;
    QString m_path;
};

// The texts of every language other than English and Turkish, read on demand from language
// packs and kept per language, plus an optional custom pack that overrides any text in any
// language. Safe to use from any thread; no lock is held while files are read.
class VantoLocalizationStore {
public:
    // The process-wide store behind vantoText(); never destroyed.
    static VantoLocalizationStore &shared();
    // A store of its own whose host folders are `searchDirectories`, highest precedence first.
    explicit VantoLocalizationStore(const QStringList &searchDirectories = {});

    VantoLocalizationStore(const VantoLocalizationStore &) = delete;
    VantoLocalizationStore &operator=(const VantoLocalizationStore &) = delete;

    // The text to show: custom override, then English / Turkish as written, then the
    // language's catalog, its parent language's catalog, and finally English. An empty
    // key is no key.
    QString resolve(const QString &key, const QString &en, const QString &tr, VantoLanguage language);
    QString string(const QString &key, const QString &en, const QString &tr, VantoLanguage language)
    {
        return resolve(key, en, tr, language);
    }

    // Loads the language's catalog now unless it is cached (nothing for English and Turkish).
    void preloadIfNeeded(VantoLanguage language);
    // Puts a folder of packs in front of all others and drops the cached catalogs.
    void registerSearchDirectory(const QString &path);
    // Adds a folder of shipped packs for a program whose own bundle holds none (a clone's
    // launcher): read after the custom and bundled folders, so those still win.
    void addShippedDirectory(const QString &path);
    // Makes the texts of a pack file (flat or structured, optionally ".lzfse") the custom
    // overrides. Throws VantoLocalizationPackError and then keeps the previous overrides.
    void loadJSONPack(const QString &path);
    void clearCustomPack();
    // Drops the cached catalogs, so packs are read from disk again on their next use.
    void reloadCatalogs();

    // <Application Support>/Tavenmoor/Localizations, shared by the suite's applications.
    static QString sharedSuiteLocalizationsDirectory();
    // Its "Custom" folder: packs there win over the shipped ones.
    static QString customLanguagePacksDirectory();
    // The pack folders, highest precedence first; missing ones are skipped when reading.
    QStringList candidateDirectories() const;
    // The merged catalog of one language code from every folder; never fails.
    LoadedLanguageCatalog loadCatalogFromDisk(const QString &code) const;
    std::shared_ptr<const LoadedLanguageCatalog> catalog(VantoLanguage language);

    // Pack files larger than this, compressed or not, are passed over.
    static constexpr qsizetype maxPackBytes = 16 * 1024 * 1024;

private:
    mutable QMutex m_lock;
    QHash<QString, QString> m_customOverrides;
    QHash<QString, std::shared_ptr<const LoadedLanguageCatalog>> m_loadedCatalogs;
    QStringList m_extraSearchDirectories;
    QStringList m_shippedDirectories;
};
