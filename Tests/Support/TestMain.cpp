#include "Support/TestDesktop.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

// Tests render with the offscreen platform unless the caller asks for another one.
int main(int argc, char **argv)
{
    TestDesktop::install();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
