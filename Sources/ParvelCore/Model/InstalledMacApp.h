#pragma once

#include "ParvelCore/Model/DetectedAppEngine.h"
#include "ParvelCore/Model/IsolationStrategy.h"

#include <QString>

// One inspected application bundle; `path` is its identity. Every JSON key is required.
struct InstalledMacApp {
    QString name;
    QString path;
    QString bundleIdentifier;
    QString version;
    bool isSandboxed = false;
    DetectedAppEngine engine = DetectedAppEngine::nativeMacOS;
    IsolationStrategy recommendedStrategy = IsolationStrategy::autoDetect;
    QString compatibilityNoteEN;
    QString compatibilityNoteTR;
    // True exactly for engines whose isolation is known to work.
    bool isVerifiedCompatible = false;

    const QString &id() const { return path; }
    QString compatibilityNote(VantoLanguage language) const;

    static InstalledMacApp fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    bool operator==(const InstalledMacApp &) const = default;
};
