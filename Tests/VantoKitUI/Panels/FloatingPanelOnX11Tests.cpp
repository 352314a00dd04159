/*
 * Checks that a floating panel asks to be on every desktop, and only when the window manager lists
 * that state as supported. The test opens its own connection to the X server, so it sees the
 * panel's window as another client would. It shows the panel without the offer, then with it, and
 * last catches the request made for a window already mapped.
 */
#include "../Chrome/ChromeTesting.h"
#include "Platform/X11/WindowSpaces.h"
#include "Platform/X11/Xcb.h"
#include "VantoKit/PanelsUI/VantoFloatingPanelController.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QList>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Platform::Xcb::atom;

// A missing property and an empty one both come back as an empty list.
QList<uint32_t> atomsOf(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property)
{
    return Platform::Xcb::property32(c, window, property, XCB_ATOM_ATOM).value_or(QList<uint32_t>());
}

} // namespace

// The test plays the window manager: it lists what the manager offers on the root window and
// takes the requests sent to it.
TEST(FloatingPanelOnX11, ShowsOnEveryDesktopWhereTheWindowManagerOffersIt)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X server (the x11. tests)";
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    // xcb_connect() does not return null on failure, so the connection itself has to be asked.
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t sticky = atom(c, "_NET_WM_STATE_STICKY");

    VantoFloatingPanelController controller(QSize(220, 120), false, {});
    const auto content = [] { return new QLabel(QStringLiteral("Quick Launch")); };
    controller.show(true, std::nullopt, content);
    QWidget *panel = panelWindow();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    const auto window = xcb_window_t(panel->winId());
    EXPECT_FALSE(atomsOf(c, window, state).contains(sticky));   // nobody offers it
    // Hidden so that the next show maps the window again, since the state is written before
    // mapping.
    controller.hide();

    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 1, &sticky);
    // Xcb buffers requests. Without the flush the property might still be waiting here when the
    // panel looks for it through another connection.
    xcb_flush(c);
    controller.show(true, std::nullopt, content);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_TRUE(atomsOf(c, window, state).contains(sticky));   // stated before it was mapped

    // Of a mapped window, the state is asked of the manager.
    const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    // X lets one client at a time select this mask on the root window, so the assertion fails if a
    // real window manager is running.
    ASSERT_EQ(Platform::Xcb::reply(xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &redirect))),
              nullptr);
    EXPECT_TRUE(Platform::WindowSpaces::joinAllSpaces(panel->winId()));
    bool asked = false;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            // The top bit of the type marks events sent by another client, as this request is, and
            // has to be masked off before comparing.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
                // The value 1 asks to add the state. A match is kept while the rest of the queue
                // is drained.
                asked = asked
                    || (message->window == window && message->type == state && message->data.data32[0] == 1
                        && message->data.data32[1] == sticky);
            }
            // Xcb hands each event over to the caller, who must free it.
            std::free(event);
        }
        return asked;
    }));
    xcb_disconnect(c);
}
