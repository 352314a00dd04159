#include "Support/TestDesktop.h"

#include <QApplication>

#include <gtest/gtest.h>

// The main of the test programs that run a web engine: they render offscreen. The engine's
// sandbox cannot run as root (CI does) and there is no GPU: both are switched off here, for
// these tests and the launchers they start, never in the launcher itself.
int main(int argc, char **argv)
{
    TestDesktop::install();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
