// ebikeset_bench_startup [PAIRS [WINDOW]]: the window's (or another build's) start-up against a
// bare Qt main window built with the same flags and as large as the window, both under one Xvfb, in
// English and then in Chinese. A run is timed from fork to the moment the X server first reports a
// top-level window of the program mapped and exposed (an Expose event on it, seen by this program);
// its memory is the resident set 1 s later. The programs run in turn (window, bare, bare with one
// caption, window, ...), PAIRS times (default 11) after one uncounted round; printed are the
// medians and the medians of the pairwise ratios against each floor. All run under one private
// D-Bus session bus, as on a desktop.
#include "proc_status.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

pid_t g_xvfb = 0; // ended by Die too

[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "ebikeset_bench_startup: %s\n", what.c_str());
    if (g_xvfb > 0) {
        kill(g_xvfb, SIGTERM);
    }
    std::exit(2);
}

// Starts Xvfb on a free display; returns its pid and the display's name.
pid_t StartXvfb(std::string& display) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        Die("pipe");
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        const std::string fd = std::to_string(pipeFds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    char number[16] = {};
    std::size_t got = 0;
    while (got < sizeof number - 1) {
        const ssize_t n = read(pipeFds[0], number + got, sizeof number - 1 - got);
        if (n <= 0 || number[got + std::size_t(n) - 1] == '\n') {
            got += n > 0 ? std::size_t(n) : 0;
            break;
        }
        got += std::size_t(n);
    }
    close(pipeFds[0]);
    if (got == 0) {
        Die("Xvfb did not start (package xvfb)");
    }
    display = ":" + std::string(number, std::strcspn(number, "\n"));
    return pid;
}

struct Run {
    double shownMs = 0;
    double rssMb = 0;
};

class Display {
  public:
    explicit Display(const std::string& name) : m_name(name) {
        m_connection = xcb_connect(name.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection)) {
            Die("cannot connect to " + name);
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // As a window manager: the program's request to map a window comes here first, so its
        // exposure is watched before it can happen.
        const std::uint32_t mask =
            XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~Display() { xcb_disconnect(m_connection); }

    // Starts the program and times it to its first top-level window mapped and exposed.
    Run time(const std::string& program, const std::string& home, const std::string& size = {},
             const std::string& caption = {}) {
        drain();
        const Clock::time_point start = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            setenv("DISPLAY", m_name.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            setenv("HOME", home.c_str(), 1);
            setenv("LANG", "C.UTF-8", 1);
            unsetenv("LC_ALL");
            unsetenv("LANGUAGE");
            unsetenv("XDG_CONFIG_HOME");
            unsetenv("XDG_DATA_HOME");
            unsetenv("QT_SCALE_FACTOR");
            execl(program.c_str(), program.c_str(), size.empty() ? nullptr : size.c_str(),
                  caption.empty() ? nullptr : caption.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        const Clock::time_point shown = waitShown(start, pid);
        m_size = windowSize(m_shownWindow);
        std::this_thread::sleep_until(shown + std::chrono::seconds(1));
        Run run;
        run.shownMs = std::chrono::duration<double, std::milli>(shown - start).count();
        run.rssMb = StatusMegabytes(pid, "VmRSS:");
        if (run.rssMb <= 0) {
            Die("no resident set for process " + std::to_string(pid));
        }
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        return run;
    }

  private:
    void drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            std::free(event);
        }
        m_windows.clear();
    }

    Clock::time_point waitShown(Clock::time_point start, pid_t pid) {
        const int fd = xcb_get_file_descriptor(m_connection);
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const Clock::time_point now = Clock::now();
                const bool shown = handle(event);
                std::free(event);
                if (shown) {
                    return now;
                }
            }
            if (xcb_connection_has_error(m_connection)) {
                Die("lost the X server");
            }
            if (Clock::now() - start > std::chrono::seconds(30)) {
                Die("no window within 30 s");
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                Die("the program ended before it showed a window");
            }
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 100);
        }
    }

    // True for the first Expose of a mapped top-level window.
    bool handle(const xcb_generic_event_t* event) {
        switch (event->response_type & 0x7F) {
        case XCB_MAP_REQUEST: {
            const auto* request = reinterpret_cast<const xcb_map_request_event_t*>(event);
            const std::uint32_t mask = XCB_EVENT_MASK_EXPOSURE;
            xcb_change_window_attributes(m_connection, request->window, XCB_CW_EVENT_MASK, &mask);
            xcb_map_window(m_connection, request->window);
            xcb_flush(m_connection);
            m_windows[request->window] = false;
            return false;
        }
        case XCB_CONFIGURE_REQUEST: {
            const auto* request = reinterpret_cast<const xcb_configure_request_event_t*>(event);
            std::uint32_t values[7];
            std::size_t n = 0;
            const std::uint16_t mask = request->value_mask;
            if (mask & XCB_CONFIG_WINDOW_X) {
                values[n++] = std::uint32_t(request->x);
            }
            if (mask & XCB_CONFIG_WINDOW_Y) {
                values[n++] = std::uint32_t(request->y);
            }
            if (mask & XCB_CONFIG_WINDOW_WIDTH) {
                values[n++] = request->width;
            }
            if (mask & XCB_CONFIG_WINDOW_HEIGHT) {
                values[n++] = request->height;
            }
            if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH) {
                values[n++] = request->border_width;
            }
            if (mask & XCB_CONFIG_WINDOW_SIBLING) {
                values[n++] = request->sibling;
            }
            if (mask & XCB_CONFIG_WINDOW_STACK_MODE) {
                values[n++] = request->stack_mode;
            }
            xcb_configure_window(m_connection, request->window, mask, values);
            xcb_flush(m_connection);
            return false;
        }
        case XCB_MAP_NOTIFY: {
            const auto* mapped = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (m_windows.count(mapped->window) != 0) {
                m_windows[mapped->window] = true;
            }
            return false;
        }
        case XCB_EXPOSE: {
            const auto* exposed = reinterpret_cast<const xcb_expose_event_t*>(event);
            const auto it = m_windows.find(exposed->window);
            if (it == m_windows.end() || !it->second) {
                return false;
            }
            m_shownWindow = exposed->window;
            return true;
        }
        default:
            return false;
        }
    }

  public:
    // "WIDTHxHEIGHT" of the window last shown.
    const std::string& lastSize() const { return m_size; }

  private:
    std::string windowSize(xcb_window_t window) {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        if (geometry == nullptr) {
            return {};
        }
        const std::string size =
            std::to_string(geometry->width) + "x" + std::to_string(geometry->height);
        std::free(geometry);
        return size;
    }

    std::string m_name;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    std::map<xcb_window_t, bool> m_windows; // top-level windows of this run: mapped yet
    xcb_window_t m_shownWindow = 0;
    std::string m_size;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Report(const char* floor, const std::vector<Run>& window, const std::vector<Run>& bare) {
    std::vector<double> windowMs, bareMs, windowMb, bareMb, timeRatio, memoryRatio;
    for (std::size_t i = 0; i < window.size(); ++i) {
        windowMs.push_back(window[i].shownMs);
        bareMs.push_back(bare[i].shownMs);
        windowMb.push_back(window[i].rssMb);
        bareMb.push_back(bare[i].rssMb);
        timeRatio.push_back(window[i].shownMs / bare[i].shownMs);
        memoryRatio.push_back(window[i].rssMb / bare[i].rssMb);
    }
    const auto [minTime, maxTime] = std::minmax_element(timeRatio.begin(), timeRatio.end());
    std::printf("  against %s\n", floor);
    std::printf("    shown      window %7.1f ms  floor %7.1f ms  ratio median %.3f (min %.3f, "
                "max %.3f)\n",
                Median(windowMs), Median(bareMs), Median(timeRatio), *minTime, *maxTime);
    std::printf("    resident   window %7.1f MB  floor %7.1f MB  ratio median %.3f\n",
                Median(windowMb), Median(bareMb), Median(memoryRatio));
}

