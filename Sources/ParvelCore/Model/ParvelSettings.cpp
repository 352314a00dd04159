#include "ParvelCore/Model/ParvelSettings.h"

#include "ParvelCore/Model/ParvelPaths.h"

using namespace Qt::StringLiterals;

ParvelSettings::ParvelSettings()
    : defaultOutputDirectoryPath(ParvelPaths::defaultShortcutsDirectory())
    , defaultProfilesDirectoryPath(ParvelPaths::profilesRoot())
{
}

ParvelSettings ParvelSettings::fromJson(const Json::Reader &r)
{
    const ParvelSettings d;
    ParvelSettings s;
    s.defaultOutputDirectoryPath = r.string(u"defaultOutputDirectoryPath", d.defaultOutputDirectoryPath);
    s.defaultProfilesDirectoryPath = r.string(u"defaultProfilesDirectoryPath", d.defaultProfilesDirectoryPath);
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
