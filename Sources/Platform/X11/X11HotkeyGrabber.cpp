#include "Platform/X11/X11HotkeyGrabber.h"

#include "Platform/X11/X11KeySymbols.h"
#include "Platform/X11/Xcb.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <cstdlib>
#include <optional>

namespace Platform {
namespace {

constexpr quint32 numLockKeysym = 0xff7f;

quint32 rootOfScreen(xcb_connection_t *connection, int screen)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem > 0; xcb_screen_next(&it), ++i)
        if (i == screen)
            return it.data->root;
    return 0;
}

// The keycode that produces the keysym, preferring keys where it needs no shift level.
std::optional<quint8> keycodeForKeysym(xcb_connection_t *connection, quint32 keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const quint8 first = setup->min_keycode;
    const auto mapping = Xcb::reply(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, first, quint8(setup->max_keycode - first + 1)), nullptr));
    if (!mapping || mapping->keysyms_per_keycode == 0)
        return std::nullopt;
    const int perKey = mapping->keysyms_per_keycode;
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int keys = xcb_get_keyboard_mapping_keysyms_length(mapping.get()) / perKey;
    for (int column = 0; column < perKey; ++column)
        for (int key = 0; key < keys; ++key)
            if (symbols[key * perKey + column] == keysym)
                return quint8(first + key);
    return std::nullopt;
}

// The modifier bit Num Lock is mapped to, or 0 when no modifier carries it.
quint16 numLockMask(xcb_connection_t *connection)
{
    const std::optional<quint8> numLock = keycodeForKeysym(connection, numLockKeysym);
    if (!numLock)
        return 0;
    const auto mapping = Xcb::reply(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!mapping)
        return 0;
    const int perModifier = mapping->keycodes_per_modifier;
    const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < perModifier; ++i)
            if (keycodes[modifier * perModifier + i] == *numLock)
                return quint16(1 << modifier);
    return 0;
}

} // namespace

std::unique_ptr<HotkeyGrabber> HotkeyGrabber::createForSession()
{
    if (auto grabber = X11HotkeyGrabber::forApplication())
        return grabber;
    // A Wayland application sees grabs on the X server only while an X window has the
    // focus: that would be a hot key that mostly does not work, so there is none.
    if (QGuiApplication::platformName() == QLatin1String("wayland") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    return X11HotkeyGrabber::open();
}

std::unique_ptr<X11HotkeyGrabber> X11HotkeyGrabber::forApplication()
{
    xcb_connection_t *connection = Xcb::applicationConnection();
    if (!connection)
        return nullptr;
    // The screen named by $DISPLAY, as the application's connection was opened with it.
    char *host = nullptr;
    int display = 0;
    int screen = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        screen = 0;
    std::free(host);
    return std::unique_ptr<X11HotkeyGrabber>(new X11HotkeyGrabber(connection, screen, false));
}

std::unique_ptr<X11HotkeyGrabber> X11HotkeyGrabber::open(const QString &displayName)
{
    const QByteArray name = displayName.toLocal8Bit();
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screen);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<X11HotkeyGrabber>(new X11HotkeyGrabber(connection, screen, true));
}

