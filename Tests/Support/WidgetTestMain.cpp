#include "Support/TestDesktop.h"
#include "Support/PrivateXServer.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

// Widget tests render with the offscreen platform unless the caller asks for another one.
// With PARVEL_TEST_XVFB set, the tests run against an X server of their own: a private Xvfb
// that is started here, before the application connects, and stopped after it has gone.
int main(int argc, char **argv)
{
    TestDesktop::install();
    std::optional<PrivateXServer> xvfb;
    if (qEnvironmentVariableIsSet("PARVEL_TEST_XVFB")) {
        xvfb.emplace();
        if (xvfb->display().isEmpty()) {
            std::fprintf(stderr, "Xvfb did not start\n");
            return 1;
        }
        xvfb->makeCurrent();
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result = 0;
    {
        QApplication application(argc, argv);
        // A text cursor that blinks is on or off as a picture is taken: it stays on.
        QApplication::setCursorFlashTime(0);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
