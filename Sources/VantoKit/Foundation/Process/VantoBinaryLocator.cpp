/*
 * Builds an ordered list of folders and returns the first match in it. The order is the
 * precedence: a tool inside the bundle wins over one in the caller's folders, and that one over a
 * system copy.
 */
#include "VantoKit/Foundation/Process/VantoBinaryLocator.h"

#include <QDir>
#include <QFileInfo>

std::optional<QString> VantoBinaryLocator::locate(const QString &name, const Platform::Bundle &bundle,
                                                  const QStringList &extraSearchDirectories)
{
    QStringList folders;
    if (!bundle.path().isEmpty()) {
        folders << bundle.resourcesPath() + QStringLiteral("/bin") << bundle.resourcesPath();
    }
    folders << extraSearchDirectories;
    folders << QStringLiteral("/opt/homebrew/bin") << QStringLiteral("/usr/local/bin") << QStringLiteral("/usr/bin")
            << QStringLiteral("/bin");
    // Relative PATH entries would make the result depend on the current folder: skip them.
    for (const QString &entry : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(entry))
            folders << entry;

    for (const QString &folder : folders) {
        const QFileInfo candidate(folder + QLatin1Char('/') + name);
        // A folder can carry the executable permission too, so isFile() is needed to keep a
        // directory of the same name from matching.
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.filePath();
    }
    return std::nullopt;
}
