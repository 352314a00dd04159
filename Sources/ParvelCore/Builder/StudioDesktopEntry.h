#pragma once

#include <QByteArray>
#include <QString>

// The studio's entry in the desktop's application list, through which the desktop hands it
// "parvel:" addresses.
namespace StudioDesktopEntry {

inline const QString fileName = QStringLiteral("com.tavenmoor.parvel.desktop");
inline const QString schemeType = QStringLiteral("x-scheme-handler/parvel");

QString filePath();
QByteArray contents(const QString &executable);
// Writes the entry for `executable` (through a link when its path needs quotes) when it is
// missing or differs, and names it the scheme's
// handler when no handler is chosen yet. False when the entry could not be written.
bool install(const QString &executable);

} // namespace StudioDesktopEntry
