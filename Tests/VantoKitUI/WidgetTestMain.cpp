#include <QApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>

// Widget tests render with the offscreen platform unless the caller asks for another one.
// With PARVEL_TEST_XVFB set, the tests run against an X server of their own: a private Xvfb
// that is started here, before the application connects, and stopped after it has gone.
int main(int argc, char **argv)
{
    QProcess xvfb;
    if (qEnvironmentVariableIsSet("PARVEL_TEST_XVFB")) {
        xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("1280x800x24")});
        if (!xvfb.waitForReadyRead(20000)) {
            std::fprintf(stderr, "Xvfb did not start\n");
            return 1;
        }
        qputenv("DISPLAY", ':' + xvfb.readLine().trimmed());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result = 0;
    {
        QApplication application(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    xvfb.kill();
    xvfb.waitForFinished();
    return result;
}
