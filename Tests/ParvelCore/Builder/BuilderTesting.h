#pragma once

#include "../ModelTesting.h"

#include "Platform/Files/Files.h"
#include "Platform/Formats/PropertyList.h"
#include "Support/FileTesting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>

// Small files the builder tests make: stand-in programs and their logs.
namespace BuilderTesting {

using FileTesting::modeOf;

// A shell script with the given body, made executable.
inline QString writeScript(const QString &path, const QString &body, QFile::Permissions extra = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    Platform::writeFileAtomically(path, (QStringLiteral("#!/bin/sh\n") + body).toUtf8());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | extra);
    return path;
}

// A stand-in tool that appends its arguments, separated by "|", as one line to `log` and
// exits with the status given for that call by `statusScript` (shell code, default 0).
inline QString writeRecordingTool(const QString &path, const QString &log, const QString &statusScript = {})
{
    return writeScript(path, QStringLiteral("line=''\nfor a in \"$@\"; do line=\"$line|$a\"; done\n"
                                            "printf '%s\\n' \"${line#|}\" >> '%1'\n%2\nexit 0\n")
                                 .arg(log, statusScript));
}

inline QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace BuilderTesting
