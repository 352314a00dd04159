/*
 * Exports one stored clone to an archive and reports what was written. The arguments are resolved
 * first, so a clone that cannot be found ends the command before an archive is started. The
 * service's result then feeds one report sentence, printed alone or as the summary of a JSON
 * object.
 */
#include "ParvelCLI/Commands.h"
#include "ParvelCLI/ParvelCLI.h"
#include "ParvelCLI/ProgressLine.h"

#include "ParvelCore/Builder/CloneArchiveService.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Files/Folders.h"

#include <QFileInfo>

namespace ParvelCLI {

void runExport(const QStringList &args)
{
    const bool json = hasFlag(QStringLiteral("--json"), args);
    const bool configOnly = hasFlag(QStringLiteral("--config-only"), args);
    const ParvelStore store = openStore();
    const CloneInstance clone = requireClone(
        args, usage(QLatin1StringView("export")), store);

    // Without --output, a clone named Work goes to Desktop/Work.parvel.zip under the home folder;
    // the name is sanitized because it becomes a file name here.
    const QString path = flagValue(QStringLiteral("--output"), args)
                             .value_or(Platform::homeDirectory() + QStringLiteral("/Desktop/") +
                                       ParvelPaths::sanitizeFileName(clone.name) + QStringLiteral(".parvel.zip"));
    // The lambda ends the progress line's lifetime before the report is printed.
    const CloneArchiveService::ExportResult result = [&] {
        ProgressLine progress(QStringLiteral("Exporting"), json);
        // A relative --output is resolved against the current folder, and --config-only is passed
        // inverted, as false.
        return CloneArchiveService::exportClone(clone, QFileInfo(path).absoluteFilePath(), !configOnly, progress.progress());
    }();

    // arg() applies only to the last literal, so a "%1" inside the clone's name or path is not
    // taken for a placeholder.
    const QString report = QStringLiteral("Exported ") + clone.name + QStringLiteral(" → ") + result.archivePath +
                           QStringLiteral(" (%1, %2, %3 skipped)")
                               .arg(Platform::formatByteCount(qint64(result.archiveBytes), Platform::ByteCountStyle::File),
                                    counted(result.copiedFileCount, QStringLiteral("file"), QStringLiteral("files")),
                                    counted(result.skippedSymlinkCount, QStringLiteral("symlink"), QStringLiteral("symlinks")));
    if (json) {
        printJSON(Json::Writer()
                      .set(QStringLiteral("summary"), report)
                      .set(QStringLiteral("archivePath"), result.archivePath)
                      .set(QStringLiteral("archiveBytes"), qint64(result.archiveBytes))
                      .set(QStringLiteral("copiedFileCount"), result.copiedFileCount)
                      .set(QStringLiteral("skippedSymlinkCount"), result.skippedSymlinkCount)
                      .object());
        return;
    }
    printLine(report);
}

} // namespace ParvelCLI
