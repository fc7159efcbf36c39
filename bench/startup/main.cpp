// Times start-up and reads peak memory of the program and of a bare Qt window on the same X
// display, taking turns run by run so that both see the same machine load:
//
//   bench_startup RUNS SETTLE_MS REAL_PATH REAL_TITLE BARE_PATH BARE_TITLE [STEPS_PATH]
//
// Start-up is counted from just before the process is spawned until the X server reports
// that a top-level window with the given title has been mapped (a MapNotify on the root
// window, so no polling interval blurs the figure). Peak memory is the process's VmHWM,
// read SETTLE_MS after the mapping, once the first paint is done. Every run gets empty
// runtime and configuration folders of its own, as on a first start; the program is also
// timed on later starts, which find the setting a first start wrote (and write nothing).
// Prints result rows, tab-separated: measure, median, spread, anchor, anchor median, ratio,
// goal, verdict.
//
// With STEPS_PATH (bench_startup_steps), it also runs the start-up in stamped steps, the
// program's and the bare window's, and adds a row per step: where the difference lies.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {
using Clock = std::chrono::steady_clock;

struct Program
{
    std::string path;
    std::string title;
    std::vector<double> startMs;
    std::vector<double> peakKb;
};

// Thrown rather than exiting, so that the temporary folders of a failed run are removed.
[[noreturn]] void fail(const std::string &why) { throw std::runtime_error(why); }

std::string windowName(Display *display, Window window)
{
    static const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    static const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format,
                           &items, &after, &data) == Success && data) {
        name.assign(reinterpret_cast<char *>(data), items);
        XFree(data);
        return name;
    }
    char *legacy = nullptr;
    if (XFetchName(display, window, &legacy) && legacy) {
        name = legacy;
        XFree(legacy);
    }
    return name;
}

long peakResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

std::string makeTempFolder()
{
    char pattern[] = "/tmp/lotuswheel-bench-XXXXXX";
    if (!mkdtemp(pattern))
        fail(std::string("mkdtemp: ") + std::strerror(errno));
    return pattern;
}

// Empty runtime and configuration folders, as on a first start: the single-instance lock and
// the update reminder's setting start from nothing. Removed with the object. A later start
// passes the configuration folder that an earlier start has left.
class FirstStart
{
public:
    explicit FirstStart(const std::vector<std::pair<std::string, std::string>> &extra = {},
                        const std::string &configHome = {})
    {
        m_work = makeTempFolder();
        std::filesystem::create_directory(m_work / "runtime");
        std::filesystem::permissions(m_work / "runtime", std::filesystem::perms::owner_all);
        std::filesystem::create_directory(m_work / "config");
        std::vector<std::pair<std::string, std::string>> own{
            {"XDG_RUNTIME_DIR", (m_work / "runtime").string()},
            {"XDG_CONFIG_HOME", configHome.empty() ? (m_work / "config").string() : configHome},
            {"QT_QPA_PLATFORM", "xcb"}};
        own.insert(own.end(), extra.begin(), extra.end());
        for (char **entry = environ; *entry; ++entry) {
            const std::string text(*entry);
            bool replaced = false;
            for (const auto &[name, value] : own)
                replaced = replaced || text.rfind(name + '=', 0) == 0;
            if (!replaced)
                m_variables.push_back(text);
        }
        for (const auto &[name, value] : own)
            m_variables.push_back(name + '=' + value);
        for (std::string &text : m_variables)
            m_envp.push_back(text.data());
        m_envp.push_back(nullptr);
    }
    ~FirstStart() { std::filesystem::remove_all(m_work); }
    FirstStart(const FirstStart &) = delete;
    FirstStart &operator=(const FirstStart &) = delete;

