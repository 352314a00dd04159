#include "Platform/System/Bundle.h"

#include "Platform/Formats/PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <climits>
#include <unistd.h>

namespace Platform {

std::optional<Bundle> Bundle::open(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return std::nullopt;
    Bundle bundle;
    bundle.m_path = QDir::cleanPath(info.absoluteFilePath());
    try {
        bundle.m_info = PropertyList::readDictionary(bundle.infoPlistPath()).value_or(QVariantMap());
    } catch (const FileError &error) {
        bundle.m_infoError = error;
    }
    return bundle;
}

QString Bundle::executablePathOfProcess()
{
    // The kernel's link already names the file with every link resolved: one call, where
    // resolving it again would look at each folder on the way.
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || length == ssize_t(sizeof buffer))
        return QString();
    const QString path = QString::fromLocal8Bit(buffer, length);
    // A program whose file was removed or replaced reads " (deleted)": it has no path.
    return QFileInfo::exists(path) ? path : QString();
}

Bundle Bundle::main()
{
    // Asked many times by one process: the bundle found stands while the executable's path is
    // the one it was found from. A bundle moved or renamed while the program runs changes that
    // path, and is found again where it is now.
    static QMutex lock;
    static QString foundFrom;
    static Bundle found;
    const QString executable = executablePathOfProcess();
    {
        const QMutexLocker locker(&lock);
        if (!executable.isEmpty() && executable == foundFrom)
            return found;
    }
    const Bundle bundle = [&executable] {
        QDir dir = QFileInfo(executable).absoluteDir();
        for (QDir probe = dir;;) {
            if (probe.dirName().endsWith(QLatin1String(".app"), Qt::CaseInsensitive)) {
                if (auto app = open(probe.absolutePath()))
                    return *app;
            }
            if (!probe.cdUp())
                break;
        }
        Bundle loose;
        loose.m_path = dir.absolutePath();
        return loose;
    }();
    if (!executable.isEmpty()) {
        const QMutexLocker locker(&lock);
        foundFrom = executable;
        found = bundle;
    }
    return bundle;
}

bool Bundle::isApplicationBundle() const
{
    return m_path.endsWith(QLatin1String(".app"), Qt::CaseInsensitive) && QFileInfo(contentsPath()).isDir();
}

QString Bundle::resourcesPath() const
{
    return isApplicationBundle() ? contentsPath() + QStringLiteral("/Resources") : m_path;
}

std::optional<QString> Bundle::infoString(const QString &key) const
{
    const QVariant value = m_info.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

QString Bundle::displayName() const
{
    for (const char *key : {"CFBundleDisplayName", "CFBundleName"}) {
        const QString name = infoString(QString::fromLatin1(key)).value_or(QString()).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return QFileInfo(m_path).completeBaseName();
}

QString Bundle::executableName() const
{
    const QString name = infoString(QStringLiteral("CFBundleExecutable")).value_or(QString());
    return isPlainExecutableName(name) ? name : QString();
}

bool Bundle::isPlainExecutableName(const QString &name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && !name.contains(QLatin1Char('/')) &&
           !name.contains(QStringLiteral(".."));
}

QString Bundle::executablePath() const
{
    const QString name = executableName();
    if (name.isEmpty())
        return {};
    return contentsPath() + QStringLiteral("/MacOS/") + name;
}

std::optional<QString> Bundle::resourcePath(const QString &name, const QString &extension) const
{
    const QString candidate = resourcesPath() + QLatin1Char('/') + name +
                              (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
    if (!QFileInfo::exists(candidate))
        return std::nullopt;
    return candidate;
}

} // namespace Platform
