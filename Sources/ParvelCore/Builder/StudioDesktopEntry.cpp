/*
 * Generates the studio's desktop entry and keeps the copy in the user's applications folder in
 * step with the executable's path. install compares the generated bytes with the file, rewrites it
 * only on a difference, and then offers the entry as handler of the scheme.
 */
#include "ParvelCore/Builder/StudioDesktopEntry.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Desktop/MimeApps.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"
#include "Platform/Formats/DesktopEntry.h"

using namespace Qt::StringLiterals;

namespace StudioDesktopEntry {

QString filePath() { return Platform::applicationSupportDirectory() + u"/applications/"_s + fileName; }

QByteArray contents(const QString &executable)
{
    // The output must depend on the executable alone, since install compares it byte for byte; a
    // value that varied between runs would cause a rewrite each time.
    Platform::DesktopEntry entry;
    entry.set(u"Type"_s, u"Application"_s)
        .set(u"Name"_s, u"Parvel"_s)
        .set(u"Comment"_s, u"App Cloner & Multi-Instance Launcher"_s)
        .setExec({executable}, u"%U"_s)
        .set(u"TryExec"_s, executable)
        .setBoolean(u"Terminal"_s, false)
        .set(u"Categories"_s, u"Utility;"_s)
        .set(u"MimeType"_s, schemeType + u';');
    return entry.toBytes();
}

bool install(const QString &executable)
{
    // A path that needs quotes is named through a link that needs none, so the desktop's
    // generic opener (which splits Exec at spaces) hands it "parvel:" addresses too.
    const QByteArray bytes = contents(Platform::ApplicationRegistry::execProgram(
        executable, ParvelPaths::entryProgramsFolder(), u"com.tavenmoor.parvel"_s));
    // At most 65536 bytes (1 << 16) are asked for, ample for an entry of a few lines.
    if (Platform::readSmallRegularFile(filePath(), 1 << 16) != bytes) {
        try {
            Platform::writeFileAtomically(filePath(), bytes);
        } catch (const Platform::FileError &) {
            return false;
        }
    }
    // Comes after the write, so the handler named refers to an entry that is in place. It also
    // runs when the file was already up to date, and the result of install speaks for the file
    // alone.
    Platform::MimeApps::setDefaultHandlerIfUnset(schemeType, fileName);
    return true;
}

} // namespace StudioDesktopEntry
