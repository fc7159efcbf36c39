// Times start-up and reads peak memory of the program and of two bare Qt windows on the same X
// display, taking turns run by run so that all of them see the same machine load, and counts
// the instructions each executes until its window is mapped:
//
//   bench_startup RUNS SETTLE_MS REAL_PATH REAL_TITLE BARE_PATH BARE_TITLE LINKED_PATH
//                 [--extra NAMES] [--count VALGRIND COUNTS PROFILE_DIR] [--steps STEPS_PATH]
//
// BARE_PATH is the bare window linked with Qt Widgets only; LINKED_PATH is the same window
// linked with every library the program links (NAMES, the libraries it loads beyond the bare
// one, only label its rows). Its title is BARE_TITLE too.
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
// With --count, each of them also runs COUNTS times under callgrind (VALGRIND is valgrind's
// path), which counts the instructions from the first one of the dynamic loader until the
// window is mapped: callgrind writes its counts when the process calls xcb_map_window, and
// the process is killed once the X server reports the mapping. Unlike the wall clock, this
// count hardly moves with the machine's load. The last profile of each is kept in
// PROFILE_DIR, for callgrind_annotate.
//
// With --steps (bench_startup_steps), it also runs the start-up in stamped steps, the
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
    std::vector<double> instructions;
};

// Thrown rather than exiting, so that the temporary folders of a failed run are removed.
[[noreturn]] void giveUp(const std::string &why)
{
    throw std::runtime_error(why);
}

std::string windowName(Display *display, Window window)
{
    static const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    static const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &items,
                           &after, &data) == Success &&
        data) {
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
        giveUp(std::string("mkdtemp: ") + std::strerror(errno));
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
    const std::filesystem::path &folder() const { return m_work; }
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
        const int error =
            posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), m_envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0)
            giveUp("cannot start " + path);
        return pid;
    }

private:
    std::filesystem::path m_work;
    std::vector<std::string> m_variables;
    std::vector<char *> m_envp;
};

void dropPendingEvents(Display *display)
{
    XSync(display, False);
    while (XPending(display)) {
        XEvent stale;
        XNextEvent(display, &stale);
    }
}

// Waits until the X server reports a top-level window titled `title` mapped, and returns the
// milliseconds since `started`. Windows mapped before it are added to `others`, by title.
double waitForWindow(Display *display, pid_t pid, const Program &program, Clock::time_point started,
                     std::chrono::seconds limit, std::vector<std::string> *others = nullptr)
{
    const auto deadline = started + limit;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify)
                continue;
            const std::string name = windowName(display, event.xmap.window);
            if (name == program.title)
                return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            if (others)
                others->push_back(name);
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            giveUp(program.path + " ended before its window appeared");
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            giveUp("no window titled \"" + program.title + "\" within " +
                   std::to_string(limit.count()) + " s");
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, int(std::min<long long>(left.count(), 100)));
    }
}

// One start of the program: milliseconds until its window is mapped, and its peak memory.
void launch(Display *display, Program &program, int settleMs, bool keep,
            const std::string &configHome = {})
{
    FirstStart start({}, configHome);
    dropPendingEvents(display);

    const auto started = Clock::now();
    const pid_t pid = start.spawn(program.path, {});
    const double mappedMs = waitForWindow(display, pid, program, started, std::chrono::seconds(30));

    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    const long peak = peakResidentKb(pid);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (keep) {
        program.startMs.push_back(mappedMs);
        program.peakKb.push_back(double(peak));
    }
}

// The instruction count of a callgrind profile ("summary:" in the header, or "totals:").
double profileInstructions(const std::filesystem::path &profile)
{
    std::ifstream in(profile);
    std::string line;
    while (std::getline(in, line)) {
        for (const char *key : {"summary:", "totals:"}) {
            if (line.rfind(key, 0) == 0)
                return std::strtod(line.c_str() + std::strlen(key), nullptr);
        }
    }
    giveUp("no instruction count in " + profile.string());
}

