#pragma once

#include "Platform/Files/Files.h"
#include "Support/Programs.h"
#include "Support/QtPrinters.h"

#include <QDir>
#include <QFile>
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
