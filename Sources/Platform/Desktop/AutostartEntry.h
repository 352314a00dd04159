#pragma once

#include <QByteArray>
#include <QString>

// A program that the desktop starts at login: an XDG autostart entry,
// <config>/autostart/<identifier>.desktop.
namespace Platform {

class AutostartEntry {
public:
    // `identifier` names the file (characters outside A-Z, a-z, 0-9, ".", "_" and "-"
    // become "_"); `executable` is started without arguments.
    AutostartEntry(const QString &identifier, QString name, QString executable);

    // The running program: its bundle identifier and name when it lives in a bundle,
    // else the executable's file name.
    static AutostartEntry forRunningProgram();

    QString filePath() const;
    // The entry is there and neither hidden nor switched off by the desktop's settings.
    bool isEnabled() const;
    // Writes or removes the entry. False when that failed.
    bool setEnabled(bool enabled);
    // The text of the entry, escaped by the Desktop Entry rules.
    QByteArray contents() const;

private:
    QString m_fileName;
    QString m_name;
    QString m_executable;
};

} // namespace Platform
