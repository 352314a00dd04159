/*
 * Gathers the paths that the store's clone records name, then lists the folders where clones leave
 * things and reports each entry outside that set as a non-fatal failure, so one call can show
 * several strays.
 */
#pragma once

#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Files/Folders.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

// Nothing of Parvel's is left that no record names: shortcuts in `shortcutsFolder`, profiles,
// preview icons, menu entries, claims. For the suites that carry the clone engine.
inline void expectOnlyListedLeft(const QString &shortcutsFolder)
{
    const ParvelStore store(ParvelPaths::appSupportRoot());
    // Paths are matched as plain strings, so `shortcutsFolder` has to be spelled as the records
    // spell it.
    QSet<QString> named;
    for (const CloneInstance &clone : store.loadClones())
        named << clone.shortcutBundlePath << clone.profileDirectoryPath << clone.previewIconPath
              << Platform::ApplicationRegistry::entryPath(clone.shortcutBundlePath);
    const QString entries = Platform::applicationSupportDirectory() + QStringLiteral("/applications");
    for (const QString &folder : {shortcutsFolder, store.profilesDirectory(), store.thumbnailsDirectory(), entries}) {
        // System also brings in dangling symbolic links, which QDir otherwise leaves out. A folder
        // that does not exist lists as empty and passes.
        for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            EXPECT_TRUE(named.contains(QDir(folder).filePath(name))) << QDir(folder).filePath(name).toStdString();
    }
    EXPECT_EQ(QDir(WorkInProgress::claimsFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}
