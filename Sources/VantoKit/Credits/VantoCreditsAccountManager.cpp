/*
 * Keeps one account token per gateway address in a JSON map on disk, and works out the addresses,
 * the app header and the portal pages that go with it. The constructor fixes the files once: a
 * primary file and sometimes a mirror, with a mark telling whether their folder may be tightened.
 * Reading takes the first file that yields a token, while saving and clearing go through both. All
 * three run under m_tokenFileLock, because a change reads the whole map, alters one key and writes
 * everything back. storeInFile and removeFromFile take no lock themselves, so their callers must
 * hold it.
 */
#include "VantoKit/Credits/VantoCreditsAccountManager.h"

#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"
#include "Platform/Files/PrivateFile.h"
#include "Platform/Files/PrivateFolder.h"
#include "Platform/System/Bundle.h"
#include "VantoKit/Credits/VantoCreditsLog.h"
#include "VantoKit/Feedback/VantoFeedbackService.h"
#include "VantoKit/Foundation/Localization/VantoPlatformTerms.h"
#include "VantoKit/Foundation/Network/VantoServiceAddress.h"
#include "VantoKit/Foundation/Versions/VantoAppVersion.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// An account file holds a handful of short texts; anything this large is not one.
constexpr qint64 maxAccountFileBytes = 1024 * 1024;

QString accountFileIn(const QString &folder) { return folder + u"/account.json"_s; }

// The first of the two variables that is set; a blank one ends the search without a folder.
std::optional<QString> environmentAccountFolder()
{
    for (const char *name : {"TAVENMOOR_ACCOUNT_DIR", "GLENVAR_ACCOUNT_DIR"}) {
        if (!qEnvironmentVariableIsSet(name))
            continue;
        const QString value = qEnvironmentVariable(name);
        if (value.trimmed().isEmpty())
            return std::nullopt;
        // Trimming only decides whether the value counts as blank; the folder is returned as it
        // was set, outer spaces included.
        return value;
    }
    return std::nullopt;
}