    // Starts path with the given arguments; its output goes to outputFd (or nowhere).
    pid_t spawn(const std::string &path, std::vector<std::string> arguments, int outputFd = -1)
    {
        std::vector<char *> argv;
        std::string program = path;
        argv.push_back(program.data());
        for (std::string &argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (outputFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
        else
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int error = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), m_envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0)
            fail("cannot start " + path);
        return pid;
    }

private:
    std::filesystem::path m_work;
    std::vector<std::string> m_variables;
    std::vector<char *> m_envp;
};

// One start of the program: milliseconds until its window is mapped, and its peak memory.
void launch(Display *display, Program &program, int settleMs, bool keep,
            const std::string &configHome = {})
{
    FirstStart start({}, configHome);
    XSync(display, False);
    while (XPending(display)) {
        XEvent stale;
        XNextEvent(display, &stale);
    }

    const auto started = Clock::now();
    const pid_t pid = start.spawn(program.path, {});

    const auto deadline = started + std::chrono::seconds(30);
    double mappedMs = -1;
    while (mappedMs < 0) {
        while (mappedMs < 0 && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && windowName(display, event.xmap.window) == program.title)
                mappedMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        }
        if (mappedMs >= 0)
            break;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            fail(program.path + " ended before its window appeared");
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            fail("no window titled \"" + program.title + "\" within 30 s");
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, int(std::min<long long>(left.count(), 100)));
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    const long peak = peakResidentKb(pid);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (keep) {
        program.startMs.push_back(mappedMs);
        program.peakKb.push_back(double(peak));
    }
}

// The stamped steps of one start of bench_startup_steps, in order: name and milliseconds.
std::vector<std::pair<std::string, double>> stampedStart(const std::string &path, const char *mode)
{
    const auto spawned = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             Clock::now().time_since_epoch()).count();
    FirstStart start({{"BENCH_SPAWNED_NS", std::to_string(spawned)}});
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        fail("pipe");
    const pid_t pid = start.spawn(path, {mode}, pipeFds[1]);
    close(pipeFds[1]);
    std::string output;
    char buffer[512];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, size_t(got));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(path + " " + mode + " failed");
    std::vector<std::pair<std::string, double>> steps;
    size_t at = 0;
    for (size_t tab; (tab = output.find('\t', at)) != std::string::npos; at = tab + 1) {
        const std::string pair = output.substr(at, tab - at);
        const size_t equals = pair.find('=');
        if (equals != std::string::npos)
            steps.emplace_back(pair.substr(0, equals), std::atof(pair.c_str() + equals + 1));
    }
    return steps;
}

double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    const double at = q * double(values.size() - 1);
    const auto low = size_t(at);
    const size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (at - double(low));
}

std::string spread(const std::vector<double> &values)
{
    // The interquartile range against the median: how much the runs disagreed.
    char text[64];
    std::snprintf(text, sizeof text, "+-%.0f%%",
                  50.0 * (quantile(values, 0.75) - quantile(values, 0.25)) / quantile(values, 0.5));
    return text;
}

void row(const char *measure, const char *unit, const std::vector<double> &real,
         const std::vector<double> &bare, double goal)
{
    const double value = quantile(real, 0.5);
    const double anchor = quantile(bare, 0.5);
    const double ratio = value / anchor;
    std::printf("%s\t%.1f %s\t%s\tbare Qt window, same runs\t%.1f %s\t%.3f\tratio <= %.1f\t%s\n",
                measure, value, unit, spread(real).c_str(), anchor, unit, ratio, goal,
                ratio <= goal ? "met" : "MISSED");
}

std::vector<double> toMiB(const std::vector<double> &kb)
{
    std::vector<double> mib;
    for (double value : kb)
        mib.push_back(value / 1024.0);
    return mib;
}
} // namespace

static int runBenchmarks(int argc, char *argv[]);

int main(int argc, char *argv[])
{
    try {
        return runBenchmarks(argc, argv);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_startup: %s\n", error.what());
        return 1;
    }
}

