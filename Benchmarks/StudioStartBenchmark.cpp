// Starts the studio on the X display named by $DISPLAY and prints, tab-separated, the
// milliseconds from its start to its first painted window, its resident memory in MB once it
// is idle (its CPU time unchanged for a second), and the milliseconds until every clone card
// on screen shows the clone's own icon, not the grey placeholder: with --icons, asked of the
// studio's widget probe (a build with the benchmarks has it), else the first paint again.
// Usage: studio-start-benchmark [--icons] <Parvel> [arguments...]
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return found;
}

// The process that owns the window, as Qt writes it in _NET_WM_PID; 0 when it says none. The
// window is found by its owner, not its title: the title is translated, and Qt writes WM_NAME
// as compound text for a title that is not Latin-1.
uint32_t windowOwner(xcb_connection_t *connection, xcb_atom_t netWmPid, xcb_window_t window)
{
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    if (!reply)
        return 0;
    uint32_t pid = 0;
    if (xcb_get_property_value_length(reply) >= int(sizeof pid))
        std::memcpy(&pid, xcb_get_property_value(reply), sizeof pid);
    free(reply);
    return pid;
}

// Whether the window is mapped and shown, and not a pop-up.
bool shownTopLevel(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect;
    free(attributes);
    return shown;
}

// The shown window of the process among the root's children and theirs: a window manager puts
// each client window into a frame of its own (its map reaches the frame, not the root), none
// leaves it on the root.
xcb_window_t shownWindowOf(xcb_connection_t *connection, xcb_window_t root, xcb_atom_t netWmPid, uint32_t pid, int depth = 2)
{
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (!tree)
        return XCB_WINDOW_NONE;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    xcb_window_t found = XCB_WINDOW_NONE;
    for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && found == XCB_WINDOW_NONE; --i) {
        if (windowOwner(connection, netWmPid, children[i]) == pid && shownTopLevel(connection, children[i]))
            found = children[i];
        else if (depth > 1)
            found = shownWindowOf(connection, children[i], netWmPid, pid, depth - 1);
    }
    free(tree);
    return found;
}

// The pixel at the window's centre, or 0 (black, what Xvfb shows before anything is drawn).
uint32_t centrePixel(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry)
        return 0;
    const int16_t x = int16_t(geometry->width / 2), y = int16_t(geometry->height / 2);
    free(geometry);
    xcb_get_image_reply_t *image =
        xcb_get_image_reply(connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 1, 1, ~0u), nullptr);
    if (!image)
        return 0;
    uint32_t pixel = 0;
    std::memcpy(&pixel, xcb_get_image_data(image), std::min<int>(sizeof pixel, xcb_get_image_data_length(image)));
    free(image);
    return pixel & 0xffffff;
}

// utime + stime and VmRSS (kB) of a process.
long cpuTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14)
            utime = std::stol(field);
        if (i == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

long residentKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// The answer of the widget probe at `path` to one line, up to its closing empty line; empty
// when the probe does not answer (yet).
std::string askProbe(const std::string &path, const std::string &line)
{
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    std::string answer;
    if (::connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::write(socket, line.data(), line.size()) == ssize_t(line.size())) {
        char buffer[4096];
        // The answer ends with an empty line: a lone newline, or two in a row.
        const auto complete = [&] { return answer == "\n" || (answer.size() > 1 && answer.ends_with("\n\n")); };
        for (ssize_t got; !complete() && (got = ::read(socket, buffer, sizeof buffer)) > 0;)
            answer.append(buffer, size_t(got));
    }
    ::close(socket);
    return answer;
}

// Whether the probe names at least one clone card icon on screen and every one shows its icon.
bool cardIconsShown(const std::string &probe)
{
    const std::string answer = askProbe(probe, "cardIcon iconShown\n");
    std::istringstream lines(answer);
    int cards = 0;
    for (std::string line; std::getline(lines, line) && !line.empty(); ++cards)
        if (line.substr(line.find('\t') + 1) != "true")
            return false;
    return cards > 0;
}

// Ends the program and waits for it (a second's grace, then SIGKILL); one already ended is
// only reaped.
void endProgram(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) != 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Polls `ready` every `pause` until it holds; after a minute from `start`, says `failure`,
// ends the studio and answers false.
template <class Ready>
bool waitUntil(Clock::time_point start, pid_t pid, std::chrono::microseconds pause, const char *failure, Ready ready)
{
    while (!ready()) {
        if (millisecondsSince(start) > 60000) {
            std::fprintf(stderr, "%s\n", failure);
            endProgram(pid);
            return false;
        }
        std::this_thread::sleep_for(pause);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const bool waitForIcons = argc > 1 && std::strcmp(argv[1], "--icons") == 0;
    if (waitForIcons) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: studio-start-benchmark [--icons] <Parvel> [arguments...]\n");
        return 2;
    }
    const std::string probe = "/tmp/studio-start-probe-" + std::to_string(getpid());
    if (waitForIcons)
        setenv("PARVEL_WIDGET_PROBE", probe.c_str(), 1);
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[1]);
        return 2;
    }

    // The studio's window is shown, then painted: wait for a shown window of its own (not a
    // pop-up), then for a drawn pixel; give up after a minute or when the studio ends.
    const xcb_atom_t netWmPid = atom(connection, "_NET_WM_PID");
    xcb_window_t studio = XCB_WINDOW_NONE;
    while (studio == XCB_WINDOW_NONE) {
        if (millisecondsSince(start) > 60000 || waitpid(pid, nullptr, WNOHANG) == pid || xcb_connection_has_error(connection)) {
            std::fprintf(stderr, "the studio showed no window\n");
            endProgram(pid);
            unlink(probe.c_str());
            return 1;
        }
        studio = shownWindowOf(connection, root, netWmPid, uint32_t(pid));
        if (studio == XCB_WINDOW_NONE)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    using std::chrono::microseconds;
    if (!waitUntil(start, pid, microseconds(500), "the studio's window stayed unpainted",
                   [&] { return centrePixel(connection, studio) != 0; })) {
        unlink(probe.c_str());
        return 1;
    }
    const double paintedMs = millisecondsSince(start);
    // Each look makes the studio walk its widgets: fewer looks than for the pixel.
    if (waitForIcons && !waitUntil(start, pid, microseconds(2000), "the clone cards never showed their icons",
                                   [&] { return cardIconsShown(probe); })) {
        unlink(probe.c_str());
        return 1;
    }
    const double iconsMs = millisecondsSince(start);

    // Idle: no CPU time spent for a whole second (at most 30 s).
    long ticks = cpuTicks(pid);
    for (Clock::time_point quietSince = Clock::now(); millisecondsSince(start) < 30000;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const long now = cpuTicks(pid);
        if (now != ticks) {
            ticks = now;
            quietSince = Clock::now();
        } else if (millisecondsSince(quietSince) >= 1000) {
            break;
        }
    }
    const double residentMb = residentKilobytes(pid) / 1024.0;
    endProgram(pid);
    unlink(probe.c_str());
    xcb_disconnect(connection);
    std::printf("%.1f\t%.1f\t%.1f\n", paintedMs, residentMb, iconsMs);
    return 0;
}
