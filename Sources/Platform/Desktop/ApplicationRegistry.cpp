#include "Platform/Desktop/ApplicationRegistry.h"

#include "Platform/Desktop/MimeApps.h"
#include "Platform/System/Bundle.h"
#include "Platform/Formats/DesktopEntry.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"
#include "Platform/Formats/Icns.h"
#include "Platform/Text/Characters.h"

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

QString entryBaseName(const QString &bundlePath)
{
    const QByteArray digest =
        QCryptographicHash::hash(standardizedPath(bundlePath).toUtf8(), QCryptographicHash::Sha256).toHex();
    return entryPrefix + QString::fromLatin1(digest.left(16));
}

QString desktopFileName(const QString &bundlePath) { return entryBaseName(bundlePath) + QStringLiteral(".desktop"); }

// Direction controls and C1 controls left out, so the menu shows the name as the characters it
// holds read; the entry's escaping takes care of the rest.
QString menuName(const QString &name)
{
    QString out;
    for (const char32_t c : name.toUcs4())
        if (!isDirectionControl(c) && !isC1Control(c))
            out += QString::fromUcs4(&c, 1);
    return out;
}

// Only a link a registration made, never a file of that name.
void removeProgramLink(const QString &folder, const QString &bundlePath)
{
    const QString link = folder + QLatin1Char('/') + entryBaseName(bundlePath);
    if (linkTarget(link))
        QFile::remove(link);
}

// An entry written by an earlier version named its types itself, and the folder's MIME cache
// lists it since: the cache is made again once the entry no longer does.
bool namesItsTypes(const QString &entryPath)
{
    const std::optional<QByteArray> bytes = readSmallRegularFile(entryPath, 1 << 20);
    return bytes && (bytes->startsWith("MimeType=") || bytes->contains("\nMimeType="));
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
    return applicationSupportDirectory() + QStringLiteral("/applications/") + desktopFileName(bundlePath);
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
    return applicationSupportDirectory() + QStringLiteral("/icons/hicolor/256x256/apps/") + entryBaseName(bundlePath) +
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

QString execProgram(const QString &executable, const QString &linkFolder, const QString &linkName)
{
    if (!DesktopEntry::needsExecQuotes(executable) || linkFolder.isEmpty())
        return executable;
    const QString link = linkFolder + QLatin1Char('/') + linkName;
    if (DesktopEntry::needsExecQuotes(link) || linkName.contains(QLatin1Char('/')))
        return executable;
    try {
        createFolders(linkFolder, Access::ownerOnly);
        if (linkTarget(link) == executable)
            return link;
        // Made aside and renamed over the old one, so a start never finds it missing.
        const QString made = link + QStringLiteral(".new");
        QFile::remove(made);
        if (!QFile::link(executable, made))
            return executable;
        moveReplacing(made, link);
    } catch (const FileError &) {
        return executable;
    }
    return link;
}

QStringList desktopCategories(const QStringList &categories)
{
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    QStringList kept;
    for (const QString &category : categories)
        if (word.match(category).hasMatch() && !kept.contains(category) && kept.size() < 32)
            kept.append(category);
    return kept;
}

bool registerBundle(const QString &bundlePath, const Registration &registration)
{
    const auto bundle = Bundle::open(bundlePath);
    if (!bundle || !bundle->isApplicationBundle())
        return false;
    const QString executable = bundle->executablePath();
    if (executable.isEmpty())
        return false;

    QStringList types;
    if (registration.openWith)
        for (const QString &type : openWithTypes(bundle->info()))
            if (!registration.reservedTypes.contains(type, Qt::CaseInsensitive))
                types.append(type);
    const bool takesAddresses =
        !registration.openWith || std::any_of(types.begin(), types.end(), [](const QString &type) { return type.startsWith(QStringLiteral("x-scheme-handler/")); });
    const QString program = execProgram(executable, registration.programLinkFolder, entryBaseName(bundlePath));
    if (program == executable && !registration.programLinkFolder.isEmpty())
        removeProgramLink(registration.programLinkFolder, bundlePath);
    DesktopEntry entry;
    entry.set(QStringLiteral("Type"), QStringLiteral("Application"))
        .set(QStringLiteral("Name"), menuName(bundle->displayName()))
        .setExec({program}, takesAddresses ? QStringLiteral("%U") : QStringLiteral("%F"))
        .set(QStringLiteral("TryExec"), program)
        .setBoolean(QStringLiteral("Terminal"), false);
    QStringList categories;
    for (const QVariant &category : bundle->info().value(QLatin1String(categoriesInfoKey)).toList())
        categories.append(category.toString());
    categories = desktopCategories(categories);
    if (!categories.isEmpty())
        entry.set(QStringLiteral("Categories"), categories.join(QLatin1Char(';')) + QLatin1Char(';'));
    try {
        if (const auto png = iconPng(*bundle)) {
            // The entry and its icon are made from the bundle, again by every registration: not
            // waited for on the disk.
            writeFileAtomically(iconPath(bundlePath), *png, Access::shared, Durability::unsynced);
            entry.set(QStringLiteral("Icon"), iconPath(bundlePath));
        }
    } catch (const FileError &) {
        // The entry goes without an icon.
    }
    entry.set(QStringLiteral("X-Tavenmoor-Bundle"), bundle->path());
    const bool earlierNamedTypes = namesItsTypes(entryPath(bundlePath));
    try {
        writeFileAtomically(entryPath(bundlePath), entry.toBytes(), Access::shared, Durability::unsynced);
    } catch (const FileError &) {
        return false;
    }
    if (earlierNamedTypes)
        refreshMimeCache(QFileInfo(entryPath(bundlePath)).absolutePath());
    // The entry names no types itself: the offers are what lists it, after the applications
    // that open each type, so no default changes.
    if (registration.openWith)
        MimeApps::offer(desktopFileName(bundlePath), types, takesAddresses);
    else
        MimeApps::withdraw(desktopFileName(bundlePath));
    return true;
}

bool unregisterBundle(const QString &bundlePath, const QString &programLinkFolder)
{
    const bool earlierNamedTypes = namesItsTypes(entryPath(bundlePath));
    MimeApps::withdraw(desktopFileName(bundlePath));
    bool clean = true;
    for (const QString &path : {entryPath(bundlePath), iconPath(bundlePath)}) {
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
            clean = QFile::remove(path) && clean;
    }
    if (!programLinkFolder.isEmpty())
        removeProgramLink(programLinkFolder, bundlePath);
    if (earlierNamedTypes)
        refreshMimeCache(QFileInfo(entryPath(bundlePath)).absolutePath());
    return clean;
}

} // namespace Platform::ApplicationRegistry
