/*
 * Checks that Platform::WindowFocus::activateWindowsOf() brings the windows of a process forward,
 * directly when no window manager runs and by a request to it when there is one. The fixture
 * starts a private X server, then the probe, which prints the identifier of its window, and then
 * opens a connection through which the tests watch the outcome. That order matters, since the
 * probe needs the server, and TearDown() goes through it backwards.
 */
#include "Platform/X11/WindowFocus.h"
#include "Support/PrivateXServer.h"
#include "Support/Programs.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <unistd.h>

#include <xcb/xcb.h>

namespace {

// Creates the atom if the server does not know the name yet, so it does not matter which client
// asks first. A failed request gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// A round trip: the reply comes only after the server has handled this connection's earlier
// requests, and the events sent before it have then arrived too. The reply itself is of no
// interest.
void sync(xcb_connection_t *c)
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

xcb_window_t focusedWindow(xcb_connection_t *c)
{
    xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t window = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return window;
}

// A private X server, the window probe on it, and a connection of the test's own.
class WindowFocusOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PrivateXServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        server.emplace(QSize(320, 240));
        const QByteArray display = server->display();
        ASSERT_FALSE(display.isEmpty());
        server->makeCurrent();

        probe.start(TestPrograms::path(QStringLiteral("window-probe")), {});
        ASSERT_TRUE(probe.waitForReadyRead(20000));
        // The probe's line is a decimal number. Text that is not a number converts to 0, which the
        // next check rejects.
        window = xcb_window_t(probe.readLine().trimmed().toULong());
        ASSERT_NE(window, xcb_window_t(0));

        connection = xcb_connect(display.constData(), nullptr);
        // xcb_connect() returns an object even when it fails, so a null check would not do.
        ASSERT_FALSE(xcb_connection_has_error(connection));
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }

    void TearDown() override
    {
        // Still null when SetUp() skipped or failed early, as TearDown() runs in those cases too.
        if (connection)
            xcb_disconnect(connection);
        probe.kill();
        probe.waitForFinished();
        server.reset();
    }

    qint32 probePID() const { return qint32(probe.processId()); }

    // Optional so that the server starts only after the check that it is installed, and can be
    // ended last in TearDown().
    std::optional<PrivateXServer> server;
    QProcess probe;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
    xcb_window_t window = 0;
};

} // namespace

TEST(WindowFocus, NothingIsFocusedWithoutADisplay)
{
    const QByteArray saved = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    EXPECT_EQ(Platform::WindowFocus::activateWindowsOf(qint32(getpid())), 0);
    if (!saved.isNull())
        qputenv("DISPLAY", saved);
}

TEST_F(WindowFocusOnX11, WithoutAWindowManagerTheWindowIsRaisedAndFocused)
{
    // Makes sure the focus found afterwards is the work of the call and was not there before.
    EXPECT_NE(focusedWindow(connection), window);
    EXPECT_EQ(Platform::WindowFocus::activateWindowsOf(probePID()), 1);
    EXPECT_EQ(focusedWindow(connection), window);
    // A process without windows brings nothing forward.
    EXPECT_EQ(Platform::WindowFocus::activateWindowsOf(qint32(getpid())), 0);
}

// The test plays the window manager: it takes the redirect on the root window, lists the
// probe's window as managed, and expects the activation request for it.
TEST_F(WindowFocusOnX11, AWindowManagerIsAskedToActivateTheWindow)
{
    // Only one client at a time can hold this redirect on the root window, so an error here would
    // mean that a window manager is already running.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_generic_error_t *error =
        xcb_request_check(connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask));
    ASSERT_EQ(error, nullptr);
    const xcb_atom_t activeWindow = atom(connection, "_NET_ACTIVE_WINDOW");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom(connection, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32, 1, &window);
    // The list must be in place on the server before the call, which does not use this connection
    // and could otherwise find no managed window.
    sync(connection);

    EXPECT_EQ(Platform::WindowFocus::activateWindowsOf(probePID()), 1);
    // Brings in the events already sent to this connection, since the poll below does not wait for
    // more.
    sync(connection);
    bool requested = false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
        // The high bit marks an event sent by another client, as this request is; without the mask
        // the type would not match.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
            requested = requested || (message->type == activeWindow && message->window == window);
        }
        std::free(event);
    }
    EXPECT_TRUE(requested);
}
