#pragma once

#include <QString>

// A clone's launcher speaks the studio's language: the preference is the studio's own (the
// launcher reads the same defaults), and the packs are those beside the launcher's modules,
// since a clone's bundle carries none.
namespace LauncherLanguage {

// Adds the pack folders beside the module folders to the store; once per copy of the store
// (each module carries its own).
void usePacks();

// The titles of the launcher's alerts, shared by the executable and its modules.
QString couldNotLaunch(const QString &name);
QString configurationMissing();
// Their messages.
QString configurationUnreadable();
QString moduleNotLoaded(bool webApp, const QString &error);
QString sandboxRefused();
QString noProfileFolder();
QString outsideTheBundle(const QString &executableName);
QString notStartedWithoutProfileFolder();
QString notStartedWithoutIsolation();
QString applicationNotStarted(const QString &application, const QString &reason);
QString sessionBusNotStarted(const QString &reason);

} // namespace LauncherLanguage
