#pragma once

#include <QStringList>

// The command operations of parvel-cli, one source file per command group.
namespace ParvelCLI {

void runList(const QStringList &args);
void runDetect(const QStringList &args);
void runCreateApp(const QStringList &args);
void runCreateWeb(const QStringList &args);
void runLaunch(const QStringList &args);
void runStop(const QStringList &args);
void runRebuild(const QStringList &args);
void runMigrateProfiles(const QStringList &args);
void runDockPin(const QStringList &args, bool add);
void runExport(const QStringList &args);
void runImport(const QStringList &args);
void runCleanCache(const QStringList &args);
void runDelete(const QStringList &args);
void runDoctor(const QStringList &args);

} // namespace ParvelCLI
