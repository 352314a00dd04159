#include "ParvelCLI/Commands.h"
#include "ParvelCLI/ParvelCLI.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/ParvelError.h"
#include "Platform/Formats/Json.h"
#include "Platform/Processes/ChildProcess.h"
#include "Platform/System/Bundle.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace ParvelCLI {

std::optional<QString> shortcutMismatch(const CloneInstance &clone)
{
    // A clone read with a new id (its own repeated another's, or it had none) still names the
    // shortcut it shared, which would start the other clone.
    if (CloneBundleBuilder::shortcutIsAnothers(clone))
        return u"%1 named the shortcut of another clone"_s.arg(clone.name);
    if (CloneBundleBuilder::shortcutNamesOtherProfile(clone))
        return u"The shortcut of %1 named another profile folder than %2"_s.arg(clone.name, clone.profileDirectoryPath);
    return std::nullopt;
}

CloneInstance rebuildInDrawingProgram(const CloneInstance &clone, const ParvelStore &store)
{
    // A shortcut carries a composed icon: the drawing program's rebuild builds it, and stores
    // a path that moved.
    const QString id = Json::formatUuid(clone.id);
    const QString program = QFileInfo(Platform::Bundle::executablePathOfProcess())
                                .absoluteDir()
                                .filePath(QLatin1String(graphicsProgramName));
    QByteArray said;
    int status = -1;
    try {
        Platform::ChildProcess rebuild(program, {u"rebuild"_s, id}, {});
        while (!rebuild.outputClosed())
            rebuild.readOutput(1000, [&said](Platform::ChildProcess::Stream stream, QByteArrayView bytes) {
                if (stream == Platform::ChildProcess::Stream::error)
                    said += bytes;
            });
        status = rebuild.reap();
    } catch (const Platform::ChildStartError &error) {
        said = QFile::encodeName(error.subject());
    }
    if (status != 0) {
        // Its error line, without the notes before it.
        const QString error = QString::fromUtf8(said).trimmed().section(u"Error: "_s, -1);
        fail(u"The shortcut of %1 could not be built again: %2"_s.arg(clone.name, error));
    }
    const std::optional<CloneInstance> rebuilt = store.findClone(id);
    if (!rebuilt)
        fail(ParvelError::cloneNotFound(id).localizedDescription(VantoLanguage::current()));
    return *rebuilt;
}

} // namespace ParvelCLI
