/*
 * Turns an inspected application into JSON and back, and picks the language of its compatibility
 * note. One field list serves both directions, so a key cannot be written under one name and read
 * under another.
 */
#include "ParvelCore/Model/InstalledApp.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

using namespace Qt::StringLiterals;

QString InstalledApp::compatibilityNote(VantoLanguage language) const
{
    return vantoText(compatibilityNoteEN, compatibilityNoteTR, language);
}

namespace {

// Generic parameters let the same lambda run on a mutable app when reading and on a const one when
// writing; enum fields also pass their name table.
const auto installedAppKeys = [](auto &app, auto &&field) {
    field(u"name"_s, app.name);
    field(u"path"_s, app.path);
    field(u"bundleIdentifier"_s, app.bundleIdentifier);
    field(u"version"_s, app.version);
    field(u"isSandboxed"_s, app.isSandboxed);
    field(u"engine"_s, app.engine, detectedAppEngineNames);
    field(u"recommendedStrategy"_s, app.recommendedStrategy, isolationStrategyNames);
    field(u"compatibilityNoteEN"_s, app.compatibilityNoteEN);
    field(u"compatibilityNoteTR"_s, app.compatibilityNoteTR);
    field(u"isVerifiedCompatible"_s, app.isVerifiedCompatible);
    field(u"unavailableReason"_s, app.unavailableReason, cloneUnavailableReasonNames);
};

} // namespace

InstalledApp InstalledApp::fromJson(const Json::Reader &r)
{
    // A key added to the list above becomes mandatory only when it is named here too.
    r.require({u"name", u"path", u"bundleIdentifier", u"version", u"isSandboxed", u"engine", u"recommendedStrategy",
               u"compatibilityNoteEN", u"compatibilityNoteTR", u"isVerifiedCompatible"});
    return Json::readFields<InstalledApp>(r, installedAppKeys);
}

QJsonObject InstalledApp::toJson() const
{
    return Json::writeFields(*this, installedAppKeys);
}
