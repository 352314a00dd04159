#include "Platform/Desktop/ApplicationRegistry.h"

#include "Platform/System/Bundle.h"
#include "Platform/Formats/DesktopEntry.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"
#include "Platform/Formats/Icns.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace Platform::ApplicationRegistry {
namespace {

// A file name that only the standardized bundle path decides.
constexpr QLatin1StringView entryPrefix("com.tavenmoor.parvel.shortcut-");

QString entryID(const QString &bundlePath)
{
    const QByteArray digest =
        QCryptographicHash::hash(standardizedPath(bundlePath).toUtf8(), QCryptographicHash::Sha256).toHex();
    return entryPrefix + QString::fromLatin1(digest.left(16));
}

// The PNG entry of the bundle's icon file that suits a 256-pixel icon best, if any.
std::optional<QByteArray> iconPng(const Bundle &bundle)
{
    QString name = bundle.infoString(QStringLiteral("CFBundleIconFile")).value_or(QString());
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return std::nullopt;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".icns");
    QFile file(bundle.resourcesPath() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto entries = Icns::decode(file.readAll());
    if (!entries)
        return std::nullopt;
    std::optional<QByteArray> best;
    int bestWidth = 0;
    for (const Icns::Entry &entry : *entries) {
        const int width = Icns::pngWidth(entry.data);
        if (width == 0)
            continue;
        // The smallest at or above 256 pixels, else the largest below.
        const bool better = bestWidth == 0 || (width >= 256 ? bestWidth < 256 || width < bestWidth
                                                            : bestWidth < 256 && width > bestWidth);
        if (better) {
            best = entry.data;
            bestWidth = width;
        }
    }
    return best;
}

bool isUrlScheme(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]{0,62}$"));
    return scheme.match(text).hasMatch();
}

// mimeinfo.cache as update-desktop-database writes it: each type with the ids of the entries
// that name it, types and ids in sorted order.
void writeMimeCache(const QString &applicationsFolder)
{
    QMap<QString, QStringList> handlers;
    QDirIterator files(applicationsFolder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const std::optional<QByteArray> bytes = readSmallRegularFile(file, 1 << 20);
        const std::optional<DesktopEntryFile> entry = bytes ? DesktopEntryFile::parse(*bytes) : std::nullopt;
        if (!entry)
            continue;
        const QString id = file.mid(applicationsFolder.size() + 1).replace(QLatin1Char('/'), QLatin1Char('-'));
        for (const QString &type : entry->list(QStringLiteral("MimeType")))
            if (isContentType(type) && !handlers[type].contains(id))
                handlers[type].append(id);
    }
    QByteArray text = "[MIME Cache]\n";
    for (auto it = handlers.begin(); it != handlers.end(); ++it) {
        QStringList ids = it.value();
        ids.sort();
        text += it.key().toUtf8() + '=' + ids.join(QLatin1Char(';')).toUtf8() + ";\n";
    }
    try {
        writeFileAtomically(applicationsFolder + QStringLiteral("/mimeinfo.cache"), text);
    } catch (const FileError &) {
        // The desktop reads the entries themselves until the next refresh.
    }
}

} // namespace

QString entryPath(const QString &bundlePath)
{
    return applicationSupportDirectory() + QStringLiteral("/applications/") + entryID(bundlePath) +
           QStringLiteral(".desktop");
}

QList<RegisteredEntry> registeredEntries()
{
    const QDir folder(applicationSupportDirectory() + QStringLiteral("/applications"));
    QList<RegisteredEntry> entries;
    const QStringList pattern{entryPrefix + QStringLiteral("*.desktop")};
    for (const QString &name : folder.entryList(pattern, QDir::Files | QDir::System | QDir::Hidden, QDir::Name)) {
        const QString path = folder.filePath(name);
        QString bundle;
        // An entry is small; one that is not, or does not read, names no bundle.
        if (const std::optional<QByteArray> bytes = readSmallRegularFile(path, 1024 * 1024))
            if (const std::optional<DesktopEntryFile> entry = DesktopEntryFile::parse(*bytes))
                bundle = entry->value(QStringLiteral("X-Tavenmoor-Bundle"));
        entries.append({path, bundle});
    }
    return entries;
}

