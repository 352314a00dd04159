/*
 * Places copies of the probe program on disk, alone or inside a fixture bundle, and runs them. The
 * install functions report failure as an empty string, so callers check the path before passing it
 * to run.
 */
#include "KitProbe.h"

#include "Platform/Files/FileError.h"
#include "Platform/Formats/PropertyList.h"
#include "Support/Programs.h"

#include <QDir>
#include <QFile>

namespace KitProbe {

QString installInBundle(const QString &folder, const QString &name, const QString &executable,
                        const QVariantMap &info)
{
    const QString contents = folder + QLatin1Char('/') + name + QStringLiteral(".app/Contents");
    QVariantMap plist = info;
    // Inserted after copying info, so it replaces any CFBundleExecutable the caller supplied.
    plist.insert(QStringLiteral("CFBundleExecutable"), executable);
    try {
        Platform::PropertyList::writeFile(contents + QStringLiteral("/Info.plist"), plist);
    } catch (const Platform::FileError &) {
        return {};
    }
    return installAt(contents + QStringLiteral("/MacOS"), executable);
}

QString installAt(const QString &folder, const QString &fileName)
{
    QDir().mkpath(folder);
    const QString target = folder + QLatin1Char('/') + fileName;
    // QFile::copy does not overwrite, so an existing target also gives an empty string.
    return QFile::copy(TestPrograms::path(QStringLiteral("kit-probe")), target) ? target : QString();
}

QString run(const QString &probe, const QStringList &arguments, QString *standardError)
{
    const VantoProcessResult result = VantoProcessRunner::run(probe, arguments);
    if (standardError)
        *standardError = result.stderrString();
    QString output = result.stdoutString();
    // Removes one line feed at most; further blank lines stay in the output.
    if (output.endsWith(QLatin1Char('\n')))
        output.chop(1);
    return output;
}

} // namespace KitProbe