// One start of the program under callgrind: the instructions it executes until it asks the X
// server to map its window. callgrind writes the count on entering xcb_map_window, so it
// stops at the program's first mapping; that must be the titled window's, or the count would
// cover less than the start-up. The profile is copied to keepAs. No gdbserver (--vgdb=no): the
// process is killed, and the pipes of one would stay behind in the temporary folder.
void countInstructions(Display *display, Program &program, const std::string &valgrind,
                       const std::filesystem::path &keepAs, const std::string &configHome = {})
{
    FirstStart start({}, configHome);
    const std::filesystem::path out = start.folder() / "callgrind.out";
    dropPendingEvents(display);

    const pid_t pid =
        start.spawn(valgrind, {"--tool=callgrind", "--vgdb=no", "--dump-before=xcb_map_window",
                               "--callgrind-out-file=" + out.string(), program.path});
    std::vector<std::string> others;
    waitForWindow(display, pid, program, Clock::now(), std::chrono::seconds(180), &others);
    // The profile was complete before the mapping was even asked for.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);

    std::filesystem::path first = out;
    first += ".1";
    std::filesystem::path second = out;
    second += ".2";
    if (!others.empty())
        giveUp(program.path + " mapped \"" + others.front() + "\" before \"" + program.title +
               "\": its instructions would be counted only until then");
    if (!std::filesystem::exists(first))
        giveUp("callgrind wrote no profile when " + program.path + " mapped its window");
    if (std::filesystem::exists(second))
        giveUp(program.path + " called xcb_map_window more than once before its window was mapped");
    program.instructions.push_back(profileInstructions(first));
    std::filesystem::copy_file(first, keepAs, std::filesystem::copy_options::overwrite_existing);
}

// The stamped steps of one start of bench_startup_steps, in order: name and milliseconds.
std::vector<std::pair<std::string, double>> stampedStart(const std::string &path, const char *mode)
{
    const auto spawned =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
            .count();
    FirstStart start({{"BENCH_SPAWNED_NS", std::to_string(spawned)}});
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        giveUp("pipe");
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
        giveUp(path + " " + mode + " failed");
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
    std::snprintf(text, sizeof text, "+-%.1f%%",
                  50.0 * (quantile(values, 0.75) - quantile(values, 0.25)) / quantile(values, 0.5));
    return text;
}

// One result row: the median of `values` against the median of `anchor`. Without a goal
// (goal 0) the ratio is there to be read, not judged.
void row(const std::string &measure, const char *unit, const std::vector<double> &values,
         const char *anchorName, const std::vector<double> &anchor, double goal)
{
    const double value = quantile(values, 0.5);
    const double anchorValue = quantile(anchor, 0.5);
    const double ratio = value / anchorValue;
    std::printf("%s\t%.1f %s\t%s\t%s\t%.1f %s\t%.3f\t", measure.c_str(), value, unit,
                spread(values).c_str(), anchorName, anchorValue, unit, ratio);
    if (goal > 0)
        std::printf("ratio <= %.2f\t%s\n", goal, ratio <= goal ? "met" : "MISSED");
    else
        std::printf("-\t\n");
}

