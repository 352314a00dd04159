// window-probe: opens one X11 window that carries this process's _NET_WM_PID and lists
// WM_DELETE_WINDOW in its WM_PROTOCOLS, prints the window's id once it is mapped, and stays
// until it is killed or asked to close.
//
//   --record <file>   appends what ended it: "WM_DELETE_WINDOW" (the window was asked to
//                     close) or "SIGTERM"; without a display it then waits for SIGTERM alone.
//   --single <file>   one copy at a time, as browsers keep it: a start while another copy
//                     holds the lock on <file> appends "handed over" to the record and exits 0.
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char *recordPath = nullptr;

void record(const char *what)
{
    if (!recordPath)
        return;
    const int fd = open(recordPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string line = std::string(what) + '\n';
    [[maybe_unused]] const ssize_t written = write(fd, line.data(), line.size());
    close(fd);
}

void onTerminate(int)
{
    record("SIGTERM");
    _exit(0);
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    const char *lockPath = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--record") == 0)
            recordPath = argv[++i];
        else if (std::strcmp(argv[i], "--single") == 0)
            lockPath = argv[++i];
    }
    if (lockPath) {
        const int lock = open(lockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) != 0) {
            record("handed over");
            return 0;
        }
    }
    if (recordPath)
        std::signal(SIGTERM, onTerminate);

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        if (!recordPath) {
            std::fprintf(stderr, "window-probe: no X11 display\n");
            return 1;
        }
        for (;;)
            pause();
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const uint32_t pid = uint32_t(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, 1, &deleteWindow);
    xcb_map_window(c, window);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::printf("%u\n", window);
    std::fflush(stdout);
    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        const bool asked = (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                           reinterpret_cast<xcb_client_message_event_t *>(event)->type == protocols &&
                           reinterpret_cast<xcb_client_message_event_t *>(event)->data.data32[0] == deleteWindow;
        std::free(event);
        if (asked) {
            record("WM_DELETE_WINDOW");
            break;
        }
    }
    xcb_disconnect(c);
    return 0;
}