// The file's map of texts, or nothing when it is anything else.
std::optional<QMap<QString, QString>> decodeMap(const QByteArray &bytes)
{
    QJsonValue document;
    try {
        document = Json::parse(bytes);
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
    if (!document.isObject())
        return std::nullopt;
    QMap<QString, QString> map;
    const QJsonObject object = document.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value that is not a text rejects the whole map. Dropping just that entry would lose
        // it at the next save, which writes back only what was decoded.
        if (!it.value().isString())
            return std::nullopt;
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

std::optional<QUrl> portalPage(const QString &portalBase, const QString &page)
{
    // The page brings its own leading slash, so the outer slashes of the base go first; a base
    // ending in "/" would otherwise give "//kredi". Strict parsing leaves a malformed address
    // invalid instead of repairing it, and the next check then turns it away.
    const QUrl url(VantoServiceAddress::withoutOuterSlashes(portalBase) + page, QUrl::StrictMode);
    if (!url.isValid() || !VantoServiceAddress::isSecureOrLocal(url))
        return std::nullopt;
    return url;
}

} // namespace

VantoCreditsAccountManager::VantoCreditsAccountManager(const std::optional<QString> &accountDirectory,
                                                       const std::optional<QString> &legacyGlenvarDirectory,
                                                       const std::optional<QString> &gatewayURLOverride)
    : m_folderOwner(FolderOwner::caller)
    , m_gatewayURLOverride(gatewayURLOverride)
{
    if (accountDirectory) {
        m_primaryAccountFile = accountFileIn(*accountDirectory);
        if (legacyGlenvarDirectory)
            m_legacyGlenvarAccountFile = accountFileIn(*legacyGlenvarDirectory);
    } else if (const std::optional<QString> folder = environmentAccountFolder()) {
        // A folder from the environment gets no mirror and stays marked as the caller's.
        m_primaryAccountFile = accountFileIn(*folder);
    } else {
        const QString support = Platform::applicationSupportDirectory();
        m_primaryAccountFile = accountFileIn(support + u"/Tavenmoor"_s);
        m_legacyGlenvarAccountFile = accountFileIn(support + u"/com.glenvar.glenvar"_s);
        // Set only for the default folders, which lets storeInFile and removeFromFile tighten
        // their permissions; the initial value, caller, keeps them from doing so in a named
        // folder.
        m_folderOwner = FolderOwner::manager;
    }
}

VantoCreditsAccountManager &VantoCreditsAccountManager::shared()
{
    static VantoCreditsAccountManager manager;
    return manager;
}

QString VantoCreditsAccountManager::resolvedGatewayURL(const std::optional<QString> &override)
{
    return VantoServiceAddress::resolve(override, "TAVENMOOR_API_URL", gatewayURLDefaultsKey(), defaultGatewayURL());
}

QString VantoCreditsAccountManager::currentAppHeader()
{
    const Platform::Bundle bundle = Platform::Bundle::main();
    // The gateway reads the platform word at the end.
    return VantoFeedbackService::resolvedCurrentAppName(bundle, u"Tavenmoor"_s) + u'/' +
           VantoAppVersion::current(bundle, u"1.0.0"_s, u"100"_s).shortVersion + u' ' +
           VantoPlatformTerms::platformName();
}

std::optional<QUrl> VantoCreditsAccountManager::topUpURL(const QString &portalBase, VantoLanguage language)
{
    return portalPage(portalBase, language == VantoLanguage::tr ? u"/kredi"_s : u"/en/credits"_s);
}

std::optional<QUrl> VantoCreditsAccountManager::budgetsURL(const QString &portalBase, VantoLanguage language)
{
    return portalPage(portalBase, language == VantoLanguage::tr ? u"/kullanim"_s : u"/en/usage"_s);
}

// ---- the token file ----------------------------------------------------------------------

QList<VantoCreditsAccountManager::AccountFile> VantoCreditsAccountManager::accountFiles() const
{
    QList<AccountFile> files{{m_primaryAccountFile, m_folderOwner}};
    if (m_legacyGlenvarAccountFile)
        files.append({*m_legacyGlenvarAccountFile, m_folderOwner});
    return files;
}

QString VantoCreditsAccountManager::tokenKey() const
{
    // The address is part of the key, so tokens for two gateways sit side by side in one file. It
    // is resolved on each call: without an override, a changed TAVENMOOR_API_URL or user default
    // makes the next read look under another key, and the older token stays in the file.
    return u"account-token "_s + resolvedGatewayURL(m_gatewayURLOverride);
}

std::optional<QString> VantoCreditsAccountManager::savedToken() const
{
    QMutexLocker locker(&m_tokenFileLock);
    const QString key = tokenKey();
    for (const AccountFile &file : accountFiles()) {
        const Platform::NoFollowRead read = Platform::readFileNoFollow(file.path, maxAccountFileBytes);
        if (read.status == Platform::NoFollowRead::Status::missing)
            continue;
        if (read.status != Platform::NoFollowRead::Status::regularFile || !read.isPrivate) {
            VantoCreditsLog::warn(u"The account file %1 %2; no token is read from it."_s.arg(file.path, read.problem));
            continue;
        }
        const std::optional<QMap<QString, QString>> map = decodeMap(read.content);
        if (!map)
            continue;
        // A blank or absent entry does not end the search: a token in the mirror still counts when
        // the primary file has none for this gateway.
        if (const QString token = map->value(key).trimmed(); !token.isEmpty())
            return token;
    }
    return std::nullopt;
}

bool VantoCreditsAccountManager::saveToken(const QString &token)
{
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty())
        return false;
    QMutexLocker locker(&m_tokenFileLock);
    const QString key = tokenKey();
    const QList<AccountFile> files = accountFiles();
    const bool stored = storeInFile(files.first(), key, trimmed);
    // The mirror starts from its own content; the primary file stands when it fails.
    if (files.size() > 1)
        storeInFile(files.at(1), key, trimmed);
    return stored;
}

