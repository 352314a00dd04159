#pragma once

#include "ParvelCore/Model/DetectedAppEngine.h"
#include "ParvelCore/Model/IsolationStrategy.h"

#include <QString>

#include <optional>

// Why an installed application is listed but cannot be cloned: a sandbox of its own (Flatpak,
// Snap) keeps its own home, the program its desktop entry runs is not installed, the menu hides
// the entry, its Exec line asks for what a clone cannot give, or it runs in a terminal and none
// is installed.
enum class CloneUnavailableReason { flatpak, snap, programMissing, hidden, unsupportedExec, noTerminal };

inline constexpr Json::EnumNames<CloneUnavailableReason, 6> cloneUnavailableReasonNames{{{
    {CloneUnavailableReason::flatpak, "flatpak"},
    {CloneUnavailableReason::snap, "snap"},
    {CloneUnavailableReason::programMissing, "programMissing"},
    {CloneUnavailableReason::hidden, "hidden"},
    {CloneUnavailableReason::unsupportedExec, "unsupportedExec"},
    {CloneUnavailableReason::noTerminal, "noTerminal"},
}}};

// One inspected application: a bundle, or a desktop entry (then `path` is the entry file and
// `bundleIdentifier` its id); `path` is its identity. Every JSON key but unavailableReason is
// required.
struct InstalledApp {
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
    // Set when it is listed but cannot be cloned; the notes then say why.
    std::optional<CloneUnavailableReason> unavailableReason;

    const QString &id() const { return path; }
    QString compatibilityNote(VantoLanguage language) const;

    static InstalledApp fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    bool operator==(const InstalledApp &) const = default;
};