X11HotkeyGrabber::X11HotkeyGrabber(xcb_connection_t *connection, int screen, bool ownsConnection)
    : m_connection(connection)
    , m_ownsConnection(ownsConnection)
    , m_root(rootOfScreen(connection, screen))
{
    if (m_ownsConnection) {
        m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { readOwnEvents(); });
    } else {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

X11HotkeyGrabber::~X11HotkeyGrabber()
{
    if (m_ownsConnection) {
        m_notifier.reset();
        // Closing the connection releases its grabs.
        xcb_disconnect(m_connection);
        return;
    }
    // The application's connection goes with the application, so without the application
    // there is nothing left to release.
    if (!QCoreApplication::instance())
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    if (!isConnected())
        return;
    for (const Grab &grab : std::as_const(m_grabs))
        releaseGrab(grab.keycode, grab.modifiers, grab.lockVariants);
}

bool X11HotkeyGrabber::isConnected() const
{
    // A shared connection is closed with the application, which may go first.
    if (!m_ownsConnection && !QCoreApplication::instance())
        return false;
    return xcb_connection_has_error(m_connection) == 0;
}

bool X11HotkeyGrabber::grab(quint32 keyCode, quint32 modifierMask, Identity identity)
{
    if (!isConnected() || m_root == 0)
        return false;
    // Whatever the replies below pull in with them is read on the next turn of the loop.
    readQueuedEventsLater();
    const std::optional<quint32> keysym = X11KeySymbols::keysymForStoredKeyCode(keyCode);
    if (!keysym)
        return false;
    const std::optional<quint8> keycode = keycodeForKeysym(m_connection, *keysym);
    if (!keycode)
        return false;
    const quint16 modifiers = X11KeySymbols::modifiersForCarbon(modifierMask);
    // The server lets a client grab a combination twice; the second owner would silently
    // take the first one's key, so this refuses it the way another client is refused.
    for (const Grab &held : std::as_const(m_grabs))
        if (held.keycode == *keycode && held.modifiers == modifiers)
            return false;

    QList<quint16> variants{0, XCB_MOD_MASK_LOCK};
    if (const quint16 numLock = numLockMask(m_connection); numLock != 0)
        variants << numLock << quint16(numLock | XCB_MOD_MASK_LOCK);
    QList<xcb_void_cookie_t> cookies;
    for (quint16 variant : std::as_const(variants))
        cookies << xcb_grab_key_checked(m_connection, 0, m_root, quint16(modifiers | variant), *keycode,
                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    QList<quint16> grabbed;
    bool refused = false;
    for (qsizetype i = 0; i < cookies.size(); ++i) {
        // A grab that another client holds comes back as BadAccess.
        if (auto error = Xcb::reply(xcb_request_check(m_connection, cookies.at(i))))
            refused = true;
        else
            grabbed << variants.at(i);
    }
    // A server that went away answers every check with no error: that is no grab either.
    if (refused || !isConnected()) {
        releaseGrab(*keycode, modifiers, grabbed);
        return false;
    }
    m_grabs << Grab{identity, *keycode, modifiers, variants};
    return true;
}

void X11HotkeyGrabber::ungrab(Identity identity)
{
    for (qsizetype i = 0; i < m_grabs.size(); ++i) {
        if (m_grabs.at(i).identity != identity)
            continue;
        const Grab grab = m_grabs.takeAt(i);
        if (isConnected()) {
            readQueuedEventsLater();
            releaseGrab(grab.keycode, grab.modifiers, grab.lockVariants);
        }
        return;
    }
}

void X11HotkeyGrabber::releaseGrab(quint8 keycode, quint16 modifiers, const QList<quint16> &lockVariants)
{
    // Checked requests make this a round trip: once it returns the server has released the
    // key, so another client can grab it at once (a flush alone only sends the request).
    xcb_void_cookie_t last{};
    for (quint16 variant : lockVariants)
        last = xcb_ungrab_key_checked(m_connection, keycode, m_root, quint16(modifiers | variant));
    if (!lockVariants.isEmpty())
        free(xcb_request_check(m_connection, last));
}

// Replies read while waiting for a check may have pulled events into xcb's queue, where
// the socket notifier cannot see them.
void X11HotkeyGrabber::readQueuedEventsLater()
{
    if (m_ownsConnection)
        QMetaObject::invokeMethod(m_notifier.get(), [this] { readOwnEvents(); }, Qt::QueuedConnection);
}

void X11HotkeyGrabber::readOwnEvents()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        const auto owned = Xcb::reply(event);
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
            const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
            handleKeyPress(press->detail, press->state);
        }
    }
    // The server went away: stop listening to a socket that only reports its end.
    if (!isConnected())
        m_notifier->setEnabled(false);
}

bool X11HotkeyGrabber::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(message);
    return handleKeyPress(press->detail, press->state);
}

bool X11HotkeyGrabber::handleKeyPress(quint8 keycode, quint16 state)
{
    std::optional<Identity> pressed;
    for (const Grab &grab : std::as_const(m_grabs)) {
        quint16 lockBits = 0;
        for (quint16 variant : grab.lockVariants)
            lockBits |= variant;
        // Pointer buttons live above the eight modifier bits.
        if (grab.keycode == keycode && (state & 0xff & ~lockBits) == grab.modifiers) {
            pressed = grab.identity;
            break;
        }
    }
    // The handler may ungrab, so it runs after the walk over the grabs.
    return pressed && m_handler && m_handler(*pressed);
}

} // namespace Platform
