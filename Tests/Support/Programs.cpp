/*
 * Finds built programs in the build's binary folder and runs them with their whole standard output
 * captured.
 */
#include "Support/Programs.h"

QString TestPrograms::path(const QString &name)
{
    return QStringLiteral(PARVEL_BIN_DIR "/") + name;
}

VantoProcessResult TestPrograms::run(const QString &name, const QStringList &arguments,
                                     const QMap<QString, QString> &environment)
{
    VantoProcessOptions options;
    options.captureFullStdout = true;
    // An empty map leaves the runner's default environment setting alone.
    if (!environment.isEmpty())
        options.environment = environment;
    return VantoProcessRunner::run(path(name), arguments, options);
}
