// screen-grab FILE.png [WINDOW]: saves the X screen named by DISPLAY, or only the window with
// that id, as a PNG.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2 && arguments.size() != 3) {
        std::fprintf(stderr, "usage: screen-grab FILE.png [WINDOW]\n");
        return 2;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    const WId window = arguments.size() == 3 ? WId(arguments[2].toULongLong()) : 0;
    if (!screen || !screen->grabWindow(window).save(arguments[1], "PNG")) {
        std::fprintf(stderr, "screen-grab: could not grab or save the screen\n");
        return 1;
    }
    return 0;
}
