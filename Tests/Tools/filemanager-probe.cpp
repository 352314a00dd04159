// filemanager-probe TIMEOUT_MS
// Stands in for the desktop's file manager: owns org.freedesktop.FileManager1 on the session
// bus, prints "ready", then one line per call: the method and its URIs, separated by spaces.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include <cstdio>

// Receives file manager calls over D-Bus and prints each as one line. The public slots are what
// main exports, and moc needs Q_OBJECT to make them callable. All three slots go through one print
// helper, which flushes so that a waiting reader sees the call at once.
class FileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public slots:
    // The unused second string is part of the D-Bus signature; without it, calls that send both
    // arguments wouldn't match the slot.
    void ShowItems(const QStringList &uris, const QString &) { print("ShowItems", uris); }
    void ShowFolders(const QStringList &uris, const QString &) { print("ShowFolders", uris); }
    void ShowItemProperties(const QStringList &uris, const QString &) { print("ShowItemProperties", uris); }

private:
    static void print(const char *method, const QStringList &uris)
    {
        std::printf("%s %s\n", method, uris.join(QLatin1Char(' ')).toUtf8().constData());
        std::fflush(stdout);
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: filemanager-probe TIMEOUT_MS\n");
        return 2;
    }
    FileManager manager;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name, so whoever sees the name can already call it.
    // Registering fails if another program owns the name.
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.FileManager1"))) {
        std::printf("unavailable\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QTimer::singleShot(app.arguments()[1].toInt(), &app, &QCoreApplication::quit);
    return app.exec();
}

#include "filemanager-probe.moc"
