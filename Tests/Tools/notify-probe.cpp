// notify-probe post NAME [OBJECT]       posts one distributed notification
// notify-probe observe NAME TIMEOUT_MS  prints "ready", then each object received, one per line
#include "Platform/Messaging/DistributedNotifications.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args[0] == QLatin1String("post")) {
        // With OBJECT left out the list has only two entries, so value(2) gives an empty string
        // where args[2] would read past the end.
        Platform::DistributedNotificationCenter::post(args[1], args.value(2));
        return 0;
    }
    if (args.size() == 3 && args[0] == QLatin1String("observe")) {
        const bool ok = Platform::DistributedNotificationCenter::instance().observe(
            args[1], &app, [](const QString &object) {
                std::printf("%s\n", object.toUtf8().constData());
                // Piped output is block-buffered, so without this flush a reader would see nothing
                // until exit.
                std::fflush(stdout);
            });
        // Printed once observe() has returned, so a script can wait for "ready" before it posts.
        std::printf("%s\n", ok ? "ready" : "unavailable");
        std::fflush(stdout);
        if (!ok)
            return 1;
        // Text that is not a number becomes 0 and ends the wait at once.
        QTimer::singleShot(args[2].toInt(), &app, &QCoreApplication::quit);
        return app.exec();
    }
    std::fprintf(stderr, "usage: notify-probe post NAME [OBJECT] | observe NAME TIMEOUT_MS\n");
    return 2;
}
