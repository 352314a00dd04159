/*
 * Turns the preferences into JSON and back through one visitor, settingsKeys, so reading and
 * writing share the same key names. Reading starts from default settings, then checks the two
 * folder paths before the result is handed out; writing does no checks.
 */
#include "ParvelCore/Model/ParvelSettings.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/Files/Folders.h"
#include "Platform/System/WarnOnce.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// A folder from the settings, "~" expanded. Nothing is ever made relative to the working
// folder: a relative or empty path gives way to the default.
QString absoluteFolder(const QString &key, const QString &stored, const QString &fallback)
{
    const QString expanded = Platform::expandTilde(stored);
    // Tested after expansion: "~/Work" is not absolute as stored but is once the home folder
    // replaces "~". The expanded form is returned, so a later save stores that instead of "~".
    if (QDir::isAbsolutePath(expanded))
        return expanded;
    Platform::warnOnce(u"settings.json: %1 \"%2\" is not an absolute folder; using %3 instead."_s.arg(key, stored, fallback));
    return fallback;
}

// The keys of settings.json; "autoRegisterWithLaunchServices" is the stored name of whether
// shortcuts get desktop entries.
const auto settingsKeys = [](auto &s, auto &&field) {
    // These strings are the file format: renaming one leaves values already saved under the old
    // key unread.
    field(u"defaultOutputDirectoryPath"_s, s.defaultOutputDirectoryPath);
    field(u"defaultProfilesDirectoryPath"_s, s.defaultProfilesDirectoryPath);
    field(u"defaultKeepDockProxy"_s, s.defaultKeepDockProxy);
    field(u"defaultAddToDock"_s, s.defaultAddToDock);
    field(u"showMenuBarController"_s, s.showMenuBarController);
    field(u"confirmBeforeDeletingData"_s, s.confirmBeforeDeletingData);
    field(u"autoRegisterWithLaunchServices"_s, s.addDesktopEntries);
};

} // namespace

ParvelSettings::ParvelSettings()
    : defaultOutputDirectoryPath(ParvelPaths::defaultShortcutsDirectory())
    , defaultProfilesDirectoryPath(ParvelPaths::profilesRoot())
{
}

ParvelSettings ParvelSettings::fromJson(const Json::Reader &r)
{
    const ParvelSettings d;
    ParvelSettings s = Json::readFields(r, settingsKeys, d);
    s.defaultOutputDirectoryPath =
        absoluteFolder(u"defaultOutputDirectoryPath"_s, s.defaultOutputDirectoryPath, d.defaultOutputDirectoryPath);
    s.defaultProfilesDirectoryPath =
        absoluteFolder(u"defaultProfilesDirectoryPath"_s, s.defaultProfilesDirectoryPath, d.defaultProfilesDirectoryPath);
    // Runs last, on the path that would really be used. Unlike a relative path, a protected one is
    // replaced without a warning, and the output folder is not tested.
    if (ParvelPaths::isInsideProtectedAppSupport(s.defaultProfilesDirectoryPath))
        s.defaultProfilesDirectoryPath = d.defaultProfilesDirectoryPath;
    return s;
}

QJsonObject ParvelSettings::toJson() const
{
    return Json::writeFields(*this, settingsKeys);
}
