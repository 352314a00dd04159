// kit-probe identity         prints the running program's suite identity, or "none"
// kit-probe resource-bundle  prints the path of the kit's resource bundle, or "none"
// kit-probe version          prints the main bundle's version as "v<short> (<build>)"
#include "VantoKit/Foundation/Bundle/VantoKitResourceBundle.h"
#include "VantoKit/Foundation/Identity/VantoAppIdentity.h"
#include "VantoKit/Foundation/Versions/VantoAppVersion.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void print(const QString &text) { std::printf("%s\n", text.toUtf8().constData()); }

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString command = app.arguments().value(1);
    if (command == QLatin1String("identity")) {
        const auto identity = VantoAppIdentity::current();
        print(identity ? identity->rawValue() : QStringLiteral("none"));
        return 0;
    }
    if (command == QLatin1String("resource-bundle")) {
        const auto &bundle = VantoKitResourceBundle::shared();
        print(bundle ? bundle->path() : QStringLiteral("none"));
        return 0;
    }
    if (command == QLatin1String("version")) {
        print(VantoAppVersion::current().detailedDisplay());
        return 0;
    }
    std::fprintf(stderr, "usage: kit-probe identity|resource-bundle|version\n");
    return 2;
}
