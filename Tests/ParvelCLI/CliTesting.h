#pragma once

#include "Platform/Files/Files.h"
#include "Support/Programs.h"
#include "Support/QtPrinters.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

// Copies of the command-line tool in folders a test lays out, and the runs of them.
namespace CliTesting {

// parvel-cli, parvel-cli-graphics and the session module copied into the folder; the path of
// the copied parvel-cli.
inline QString installCli(const QString &folder)
{
    QDir().mkpath(folder);
    for (const char *program : {"parvel-cli", "parvel-cli-graphics", "libparvel-session.so"}) {
        const QString name = QString::fromLatin1(program);
        QFile::remove(folder + u'/' + name);
        QFile::copy(TestPrograms::path(name), folder + u'/' + name);
    }
    return folder + QStringLiteral("/parvel-cli");
}

// An executable stand-in for the launcher.
inline QString writeLauncher(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    Platform::writeFileAtomically(path, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Desktop entries for the tool to read: "<home>/share" is the one data folder XDG_DATA_DIRS
// names while this lives, and the exec helper lies beside the tool in "<home>/bin".
class DesktopEntries {
public:
    explicit DesktopEntries(const QString &home)
        : m_share(home + QStringLiteral("/share"))
        , m_saved(qgetenv("XDG_DATA_DIRS"))
    {
        qputenv("XDG_DATA_DIRS", m_share.toUtf8());
        QFile::copy(QStringLiteral(PARVEL_BIN_DIR "/parvel-entry-exec"), home + QStringLiteral("/bin/parvel-entry-exec"));
    }
    ~DesktopEntries() { qputenv("XDG_DATA_DIRS", m_saved); }
    DesktopEntries(const DesktopEntries &) = delete;
    DesktopEntries &operator=(const DesktopEntries &) = delete;

    // "<share>/applications/<id>" with the given body after its group line; its path.
    QString write(const QString &id, const QByteArray &body) const
    {
        const QString path = m_share + QStringLiteral("/applications/") + id;
        QDir().mkpath(QFileInfo(path).absolutePath());
        Platform::writeFileAtomically(path, "[Desktop Entry]\nType=Application\n" + body);
        return path;
    }

private:
    QString m_share;
    QByteArray m_saved;
};

inline VantoProcessResult run(const QString &program, const QStringList &arguments)
{
    VantoProcessOptions options;
    options.captureFullStdout = true;
    return VantoProcessRunner::run(program, arguments, options);
}

inline QJsonObject jsonOf(const VantoProcessResult &result)
{
    return QJsonDocument::fromJson(result.standardOutput).object();
}

} // namespace CliTesting