void VantoCreditsAccountManager::clearLocalToken()
{
    QMutexLocker locker(&m_tokenFileLock);
    // Both files are visited, since savedToken would otherwise find the token again in the mirror.
    const QString key = tokenKey();
    for (const AccountFile &file : accountFiles())
        removeFromFile(file, key);
}

bool VantoCreditsAccountManager::storeInFile(const AccountFile &file, const QString &key, const QString &token)
{
    // A folder the caller named may be a home or project folder: it is never changed, and
    // a token goes there only when it is private already.
    const QString folder = QFileInfo(file.path).absolutePath();
    const Platform::PrivateFolderCheck check = file.folderOwner == FolderOwner::manager
                                                   ? Platform::tightenPrivateFolder(folder)
                                                   : Platform::makePrivateFolder(folder);
    if (!check.isPrivate) {
        VantoCreditsLog::warn(check.exists ? check.problem + u"; no account token is written there."_s
                                           : u"The account folder %1 could not be created."_s.arg(folder));
        return false;
    }

    // Stays empty when there is no earlier file or when it was moved aside, so the new file then
    // holds just this one key.
    QMap<QString, QString> map;
    const Platform::NoFollowRead read = Platform::readFileNoFollow(file.path, maxAccountFileBytes);
    switch (read.status) {
    case Platform::NoFollowRead::Status::missing:
        break;
    case Platform::NoFollowRead::Status::unreadable:
        // Replacing it now could lose every other application's token.
        VantoCreditsLog::warn(u"The account file %1 %2; the token is not saved."_s.arg(file.path, read.problem));
        return false;
    case Platform::NoFollowRead::Status::regularFile:
        // Good content is carried over whole, which keeps the tokens of other gateways; only the
        // entry for this key changes below.
        if (const std::optional<QMap<QString, QString>> decoded = decodeMap(read.content)) {
            map = *decoded;
            break;
        }
        // Readable bytes that are not a map of texts, such as a JSON list, are handled like a file
        // that is not regular or is too large.
        [[fallthrough]];
    case Platform::NoFollowRead::Status::notRegularFile:
    case Platform::NoFollowRead::Status::tooLarge:
        // Kept for a later look rather than replaced; a dangling link holds nothing to keep.
        if (const QString aside = Platform::moveAsideCorrupt(file.path); !aside.isEmpty()) {
            VantoCreditsLog::warn(u"The account file %1 was not a map of texts; it was moved aside as %2."_s.arg(file.path, aside));
        } else if (QFileInfo::exists(file.path)) {
            VantoCreditsLog::warn(u"The account file %1 is not a map of texts and could not be moved aside; the token is not saved."_s
                                      .arg(file.path));
            return false;
        }
        // Reached when the file was moved aside, or when nothing exists at the path once links are
        // followed; either way the write may take the path.
        break;
    }
    map.insert(key, token);
    return persistPrivateMap(map, file);
}

void VantoCreditsAccountManager::removeFromFile(const AccountFile &file, const QString &key)
{
    const Platform::NoFollowRead read = Platform::readFileNoFollow(file.path, maxAccountFileBytes);
    // A file that is missing, unreadable, too large or not regular is left as it is: nothing is
    // moved aside here, unlike in storeInFile.
    if (read.status != Platform::NoFollowRead::Status::regularFile)
        return;
    std::optional<QMap<QString, QString>> map = decodeMap(read.content);
    if (!map || !map->contains(key))
        return;
    map->remove(key);
    if (file.folderOwner == FolderOwner::manager)
        Platform::tightenPrivateFolder(QFileInfo(file.path).absolutePath());
    // Removing the last entry leaves a file with an empty object; the file itself is not deleted.
    persistPrivateMap(*map, file);
}

// The last step of both saving and removing. The map passed in becomes the whole content of the
// file, so a caller must start from what was decoded, or the other entries are lost.
bool VantoCreditsAccountManager::persistPrivateMap(const QMap<QString, QString> &map, const AccountFile &file)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), it.value());
    QString error;
    if (Platform::writePrivateFileAtomically(file.path, Json::encodePretty(object), &error))
        return true;
    VantoCreditsLog::warn(u"The account file could not be written: "_s + error);
    return false;
}
