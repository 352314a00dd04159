/* Starts a program on the X display named by $DISPLAY and prints the milliseconds from its
 * start to the moment a window of its own shows the given colour at its centre: the first
 * painted page of a browser window whose page is that colour. Then it asks the program to end
 * and waits until every process of its group has ended (killed after ten seconds), so the next
 * start finds nothing of it. Windows are found by _NET_WM_PID, under a window manager too (it
 * puts them into frames of its own).
 * Usage: page-paint-probe RRGGBB program [arguments...] */
#include <xcb/xcb.h>

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void pause_ms(long ms)
{
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

static xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t found = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return found;
}

static long centre_pixel(xcb_connection_t *c, xcb_window_t window);
static int close_to(long pixel, long colour);

static int viewable(xcb_connection_t *c, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), NULL);
    const int shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    return shown;
}

static uint32_t window_owner(xcb_connection_t *c, xcb_atom_t net_wm_pid, xcb_window_t window)
{
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, net_wm_pid, XCB_ATOM_CARDINAL, 0, 1), NULL);
    uint32_t pid = 0;
    if (reply && xcb_get_property_value_length(reply) >= (int)sizeof pid)
        memcpy(&pid, xcb_get_property_value(reply), sizeof pid);
    free(reply);
    return pid;
}

/* Whether a window owned by `pid` shows `colour` at its centre, among the top-level windows
 * and their children (a window manager's frames hold the program's windows one level down).
 * Every one is looked at each time: a program owns windows it never shows (Qt's client
 * leader) and may show its page in another window than its first. */
static int shows_colour(xcb_connection_t *c, xcb_atom_t net_wm_pid, xcb_window_t parent, uint32_t pid, long colour, int depth)
{
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, parent), NULL);
    if (!tree)
        return 0;
    int found = 0;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        if (window_owner(c, net_wm_pid, children[i]) == pid)
            found = viewable(c, children[i]) && close_to(centre_pixel(c, children[i]), colour);
        else if (depth > 0)
            found = shows_colour(c, net_wm_pid, children[i], pid, colour, depth - 1);
    }
    free(tree);
    return found;
}

/* The pixel at the window's centre as 0xRRGGBB; -1 while the window is not viewable. */
static long centre_pixel(xcb_connection_t *c, xcb_window_t window)
{
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), NULL);
    if (!geometry)
        return -1;
    const int16_t x = (int16_t)(geometry->width / 2), y = (int16_t)(geometry->height / 2);
    free(geometry);
    xcb_get_image_reply_t *image =
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 1, 1, ~0u), NULL);
    if (!image)
        return -1;
    uint32_t pixel = 0;
    int length = xcb_get_image_data_length(image);
    memcpy(&pixel, xcb_get_image_data(image), length < (int)sizeof pixel ? (size_t)length : sizeof pixel);
    free(image);
    return (long)(pixel & 0xffffff);
}

static int close_to(long pixel, long colour)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const long a = (pixel >> shift) & 0xff, b = (colour >> shift) & 0xff;
        if (labs(a - b) > 2)
            return 0;
    }
    return 1;
}

/* Asks the program to end, then waits for its whole process group. */
static void end_group(pid_t pid)
{
    kill(pid, SIGTERM);
    const double start = now_ms();
    int reaped = 0;
    for (;;) {
        if (!reaped && waitpid(pid, NULL, WNOHANG) == pid)
            reaped = 1;
        if (reaped && kill(-pid, 0) != 0 && errno == ESRCH)
            return;
        if (now_ms() - start > 10000) {
            kill(-pid, SIGKILL);
            if (!reaped)
                waitpid(pid, NULL, 0);
            return;
        }
        pause_ms(10);
    }
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: page-paint-probe RRGGBB program [arguments...]\n");
        return 2;
    }
    const long colour = strtol(argv[1], NULL, 16);
    int screen_number = 0;
    xcb_connection_t *c = xcb_connect(NULL, &screen_number);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "no X display\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen_number; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t net_wm_pid = atom(c, "_NET_WM_PID");

    /* A group of its own: what the program starts is ended with it. */
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    const double start = now_ms();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[2], NULL, &attributes, argv + 2, environ) != 0) {
        fprintf(stderr, "cannot start %s\n", argv[2]);
        return 2;
    }
    for (;;) {
        const int ended = waitpid(pid, NULL, WNOHANG) == pid;
        if (ended || now_ms() - start > 60000 || xcb_connection_has_error(c)) {
            fprintf(stderr, "%s %s\n", argv[2], ended ? "ended before its page showed" : "showed no page of that colour");
            end_group(pid);
            return 1;
        }
        if (shows_colour(c, net_wm_pid, root, (uint32_t)pid, colour, 1))
            break;
        pause_ms(2);
    }
    const double painted = now_ms() - start;
    end_group(pid);
    xcb_disconnect(c);
    printf("%.1f\n", painted);
    return 0;
}