std::vector<double> millions(const std::vector<double> &values)
{
    std::vector<double> scaled;
    for (double value : values)
        scaled.push_back(value / 1e6);
    return scaled;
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
    if (argc < 8)
        giveUp("usage: bench_startup RUNS SETTLE_MS REAL_PATH REAL_TITLE BARE_PATH BARE_TITLE "
               "LINKED_PATH [--extra NAMES] [--count VALGRIND COUNTS PROFILE_DIR] "
               "[--steps STEPS_PATH]");
    const int runs = std::atoi(argv[1]);
    const int settleMs = std::atoi(argv[2]);
    Program real{argv[3], argv[4], {}, {}, {}};
    Program bare{argv[5], argv[6], {}, {}, {}};
    Program linked{argv[7], argv[6], {}, {}, {}};
    std::string extra, valgrind, stepsPath;
    int counts = 0;
    std::filesystem::path profiles;
    for (int i = 8; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--extra" && i + 1 < argc) {
            extra = argv[++i];
        } else if (option == "--count" && i + 3 < argc) {
            valgrind = argv[++i];
            counts = std::atoi(argv[++i]);
            profiles = argv[++i];
        } else if (option == "--steps" && i + 1 < argc) {
            stepsPath = argv[++i];
        } else {
            giveUp("unknown option " + option);
        }
    }

    Display *display = XOpenDisplay(nullptr);
    if (!display)
        giveUp("cannot open the X display");
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    // A later start finds the setting that a first start wrote, not yet due: nothing is
    // written then. One first start leaves that configuration folder; the later starts share
    // it, since they only read it.
    const std::string laterConfig = makeTempFolder();
    Program later{real.path, real.title, {}, {}, {}};
    launch(display, later, 0, false, laterConfig);

    // Two rounds to warm the file cache and the font cache are not counted. Then the order
    // turns round by round, so that no program always runs right after the same other one.
    constexpr int warmUp = 2;
    for (int round = 0; round < warmUp + runs; ++round) {
        const bool keep = round >= warmUp;
        const std::function<void()> starts[4] = {
            [&] { launch(display, real, settleMs, keep); },
            [&] { launch(display, bare, settleMs, keep); },
            [&] { launch(display, later, settleMs, keep, laterConfig); },
            [&] { launch(display, linked, settleMs, keep); }};
        for (int i = 0; i < 4; ++i)
            starts[(round + i) % 4]();
    }

    // The caches are warm by now, so the counts need no warm-up round.
    if (counts > 0) {
        std::filesystem::create_directories(profiles);
        for (int round = 0; round < counts; ++round) {
            const std::function<void()> starts[4] = {
                [&] {
                    countInstructions(display, real, valgrind, profiles / "lotuswheel.callgrind");
                },
                [&] { countInstructions(display, bare, valgrind, profiles / "bare.callgrind"); },
                [&] {
                    countInstructions(display, later, valgrind,
                                      profiles / "lotuswheel-later.callgrind", laterConfig);
                },
                [&] {
                    countInstructions(display, linked, valgrind,
                                      profiles / "bare-linked.callgrind");
                }};
            for (int i = 0; i < 4; ++i)
                starts[(round + i) % 4]();
        }
    }
    XCloseDisplay(display);
    std::filesystem::remove_all(laterConfig);

    const char *widgetsOnly = "bare window, Widgets only";
    const char *allLibraries = "bare window, the program's libraries";
    const std::string linkedName = "  bare window linked with the program's libraries" +
                                   (extra.empty() ? "" : " (+ " + extra + ")");
    row("start-up until the window is mapped, median of " + std::to_string(runs), "ms",
        real.startMs, widgetsOnly, bare.startMs, 1.2);
    row("  the same, a later start (setting present, nothing written)", "ms", later.startMs,
        widgetsOnly, bare.startMs, 1.2);
    row(linkedName, "ms", linked.startMs, widgetsOnly, bare.startMs, 0);
    row("peak memory (VmHWM) with the window up, median of " + std::to_string(runs), "MiB",
        toMiB(real.peakKb), widgetsOnly, toMiB(bare.peakKb), 1.2);
    row("  the same, against the window with the program's libraries", "MiB", toMiB(real.peakKb),
        allLibraries, toMiB(linked.peakKb), 1.1);
    row(linkedName, "MiB", toMiB(linked.peakKb), widgetsOnly, toMiB(bare.peakKb), 0);
    if (counts > 0) {
        row("instructions until the window is mapped (callgrind), median of " +
                std::to_string(counts),
            "M instr", millions(real.instructions), allLibraries, millions(linked.instructions),
            1.05);
        row("  the same, a later start (setting present, nothing written)", "M instr",
            millions(later.instructions), allLibraries, millions(linked.instructions), 1.05);
        row(linkedName, "M instr", millions(linked.instructions), widgetsOnly,
            millions(bare.instructions), 0);
    }

    if (!stepsPath.empty()) {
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
            const auto realStamps = stampedStart(stepsPath, "real");
            const auto bareStamps = stampedStart(stepsPath, "bare");
            if (round < 2)
                continue;
            collect(realStamps, order, realSteps);
            collect(bareStamps, bareNames, bareSteps);
        }
        for (size_t i = 0; i < order.size(); ++i) {
            const auto found = std::find(bareNames.begin(), bareNames.end(), order[i]);
            const double value = quantile(realSteps[i], 0.5);
            if (found == bareNames.end()) {
                std::printf(
                    "  start-up step: %s\t%.1f ms\t%s\tbare window: no such step\t-\t-\t-\t\n",
                    order[i].c_str(), value, spread(realSteps[i]).c_str());
                continue;
            }
            const double anchor = quantile(bareSteps[size_t(found - bareNames.begin())], 0.5);
            std::printf("  start-up step: %s\t%.1f ms\t%s\tbare window, Widgets only, same "
                        "step\t%.1f ms\t%.2f\t-\t\n",
                        order[i].c_str(), value, spread(realSteps[i]).c_str(), anchor,
                        value / anchor);
        }
    }
    return 0;
}