static int runBenchmarks(int argc, char *argv[])
{
    if (argc != 7 && argc != 8)
        fail("usage: bench_startup RUNS SETTLE_MS REAL_PATH REAL_TITLE BARE_PATH BARE_TITLE "
             "[STEPS_PATH]");
    const int runs = std::atoi(argv[1]);
    const int settleMs = std::atoi(argv[2]);
    Program real{argv[3], argv[4], {}, {}};
    Program bare{argv[5], argv[6], {}, {}};

    Display *display = XOpenDisplay(nullptr);
    if (!display)
        fail("cannot open the X display");
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    // A later start finds the setting that a first start wrote, not yet due: nothing is
    // written then. One first start leaves that configuration folder; the later starts share
    // it, since they only read it.
    const std::string laterConfig = makeTempFolder();
    Program later{real.path, real.title, {}, {}};
    launch(display, later, 0, false, laterConfig);

    // Two rounds to warm the file cache and the font cache are not counted. Then the order
    // turns round by round, so that no program always runs right after the same other one.
    constexpr int warmUp = 2;
    for (int round = 0; round < warmUp + runs; ++round) {
        const bool keep = round >= warmUp;
        const std::function<void()> starts[3] = {
            [&] { launch(display, real, settleMs, keep); },
            [&] { launch(display, bare, settleMs, keep); },
            [&] { launch(display, later, settleMs, keep, laterConfig); }};
        for (int i = 0; i < 3; ++i)
            starts[(round + i) % 3]();
    }
    XCloseDisplay(display);
    std::filesystem::remove_all(laterConfig);

    char measure[96];
    std::snprintf(measure, sizeof measure, "start-up until the window is mapped, median of %d", runs);
    row(measure, "ms", real.startMs, bare.startMs, 1.2);
    std::snprintf(measure, sizeof measure, "  the same, a later start (setting present, nothing written)");
    row(measure, "ms", later.startMs, bare.startMs, 1.2);
    std::snprintf(measure, sizeof measure, "peak memory (VmHWM) with the window up, median of %d",
                  runs);
    row(measure, "MiB", toMiB(real.peakKb), toMiB(bare.peakKb), 1.2);

    if (argc > 7) {
        // The same starts in stamped steps (to the first paint, which follows the mapping).
        std::vector<std::string> order;
        std::vector<std::vector<double>> realSteps, bareSteps;
        std::vector<std::string> bareNames;
        const auto collect = [](const std::vector<std::pair<std::string, double>> &stamps,
                                std::vector<std::string> &names,
                                std::vector<std::vector<double>> &series) {
            for (const auto &[name, value] : stamps) {
                const auto found = std::find(names.begin(), names.end(), name);
                if (found == names.end()) {
                    names.push_back(name);
                    series.push_back({value});
                } else {
                    series[size_t(found - names.begin())].push_back(value);
                }
            }
        };
        for (int round = 0; round < 2 + runs; ++round) {
            const auto realStamps = stampedStart(argv[7], "real");
            const auto bareStamps = stampedStart(argv[7], "bare");
            if (round < 2)
                continue;
            collect(realStamps, order, realSteps);
            collect(bareStamps, bareNames, bareSteps);
        }
        for (size_t i = 0; i < order.size(); ++i) {
            const auto found = std::find(bareNames.begin(), bareNames.end(), order[i]);
            const double value = quantile(realSteps[i], 0.5);
            if (found == bareNames.end()) {
                std::printf("  start-up step: %s\t%.1f ms\t%s\tbare Qt window: no such step\t-\t-\t-\t\n",
                            order[i].c_str(), value, spread(realSteps[i]).c_str());
                continue;
            }
            const double anchor = quantile(bareSteps[size_t(found - bareNames.begin())], 0.5);
            std::printf("  start-up step: %s\t%.1f ms\t%s\tbare Qt window, same step\t%.1f ms\t%.2f\t-\t\n",
                        order[i].c_str(), value, spread(realSteps[i]).c_str(), anchor,
                        value / anchor);
        }
    }
    return 0;
}
