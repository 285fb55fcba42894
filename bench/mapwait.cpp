// mapwait: starts a program and reports when it maps its top-level window of a given title, as
// seen by the X server: the time from just before the program's exec to the MapNotify, and the
// program's resident memory a moment later.
//
//   mapwait [-n TITLE] [-s SETTLE_MS] [-t TIMEOUT_S] -- PROGRAM [ARGS...]
//
// It listens for the root window's substructure events, so every top-level window's mapping is
// seen as the server performs it, with no polling. Without a window manager (as under a bare Xvfb)
// the top-level windows are the root's children. Once the window is mapped, mapwait waits
// SETTLE_MS (default 500) for the first frames, reads VmRSS from /proc/PID/status, and ends the
// program with SIGTERM. With -s 0 the program is ended at once, unmeasured: under valgrind that
// stops the count at the map (valgrind writes its results when the signal ends the program).
//
// Prints one line: "map_ms=<milliseconds> cpu_ms=<milliseconds> rss_kib=<KiB or 0>", cpu_ms being
// the CPU time all the program's threads had used when the map arrived (from the scheduler's
// per-thread account, /proc/PID/task/*/schedstat), which waiting for a busy machine does not
// inflate. Exits 1 if the program ended or the time ran out before the window was mapped.
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <dirent.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double Now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

xcb_atom_t Atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

std::string Property(xcb_connection_t *c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type)
{
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1024), nullptr);
    std::string value;
    if (r && r->type != XCB_ATOM_NONE)
        value.assign(static_cast<const char *>(xcb_get_property_value(r)), std::size_t(xcb_get_property_value_length(r)));
    std::free(r);
    return value;
}

long ResidentKiB(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    std::FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1)
            break;
    std::fclose(f);
    return kib;
}

// The CPU time of all the process's threads, in nanoseconds.
long long CpuNs(pid_t pid)
{
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR *d = opendir(dir.c_str());
    if (!d)
        return 0;
    long long total = 0;
    while (const dirent *e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::FILE *f = std::fopen((dir + "/" + e->d_name + "/schedstat").c_str(), "r");
        long long ns = 0;
        if (f && std::fscanf(f, "%lld", &ns) == 1)
            total += ns;
        if (f)
            std::fclose(f);
    }
    closedir(d);
    return total;
}

int Usage()
{
    std::fprintf(stderr, "usage: mapwait [-n TITLE] [-s SETTLE_MS] [-t TIMEOUT_S] -- PROGRAM [ARGS...]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    std::string title = "Velora";
    int settleMs = 500;
    double timeout = 30;
    int opt;
    while ((opt = getopt(argc, argv, "n:s:t:")) != -1) {
        switch (opt) {
        case 'n': title = optarg; break;
        case 's': settleMs = std::atoi(optarg); break;
        case 't': timeout = std::atof(optarg); break;
        default: return Usage();
        }
    }
    if (optind >= argc)
        return Usage();

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "mapwait: cannot open the display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t netWmName = Atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Checked, so that the selection is in force before the program starts.
    if (xcb_generic_error_t *e = xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask))) {
        std::fprintf(stderr, "mapwait: cannot listen on the root window (error %d)\n", e->error_code);
        return 2;
    }

    const double start = Now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("mapwait: fork");
        return 2;
    }
    if (pid == 0) {
        execvp(argv[optind], argv + optind);
        std::perror("mapwait: exec");
        _exit(127);
    }

    double mapped = -1;
    long long cpuNs = 0;
    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (mapped < 0) {
        xcb_generic_event_t *ev;
        while (mapped < 0 && (ev = xcb_poll_for_event(c))) {
            if ((ev->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                const double at = Now();
                const long long cpu = CpuNs(pid);
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(ev);
                if (map->event == root && !map->override_redirect) {
                    std::string name = Property(c, map->window, netWmName, utf8);
                    if (name.empty())
                        name = Property(c, map->window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
                    if (name == title) {
                        mapped = at;
                        cpuNs = cpu;
                    }
                }
            }
            std::free(ev);
        }
        if (mapped >= 0)
            break;
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "mapwait: %s ended before mapping a window \"%s\"\n", argv[optind], title.c_str());
            return 1;
        }
        if (Now() - start > timeout) {
            std::fprintf(stderr, "mapwait: no window \"%s\" mapped within %.0f s\n", title.c_str(), timeout);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return 1;
        }
        poll(&pfd, 1, 20); // wakes up now and then to notice the program's end
        if (xcb_connection_has_error(c)) {
            std::fprintf(stderr, "mapwait: lost the display\n");
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return 1;
        }
    }

    long rss = 0;
    if (settleMs > 0) {
        usleep(useconds_t(settleMs) * 1000);
        rss = ResidentKiB(pid);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    xcb_disconnect(c);
    std::printf("map_ms=%.3f cpu_ms=%.3f rss_kib=%ld\n", (mapped - start) * 1e3, double(cpuNs) * 1e-6, rss);
    return 0;
}
