#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// Real application bundles for tests, made at test time in a folder the test owns.
//
//     const QString app = FixtureApps::make(home.path(), FixtureApps::electron("Chat"));
//     // home/Chat.app/Contents/{Info.plist, MacOS/Chat, Resources/app.asar, Frameworks/...}
//
// The main executable is a copy of the test tool "fixture-app": started with any arguments,
// it writes a launch record (its pid, executable path, working folder, arguments and whole
// environment) into the folder named by PARVEL_FIXTURE_RECORD_DIR, else into the bundle's
// "Contents/Resources/launches", and then waits for SIGTERM (status 0). With
// PARVEL_FIXTURE_EXIT=<n> it exits with status n right after recording. Because it is a real
// program, /proc/<pid>/exe of a running fixture lies inside its bundle's Contents/MacOS.
// The support library depends on the tool, so every suite finds it built.
namespace FixtureApps {

enum class InfoPlist {
    xml,
    binary,
    // A file that is no property list.
    broken,
    // No Contents/Info.plist at all.
    missing,
};

struct Recipe {
    // The bundle is "<name>.app"; also CFBundleName.
    QString name;
    // CFBundleIdentifier; left out when empty.
    QString bundleIdentifier;
    // CFBundleExecutable; the name when empty.
    QString executableName;
    // CFBundleShortVersionString and CFBundleVersion; left out when empty.
    QString shortVersion = QStringLiteral("1.0");
    QString buildVersion = QStringLiteral("1");
    // More Info.plist keys (CFBundleDisplayName, ...); they replace the ones above.
    QVariantMap extraInfo;
    // Entries of Contents/Frameworks. A name ending in ".framework" gets the usual layout:
    // Versions/A/<base>, Versions/Current -> A and <base> -> Versions/Current/<base>.
    QStringList frameworks;
    // Small files made inside the bundle, paths relative to it ("Contents/Resources/omni.ja").
    QStringList extraFiles;
    // Writes Contents/Resources/entitlements.plist with com.apple.security.app-sandbox true.
    bool sandboxed = false;
    InfoPlist infoPlist = InfoPlist::xml;
    // False: CFBundleExecutable is named but Contents/MacOS holds no such file.
    bool withExecutable = true;
};

// Makes "<folder>/<name>.app" (replacing nothing: the folder must not hold one yet) and
// returns its path.
QString make(const QString &folder, const Recipe &recipe);

// One preset per engine that application inspection tells apart; each carries only the
// markers of its own engine, with an identifier in no built-in list ("com.example.<engine>-fixture",
// "org.example.gecko-fixture", "org.example.qt-fixture").
Recipe plain(const QString &name = QStringLiteral("Plain Fixture"));          // nativeMacOS
Recipe chromium(const QString &name = QStringLiteral("Chromium Fixture"));    // Chromium framework
Recipe electron(const QString &name = QStringLiteral("Electron Fixture"));    // Electron framework, app.asar
Recipe vscodeFamily(const QString &name = QStringLiteral("Code Fixture"));    // "vscode" in the identifier, on Electron
Recipe gecko(const QString &name = QStringLiteral("Gecko Fixture"));          // Contents/MacOS/XUL, omni.ja
Recipe qt(const QString &name = QStringLiteral("Qt Fixture"));                // QtCore and QtGui frameworks
Recipe sandboxed(const QString &name = QStringLiteral("Sandboxed Fixture"));  // sandbox entitlement

inline constexpr const char *recordFolderVariable = "PARVEL_FIXTURE_RECORD_DIR";
inline constexpr const char *exitStatusVariable = "PARVEL_FIXTURE_EXIT";
// A bus name: the fixture takes files while it runs, as org.freedesktop.Application there.
inline constexpr const char *applicationIdVariable = "PARVEL_FIXTURE_APPLICATION_ID";

// One start of a fixture executable, as it recorded it.
struct Launch {
    qint64 pid = 0;
    QString executable;
    QString workingDirectory;
    QStringList arguments;
    QMap<QString, QString> environment;
};

// "<bundle>/Contents/Resources/launches".
QString defaultRecordFolder(const QString &bundlePath);
// The records in the folder, oldest first.
QList<Launch> launches(const QString &recordFolder);
// The files and addresses running fixtures took through org.freedesktop.Application.Open,
// one entry per call, oldest first: `pid` and the URIs as `arguments`.
QList<Launch> openings(const QString &recordFolder);
// Waits (up to ten seconds) until the folder holds at least `count` records and returns
// them, oldest first; fewer when the wait ran out.
QList<Launch> waitForLaunches(const QString &recordFolder, qsizetype count = 1);

} // namespace FixtureApps