QString iconPath(const QString &bundlePath)
{
    return applicationSupportDirectory() + QStringLiteral("/icons/hicolor/256x256/apps/") + entryID(bundlePath) +
           QStringLiteral(".png");
}

QStringList openWithTypes(const QVariantMap &info)
{
    QStringList types;
    const auto add = [&types](const QString &type) {
        if (isContentType(type) && !types.contains(type))
            types.append(type);
    };
    for (const QVariant &documentType : info.value(QStringLiteral("CFBundleDocumentTypes")).toList())
        for (const QVariant &type : documentType.toMap().value(QStringLiteral("CFBundleTypeMIMETypes")).toList())
            add(type.toString());
    for (const QVariant &urlType : info.value(QStringLiteral("CFBundleURLTypes")).toList())
        for (const QVariant &scheme : urlType.toMap().value(QStringLiteral("CFBundleURLSchemes")).toList())
            if (isUrlScheme(scheme.toString()))
                add(QStringLiteral("x-scheme-handler/") + scheme.toString().toLower());
    return types;
}

bool isContentType(const QString &text)
{
    // The characters RFC 6838 allows in a type and its subtype.
    static const QRegularExpression type(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9!#$&^_.+-]{0,126}/[A-Za-z0-9][A-Za-z0-9!#$&^_.+-]{0,126}$"));
    return type.match(text).hasMatch();
}

void refreshMimeCache(const QString &applicationsFolder)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!tool.isEmpty()) {
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(tool, {QStringLiteral("-q"), applicationsFolder});
        if (process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return;
        process.kill();
        process.waitForFinished(1000);
    }
    writeMimeCache(applicationsFolder);
}

bool registerBundle(const QString &bundlePath, bool openWith)
{
    const auto bundle = Bundle::open(bundlePath);
    if (!bundle || !bundle->isApplicationBundle())
        return false;
    const QString executable = bundle->executablePath();
    if (executable.isEmpty())
        return false;

    const QStringList types = openWith ? openWithTypes(bundle->info()) : QStringList();
    const bool takesAddresses =
        !openWith || std::any_of(types.begin(), types.end(), [](const QString &type) { return type.startsWith(QStringLiteral("x-scheme-handler/")); });
    DesktopEntry entry;
    entry.set(QStringLiteral("Type"), QStringLiteral("Application"))
        .set(QStringLiteral("Name"), bundle->displayName())
        .setExec({executable}, takesAddresses ? QStringLiteral("%U") : QStringLiteral("%F"))
        .set(QStringLiteral("TryExec"), executable)
        .setBoolean(QStringLiteral("Terminal"), false);
    if (!types.isEmpty())
        entry.set(QStringLiteral("MimeType"), types.join(QLatin1Char(';')) + QLatin1Char(';'));
    try {
        if (const auto png = iconPng(*bundle)) {
            writeFileAtomically(iconPath(bundlePath), *png);
            entry.set(QStringLiteral("Icon"), iconPath(bundlePath));
        }
    } catch (const FileError &) {
        // The entry goes without an icon.
    }
    entry.set(QStringLiteral("X-Tavenmoor-Bundle"), bundle->path());
    try {
        writeFileAtomically(entryPath(bundlePath), entry.toBytes());
    } catch (const FileError &) {
        return false;
    }
    // Without types of its own the entry only needs the cache refreshed where one lists types.
    const QString folder = QFileInfo(entryPath(bundlePath)).absolutePath();
    if (!types.isEmpty() || QFileInfo::exists(folder + QStringLiteral("/mimeinfo.cache")))
        refreshMimeCache(folder);
    return true;
}

bool unregisterBundle(const QString &bundlePath)
{
    bool clean = true;
    for (const QString &path : {entryPath(bundlePath), iconPath(bundlePath)}) {
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
            clean = QFile::remove(path) && clean;
    }
    if (QFileInfo::exists(QFileInfo(entryPath(bundlePath)).absolutePath() + QStringLiteral("/mimeinfo.cache")))
        refreshMimeCache(QFileInfo(entryPath(bundlePath)).absolutePath());
    return clean;
}

} // namespace Platform::ApplicationRegistry
