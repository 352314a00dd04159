/*
 * Finds the text to show for a key and language: custom overrides first, then the built-in English
 * or Turkish, then catalogs read from pack files. A catalog is merged from several folders on
 * first use and kept per language code until the folder lists change or a reload is asked for. One
 * mutex guards the overrides, the folder lists and the catalog cache; it is released before pack
 * files are read. Broken packs are skipped with a warning while catalogs load, but reported as
 * exceptions when a custom pack is loaded explicitly.
 */
#include "VantoKit/Foundation/Localization/VantoLocalizationStore.h"

#include "Platform/System/Bundle.h"
#include "Platform/Files/Folders.h"
#include "Platform/Formats/Json.h"
#include "Platform/Lzfse/Lzfse.h"
#include "VantoKit/Foundation/Localization/VantoLocalizationPack.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcLocalization, "vanto.localization")

using PackError = VantoLocalizationPackError;

// The bytes of a pack file, decompressed when its name ends in ".lzfse".
QByteArray readPackBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PackError(PackError::Kind::readFailed, path, file.errorString());
    // Read one byte past the limit: sizes of special files cannot be trusted.
    QByteArray bytes = file.read(VantoLocalizationStore::maxPackBytes + 1);
    // A read that breaks off can still return some bytes, so the error state is checked before
    // they are used.
    if (file.error() != QFileDevice::NoError)
        throw PackError(PackError::Kind::readFailed, path, file.errorString());
    if (bytes.size() > VantoLocalizationStore::maxPackBytes)
        throw PackError(PackError::Kind::readFailed, path, QStringLiteral("the file is too large"));
    if (!path.endsWith(QLatin1String(".lzfse"), Qt::CaseInsensitive))
        return bytes;
    // The same limit applies to the output, so a small compressed file cannot expand without
    // bound.
    std::optional<QByteArray> decompressed = Platform::Lzfse::decompress(bytes, VantoLocalizationStore::maxPackBytes);
    if (!decompressed)
        throw PackError(PackError::Kind::decompressionFailed, path,
                        QStringLiteral("not a valid LZFSE stream, or too large when decompressed"));
    return *decompressed;
}

QJsonValue parsePack(const QString &path, const QByteArray &bytes)
{
    try {
        return Json::parse(bytes);
    } catch (const Json::DecodeError &error) {
        throw PackError(PackError::Kind::decodingFailed, path, error.message());
    }
}

// Later calls overwrite earlier ones, but an empty value is skipped, so a blank entry in a
// preferred folder does not erase a translation found in another.
template <class Map>
void mergeNonEmpty(Map &into, const QMap<QString, QString> &from)
{
    for (auto it = from.begin(); it != from.end(); ++it)
        if (!it.value().isEmpty())
            into.insert(it.key(), it.value());
}

// Merges one pack file into the maps. False when the file holds no usable pack; the maps
// are then untouched.
bool mergePackFile(const QString &path, QHash<QString, QString> &strings, QMap<QString, QString> &templates)
{
    try {
        const QJsonValue document = parsePack(path, readPackBytes(path));
        // A structured pack counts here once it has at least one string or template; otherwise the
        // document is tried as a flat object of texts.
        if (auto pack = VantoLocalizationPack::decodeStructured(document);
            pack && (!pack->strings.isEmpty() || !pack->templates.isEmpty())) {
            mergeNonEmpty(strings, pack->strings);
            mergeNonEmpty(templates, pack->templates);
            return true;
        }
        if (auto flat = VantoLocalizationPack::decodeFlat(document)) {
            mergeNonEmpty(strings, *flat);
            return true;
        }
        throw PackError(PackError::Kind::decodingFailed, path,
                        QStringLiteral("neither a language pack with texts nor an object of texts"));
    } catch (const PackError &error) {
        qCWarning(lcLocalization).noquote() << "Skipping language pack:" << error.what();
        return false;
    }
}

} // namespace

// The message is "path: reason" in UTF-8, so what() is enough for a log line.
VantoLocalizationPackError::VantoLocalizationPackError(Kind kind, const QString &path, const QString &reason)
    : std::runtime_error((path + QStringLiteral(": ") + reason).toStdString())
    , m_kind(kind)
    , m_path(path)
{
}

VantoLocalizationStore &VantoLocalizationStore::shared()
{
    // Not deleted, so lookups made during static destruction still have a store.
    static VantoLocalizationStore *store = new VantoLocalizationStore;
    return *store;
}

VantoLocalizationStore::VantoLocalizationStore(const QStringList &searchDirectories)
    : m_extraSearchDirectories(searchDirectories)
{
}

// Overrides apply to whatever language is asked for, English included, and one stored under the
// key beats one stored under the English text. For zh-Hant the search then goes through its own
// catalog, the zh-Hans catalog and finally `en`.
QString VantoLocalizationStore::resolve(const QString &key, const QString &en, const QString &tr, VantoLanguage language)
{
    {
        QMutexLocker locker(&m_lock);
        if (!key.isEmpty())
            if (const QString custom = m_customOverrides.value(key); !custom.isEmpty())
                return custom;
        if (const QString custom = m_customOverrides.value(en); !custom.isEmpty())
            return custom;
    }
    if (language == VantoLanguage::en)
        return en;
    if (language == VantoLanguage::tr)
        return tr.isEmpty() ? en : tr;
    if (auto translated = catalog(language)->lookup(key, en))
        return *translated;
    // Turkish is never a fallback: a text without translation is shown in English.
    if (auto parent = language.fallbackParent())
        if (auto translated = catalog(*parent)->lookup(key, en))
            return *translated;
    return en;
}

