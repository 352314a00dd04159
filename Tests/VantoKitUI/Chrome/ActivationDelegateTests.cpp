/*
 * Checks which window an activation raises and when the application asks for a window instead. The
 * first test calls the static raising function on real top-level widgets; the second drives a
 * delegate through reopen and launch and watches two outputs, the delegate's signal and the shared
 * center's notification. Its counts add up over the whole test, so each step depends on those
 * before it.
 */
#include "Support/LanguageEnvironment.h"
#include "VantoKit/Chrome/VantoAppActivationDelegate.h"
#include "VantoKit/Chrome/VantoWindows.h"
#include "VantoKit/Foundation/Notifications/VantoNotificationCenter.h"

#include <QApplication>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(VantoAppActivationDelegate, BringsTheMainWindowForwardNeverAToolWindow)
{
    QWidget tool(nullptr, Qt::Tool);
    tool.setWindowTitle(u"Panel"_s);
    tool.show();
    EXPECT_EQ(VantoAppActivationDelegate::bringStudioWindowToFront(), nullptr); // only a panel: nothing
    // The panel counts as a visible window although it is not raised, so the two functions look at
    // different sets of windows.
    EXPECT_TRUE(VantoWindows::hasVisibleWindows());

    QMainWindow main;
    main.setWindowTitle(u"Main"_s);
    main.showMinimized();
    ASSERT_TRUE(main.isMinimized());
    EXPECT_EQ(VantoAppActivationDelegate::bringStudioWindowToFront(), &main);
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    EXPECT_FALSE(tool.isMinimized());
}

TEST(VantoAppActivationDelegate, AReopenBringsTheWindowForwardOrAsksForOne)
{
    LanguageEnvironment environment("en");
    VantoAppActivationDelegate delegate;
    QList<QWidget *> raised;
    QObject::connect(&delegate, &VantoAppActivationDelegate::broughtToFront, [&](QWidget *window) { raised.append(window); });
    QSignalSpy reopen(&VantoNotificationCenter::shared(), &VantoNotificationCenter::reopenStudioWindow);
    QMainWindow main;
    main.show();

    EXPECT_TRUE(VantoWindows::hasVisibleWindows());
    EXPECT_TRUE(delegate.applicationShouldHandleReopen(true));
    ASSERT_EQ(raised.count(), 1);
    EXPECT_EQ(raised.first(), &main);
    EXPECT_EQ(reopen.count(), 0);

    // A minimised window is not a shown one: the application is asked to show its window.
    main.showMinimized();
    EXPECT_FALSE(VantoWindows::hasVisibleWindows());
    EXPECT_TRUE(delegate.applicationShouldHandleReopen(false));
    EXPECT_EQ(reopen.count(), 1);
    EXPECT_EQ(raised.count(), 1);
    EXPECT_TRUE(main.isMinimized());

    // Launching brings the window forward a moment later.
    delegate.applicationDidFinishLaunching();
    // The count is still 1 right after the call, so the raise is deferred; the wait below runs the
    // event loop until it comes. Unlike the reopen above, it restores the minimised window.
    EXPECT_EQ(raised.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised.count() == 2; }));
    EXPECT_FALSE(main.isMinimized());
    EXPECT_EQ(reopen.count(), 1);
}
