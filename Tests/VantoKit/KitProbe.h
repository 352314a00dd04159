#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The kit-probe test program, copied where a test needs it to run (inside a fixture
// application bundle, or in a plain folder under another file name).
namespace KitProbe {

// Makes "<folder>/<name>.app" with an Info.plist holding `info` (plus CFBundleExecutable)
// and the probe as Contents/MacOS/<executable>; returns the copied executable's path.
QString installInBundle(const QString &folder, const QString &name, const QString &executable,
                        const QVariantMap &info);
// Copies the probe to "<folder>/<fileName>"; returns its path.
QString installAt(const QString &folder, const QString &fileName);
// Runs an installed probe; its standard output without the final line feed.
QString run(const QString &probe, const QStringList &arguments, QString *standardError = nullptr);

} // namespace KitProbe
