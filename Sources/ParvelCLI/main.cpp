#include "ParvelCLI/ParvelCLI.h"

#include "Platform/UserDefaults.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    Platform::UserDefaults::setStandardDomain(QStringLiteral("com.tavenmoor.parvel"));
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return ParvelCLI::main(QString::fromLocal8Bit(argv[0]), arguments);
}