void VantoLocalizationStore::preloadIfNeeded(VantoLanguage language)
{
    // English and Turkish texts are passed in by the callers of resolve(), so there is no catalog
    // to load for them.
    if (language == VantoLanguage::en || language == VantoLanguage::tr)
        return;
    catalog(language);
}

void VantoLocalizationStore::registerSearchDirectory(const QString &path)
{
    QMutexLocker locker(&m_lock);
    // The newest folder goes to the front and takes precedence over those registered before; one
    // already listed keeps its place.
    if (!m_extraSearchDirectories.contains(path))
        m_extraSearchDirectories.prepend(path);
    // Cached catalogs were merged from the old folder list, so they are dropped and rebuilt at the
    // next lookup.
    m_loadedCatalogs.clear();
}

void VantoLocalizationStore::addShippedDirectory(const QString &path)
{
    QMutexLocker locker(&m_lock);
    // Appended, unlike the search directories: among shipped folders the one added first wins.
    if (!m_shippedDirectories.contains(path))
        m_shippedDirectories.append(path);
    m_loadedCatalogs.clear();
}

// Replaces the previous overrides as a whole. Anything that fails throws before they are touched,
// so the old pack stays in force. From a structured pack the strings alone are taken, not the
// templates.
void VantoLocalizationStore::loadJSONPack(const QString &path)
{
    const QJsonValue document = parsePack(path, readPackBytes(path));
    // The flat form is tried first; a structured pack fails it because its `strings` member is an
    // object, not text.
    std::optional<QMap<QString, QString>> texts = VantoLocalizationPack::decodeFlat(document);
    if (!texts)
        if (auto pack = VantoLocalizationPack::decodeStructured(document))
            texts = pack->strings;
    if (!texts)
        throw PackError(PackError::Kind::decodingFailed, path,
                        QStringLiteral("neither an object of texts nor a language pack"));
    // Empty values stay in the map; the lookup passes over them.
    QHash<QString, QString> overrides;
    for (auto it = texts->begin(); it != texts->end(); ++it)
        overrides.insert(it.key(), it.value());
    // Reading and parsing are done by now, so the lock covers just the swap.
    QMutexLocker locker(&m_lock);
    m_customOverrides = std::move(overrides);
}

void VantoLocalizationStore::clearCustomPack()
{
    QMutexLocker locker(&m_lock);
    m_customOverrides.clear();
}

void VantoLocalizationStore::reloadCatalogs()
{
    QMutexLocker locker(&m_lock);
    m_loadedCatalogs.clear();
}

QString VantoLocalizationStore::sharedSuiteLocalizationsDirectory()
{
    return Platform::applicationSupportDirectory() + QStringLiteral("/Tavenmoor/Localizations");
}

QString VantoLocalizationStore::customLanguagePacksDirectory()
{
    return sharedSuiteLocalizationsDirectory() + QStringLiteral("/Custom");
}

// Lists the folders from highest to lowest precedence: registered, custom, bundled, shipped, then
// the shared suite folder. The member lists are copied under the lock, so the file checks run
// without it.
QStringList VantoLocalizationStore::candidateDirectories() const
{
    QStringList folders;
    QStringList shipped;
    {
        QMutexLocker locker(&m_lock);
        folders = m_extraSearchDirectories;
        shipped = m_shippedDirectories;
    }
    folders.append(customLanguagePacksDirectory());
    const QString bundled = Platform::Bundle::main().resourcesPath() + QStringLiteral("/Localizations");
    folders.append(bundled);
    folders.append(shipped);
    folders.append(sharedSuiteLocalizationsDirectory());
    // The packs of a source checkout, for a program that has none beside it: a build copies
    // them there, and reading both would read every pack twice.
    if (!QFileInfo::exists(bundled) && shipped.isEmpty())
        folders.append(QStringLiteral(PARVEL_SOURCE_ROOT "/Resources/Localizations"));
    return folders;
}

LoadedLanguageCatalog VantoLocalizationStore::loadCatalogFromDisk(const QString &code) const
{
    QHash<QString, QString> strings;
    QMap<QString, QString> templates;
    const QStringList folders = candidateDirectories();
    // Lowest precedence first, so the folders that matter most overwrite the others.
    for (auto folder = folders.crbegin(); folder != folders.crend(); ++folder) {
        // For "de" the compressed "de.json.lzfse" is tried first; "de.json" is read when that is
        // absent or unusable. At most one of the two contributes per folder.
        for (const QString &name : {code + QStringLiteral(".json.lzfse"), code + QStringLiteral(".json")}) {
            const QString path = *folder + QLatin1Char('/') + name;
            if (!QFileInfo::exists(path))
                continue;
            if (mergePackFile(path, strings, templates))
                break;
        }
    }
    if (strings.isEmpty() && templates.isEmpty())
        return {};
    return LoadedLanguageCatalog(std::move(strings), templates);
}

// Returns shared ownership, so a caller can go on using a catalog after the cache has been
// cleared.
std::shared_ptr<const LoadedLanguageCatalog> VantoLocalizationStore::catalog(VantoLanguage language)
{
    const QString code = language.rawValue();
    {
        QMutexLocker locker(&m_lock);
        if (auto cached = m_loadedCatalogs.value(code))
            return cached;
    }
    // Loaded without the lock, which candidateDirectories() needs for itself. Two threads may
    // therefore load the same language at once; each gets a complete catalog and the later insert
    // stays cached.
    auto loaded = std::make_shared<const LoadedLanguageCatalog>(loadCatalogFromDisk(code));
    QMutexLocker locker(&m_lock);
    // An empty catalog is cached too, so a language without packs does not search the disk on
    // every lookup.
    m_loadedCatalogs.insert(code, loaded);
    return loaded;
}
