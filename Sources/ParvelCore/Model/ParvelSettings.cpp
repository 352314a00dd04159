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
    if (QDir::isAbsolutePath(expanded))
        return expanded;
    Platform::warnOnce(u"settings.json: %1 \"%2\" is not an absolute folder; using %3 instead."_s.arg(key, stored, fallback));
    return fallback;
}

} // namespace

ParvelSettings::ParvelSettings()
    : defaultOutputDirectoryPath(ParvelPaths::defaultShortcutsDirectory())
    , defaultProfilesDirectoryPath(ParvelPaths::profilesRoot())
{
}

ParvelSettings ParvelSettings::fromJson(const Json::Reader &r)
{
    const ParvelSettings d;
    ParvelSettings s;
    s.defaultOutputDirectoryPath = absoluteFolder(u"defaultOutputDirectoryPath"_s,
                                                  r.string(u"defaultOutputDirectoryPath", d.defaultOutputDirectoryPath),
                                                  d.defaultOutputDirectoryPath);
    s.defaultProfilesDirectoryPath = absoluteFolder(u"defaultProfilesDirectoryPath"_s,
                                                    r.string(u"defaultProfilesDirectoryPath", d.defaultProfilesDirectoryPath),
                                                    d.defaultProfilesDirectoryPath);
    if (ParvelPaths::isInsideProtectedAppSupport(s.defaultProfilesDirectoryPath))
        s.defaultProfilesDirectoryPath = d.defaultProfilesDirectoryPath;
    s.defaultKeepDockProxy = r.boolean(u"defaultKeepDockProxy", d.defaultKeepDockProxy);
    s.defaultAddToDock = r.boolean(u"defaultAddToDock", d.defaultAddToDock);
    s.showMenuBarController = r.boolean(u"showMenuBarController", d.showMenuBarController);
    s.confirmBeforeDeletingData = r.boolean(u"confirmBeforeDeletingData", d.confirmBeforeDeletingData);
    s.autoRegisterWithLaunchServices = r.boolean(u"autoRegisterWithLaunchServices", d.autoRegisterWithLaunchServices);
    return s;
}

QJsonObject ParvelSettings::toJson() const
{
    return Json::Writer()
        .set(u"defaultOutputDirectoryPath"_s, defaultOutputDirectoryPath)
        .set(u"defaultProfilesDirectoryPath"_s, defaultProfilesDirectoryPath)
        .set(u"defaultKeepDockProxy"_s, defaultKeepDockProxy)
        .set(u"defaultAddToDock"_s, defaultAddToDock)
        .set(u"showMenuBarController"_s, showMenuBarController)
        .set(u"confirmBeforeDeletingData"_s, confirmBeforeDeletingData)
        .set(u"autoRegisterWithLaunchServices"_s, autoRegisterWithLaunchServices)
        .object();
}
