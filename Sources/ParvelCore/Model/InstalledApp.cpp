#include "ParvelCore/Model/InstalledApp.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

using namespace Qt::StringLiterals;

QString InstalledApp::compatibilityNote(VantoLanguage language) const
{
    return vantoText(compatibilityNoteEN, compatibilityNoteTR, language);
}

InstalledApp InstalledApp::fromJson(const Json::Reader &r)
{
    r.require({u"name", u"path", u"bundleIdentifier", u"version", u"isSandboxed", u"engine", u"recommendedStrategy",
               u"compatibilityNoteEN", u"compatibilityNoteTR", u"isVerifiedCompatible"});
    InstalledApp app;
    app.name = r.string(u"name");
    app.path = r.string(u"path");
    app.bundleIdentifier = r.string(u"bundleIdentifier");
    app.version = r.string(u"version");
    app.isSandboxed = r.boolean(u"isSandboxed");
    app.engine = r.enumeration(u"engine", app.engine, detectedAppEngineNames);
    app.recommendedStrategy = r.enumeration(u"recommendedStrategy", app.recommendedStrategy, isolationStrategyNames);
    app.compatibilityNoteEN = r.string(u"compatibilityNoteEN");
    app.compatibilityNoteTR = r.string(u"compatibilityNoteTR");
    app.isVerifiedCompatible = r.boolean(u"isVerifiedCompatible");
    if (r.has(u"unavailableReason"))
        app.unavailableReason = r.enumeration(u"unavailableReason", CloneUnavailableReason::programMissing,
                                              cloneUnavailableReasonNames);
    return app;
}

QJsonObject InstalledApp::toJson() const
{
    return Json::Writer()
        .set(u"name"_s, name)
        .set(u"path"_s, path)
        .set(u"bundleIdentifier"_s, bundleIdentifier)
        .set(u"version"_s, version)
        .set(u"isSandboxed"_s, isSandboxed)
        .setEnum(u"engine"_s, engine, detectedAppEngineNames)
        .setEnum(u"recommendedStrategy"_s, recommendedStrategy, isolationStrategyNames)
        .set(u"compatibilityNoteEN"_s, compatibilityNoteEN)
        .set(u"compatibilityNoteTR"_s, compatibilityNoteTR)
        .set(u"isVerifiedCompatible"_s, isVerifiedCompatible)
        .setOptional(u"unavailableReason"_s, unavailableReason ? std::optional(cloneUnavailableReasonNames.name(*unavailableReason))
                                                                : std::nullopt)
        .object();
}
