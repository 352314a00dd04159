#include "Platform/Desktop/ApplicationRegistry.h"

#include "Platform/System/Bundle.h"
#include "Platform/Formats/DesktopEntry.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"
#include "Platform/Formats/Icns.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace Platform::ApplicationRegistry {
namespace {

// A file name that only the standardized bundle path decides.
QString entryID(const QString &bundlePath)
{
    const QByteArray digest =
        QCryptographicHash::hash(standardizedPath(bundlePath).toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("com.tavenmoor.parvel.shortcut-") + QString::fromLatin1(digest.left(16));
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

} // namespace

QString entryPath(const QString &bundlePath)
{
    return applicationSupportDirectory() + QStringLiteral("/applications/") + entryID(bundlePath) +
           QStringLiteral(".desktop");
}

QString iconPath(const QString &bundlePath)
{
    return applicationSupportDirectory() + QStringLiteral("/icons/hicolor/256x256/apps/") + entryID(bundlePath) +
           QStringLiteral(".png");
}

bool registerBundle(const QString &bundlePath)
{
    const auto bundle = Bundle::open(bundlePath);
    if (!bundle || !bundle->isApplicationBundle())
        return false;
    const QString executable = bundle->executablePath();
    if (executable.isEmpty())
        return false;

    DesktopEntry entry;
    entry.set(QStringLiteral("Type"), QStringLiteral("Application"))
        .set(QStringLiteral("Name"), bundle->displayName())
        .setExec({executable}, QStringLiteral("%U"))
        .set(QStringLiteral("TryExec"), executable)
        .setBoolean(QStringLiteral("Terminal"), false);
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
        return true;
    } catch (const FileError &) {
        return false;
    }
}

bool unregisterBundle(const QString &bundlePath)
{
    bool clean = true;
    for (const QString &path : {entryPath(bundlePath), iconPath(bundlePath)}) {
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
            clean = QFile::remove(path) && clean;
    }
    return clean;
}

} // namespace Platform::ApplicationRegistry
