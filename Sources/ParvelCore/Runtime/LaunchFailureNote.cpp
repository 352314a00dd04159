/*
 * Keeps a small JSON note for a clone in the runtime folder, through which a failed launcher hands
 * its message to another process. Writing stores this process's ID, the UTC time and the message,
 * replacing the file atomically so that a reader never meets half a note. Reading checks the
 * folder and each field, and answers every failure alike, with no note. The search for a failed
 * launcher builds on that read, then tests the process itself.
 */
#include "ParvelCore/Runtime/LaunchFailureNote.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/PrivateFolder.h"
#include "Platform/Formats/Json.h"
#include "Platform/Processes/Processes.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace CloneProcessCoordinator {
namespace {

// A message is a few lines; anything longer is not a launcher's.
constexpr qint64 noteSizeLimit = 64 * 1024;

} // namespace

void writeLaunchFailure(const QUuid &cloneID, const QString &runtimeRoot, const QString &message)
{
    // Qt::ISODate drops milliseconds: a note written at 12:00:05.900 reads back as 12:00:05, so
    // the stored time can lie almost a second before the write.
    const QJsonObject note = Json::Writer()
                                 .set(u"launcherPID"_s, Platform::currentProcessID())
                                 .set(u"writtenAt"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODate))
                                 .set(u"message"_s, message)
                                 .object();
    try {
        if (Platform::makePrivateFolder(runtimeRoot).isPrivate)
            Platform::writeFileAtomically(ParvelPaths::launchFailureFile(cloneID, runtimeRoot), Json::encodeCompact(note),
                                          Platform::Access::ownerOnly, Platform::Durability::unsynced);
    } catch (const Platform::FileError &) {
        // The launcher's own words still go to its standard error.
    }
}

std::optional<LaunchFailureNote> readLaunchFailure(const QUuid &cloneID, const QString &runtimeRoot)
{
    if (!Platform::checkPrivateFolder(runtimeRoot).isPrivate)
        return std::nullopt;
    const std::optional<QByteArray> bytes =
        Platform::readSmallRegularFile(ParvelPaths::launchFailureFile(cloneID, runtimeRoot), noteSizeLimit);
    if (!bytes)
        return std::nullopt;
    try {
        const Json::Reader reader = Json::Reader::of(Json::parse(*bytes));
        LaunchFailureNote note;
        note.launcherPID = qint32(reader.integer(u"launcherPID"_s));
        note.writtenAt = QDateTime::fromString(reader.string(u"writtenAt"_s), Qt::ISODate);
        note.message = reader.string(u"message"_s);
        // Process IDs start at 1, which is init, so 0, 1 and negative numbers cannot name a
        // launcher; a message of blanks alone would tell the user nothing.
        if (note.launcherPID < 2 || !note.writtenAt.isValid() || note.message.trimmed().isEmpty())
            return std::nullopt;
        return note;
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

void removeLaunchFailure(const QUuid &cloneID, const QString &runtimeRoot)
{
    if (Platform::checkPrivateFolder(runtimeRoot).isPrivate)
        QFile::remove(ParvelPaths::launchFailureFile(cloneID, runtimeRoot));
}

std::optional<qint32> failedLauncher(const QUuid &cloneID, const QString &runtimeRoot)
{
    const std::optional<LaunchFailureNote> note = readLaunchFailure(cloneID, runtimeRoot);
    // The ID alone is not enough, since the system reuses IDs after a process ends; the note's
    // time goes along to tell the launcher from a later process.
    if (note && isRecordedProcess(note->launcherPID, note->writtenAt))
        return note->launcherPID;
    return std::nullopt;
}

} // namespace CloneProcessCoordinator
