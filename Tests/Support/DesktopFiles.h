#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Reading desktop entry files back as a desktop would, and checking them with
// desktop-file-validate.
namespace DesktopFiles {

// The keys of the "[Desktop Entry]" group with their values unescaped; every line that is
// not a key, a group header, a comment or blank is reported under the key "!malformed".
QMap<QString, QString> read(const QString &path);
// The Exec value split into arguments by the Desktop Entry quoting rules, "%%" read as "%";
// empty when it cannot be split.
QStringList execArguments(const QString &unescapedExec);
// Empty when the file validates, else the validator's complaint.
QString validationErrors(const QString &path);

} // namespace DesktopFiles