// The window against the bare window and, in the same rounds, against the bare window showing
// one caption: the first is the floor the goal names, the second what any window with text pays.
void Measure(Display& display, const char* title, const std::string& window,
             const std::string& bare, const std::string& home, int pairs) {
    display.time(window, home); // warms the cache and the X server
    // The bare window as large as the window, so both paint as much.
    const std::string size = display.lastSize();
    const std::string caption = "Controller Info";
    display.time(bare, home, size);
    display.time(bare, home, size, caption);
    std::vector<Run> windowRuns, bareRuns, captionRuns;
    for (int i = 0; i < pairs; ++i) {
        windowRuns.push_back(display.time(window, home));
        bareRuns.push_back(display.time(bare, home, size));
        captionRuns.push_back(display.time(bare, home, size, caption));
    }
    std::printf("%s, %d rounds (window %s)\n", title, pairs, size.c_str());
    Report("the bare window", windowRuns, bareRuns);
    Report("the bare window with one caption", windowRuns, captionRuns);
}

// A copy of the program in a folder of its own, which keeps its settings beside it.
std::string Install(const fs::path& folder, const char* program, const char* language) {
    fs::create_directories(folder);
    const fs::path copy = folder / fs::path(program).filename();
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
    if (language != nullptr) {
        std::ofstream(folder / "language.ini") << "[language]\nstyle=" << language << "\n";
    }
    return copy.string();
}

} // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 11;
    // Another build's window, to compare builds against the same floors.
    const char* windowPath = argc > 2 ? argv[2] : WINDOW_PATH;
    if (pairs < 1 || argc > 3) {
        std::fputs("usage: ebikeset_bench_startup [PAIRS [WINDOW]]\n", stderr);
        return 2;
    }
    // A desktop session has a D-Bus session bus. Without one, the first accessibility query of
    // any Qt program with text (the bare window makes none) autolaunches a bus, which would be
    // timed as the window's start-up; so both programs run under a private session bus.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
        std::vector<char*> args{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
        args.insert(args.end(), argv, argv + argc);
        args.push_back(nullptr);
        execvp(args[0], args.data());
        Die("cannot run dbus-run-session (package dbus-daemon): " + std::string(strerror(errno)));
    }
    char scratchTemplate[] = "/tmp/ebikeset-bench-startup-XXXXXX";
    if (mkdtemp(scratchTemplate) == nullptr) {
        Die("cannot make a scratch folder");
    }
    const fs::path scratch = scratchTemplate;
    const std::string home = (scratch / "home").string();
    fs::create_directories(home + "/run");
    fs::permissions(home + "/run", fs::perms::owner_all);
    const std::string english = Install(scratch / "english", windowPath, "0");
    const std::string chinese = Install(scratch / "chinese", windowPath, "1");
    const std::string bare = Install(scratch / "bare", BARE_PATH, nullptr);

    std::string name;
    const pid_t xvfb = g_xvfb = StartXvfb(name);
    {
        Display display(name);
        Measure(display, "English", english, bare, home, pairs);
        Measure(display, "Chinese", chinese, bare, home, pairs);
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    fs::remove_all(scratch);
    return 0;
}
