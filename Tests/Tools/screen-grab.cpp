// screen-grab FILE.png: saves the whole X screen named by DISPLAY as a PNG.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: screen-grab FILE.png\n");
        return 2;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(app.arguments()[1], "PNG")) {
        std::fprintf(stderr, "screen-grab: could not grab or save the screen\n");
        return 1;
    }
    return 0;
}
