#pragma once

#include "VantoKit/Foundation/Process/VantoProcessRunner.h"

#include <QMap>
#include <QString>
#include <QStringList>

// Paths of the programs this build made, and a short way to run them.
namespace TestPrograms {

QString path(const QString &name); // e.g. "parvel-cli"
VantoProcessResult run(const QString &name, const QStringList &arguments,
                       const QMap<QString, QString> &environment = {});

} // namespace TestPrograms
