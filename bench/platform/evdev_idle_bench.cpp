// The evdev reader idle: its thread's wake-ups (context switches) and CPU time over
// a few seconds, read from /proc/self/task/<tid>, while no capture runs (asleep) and
// while a recording reads two devices that send nothing. Both are measured against 0.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/evdev_reader.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;

// How long each iteration watches the thread; every counter below is a difference over this span.
constexpr auto kMeasure = 3s;

// Both fields stay -1 when CostOf cannot parse them from /proc, and the benchmark then treats the
// reading as missing rather than as zero cost.
struct ThreadCost {
    long long switches = -1;  // voluntary + involuntary context switches
    long long ticks = -1;     // utime + stime
};

// Returns the whole file as text; a file that cannot be opened yields an empty string, which
// callers then see as a missing value.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The task id of this process's thread with that name; -1 when there is none.
long FindThread(const std::string& name) {
    // Each entry under /proc/self/task is one thread of this process, named by its task id.
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return -1;
    long found = -1;
    while (dirent* entry = readdir(dir)) {
        // Skips the . and .. entries, whose names start with a dot.
        if (entry->d_name[0] == '.') continue;
        // comm holds the thread's name followed by a newline, which the next line strips.
        std::string comm = ReadAll(std::string("/proc/self/task/") + entry->d_name + "/comm");
        while (!comm.empty() && comm.back() == '\n') comm.pop_back();
        // There is no early exit, so when several threads share the name, the last one listed
        // wins.
        if (comm == name) found = std::stol(entry->d_name);
    }
    closedir(dir);
    return found;
}

// Reads one snapshot for a thread: context switch counts from status and CPU ticks from stat.
ThreadCost CostOf(long tid) {
    ThreadCost cost;
    const std::string base = "/proc/self/task/" + std::to_string(tid);
    std::istringstream status(ReadAll(base + "/status"));
    long long voluntary = -1, involuntary = -1;
    for (std::string line; std::getline(status, line);) {
        // 24 and 27 are the lengths of the two labels, so substr keeps only the number after them;
        // stoll skips the leading whitespace.
        if (line.starts_with("voluntary_ctxt_switches:")) voluntary = std::stoll(line.substr(24));
        if (line.starts_with("nonvoluntary_ctxt_switches:")) involuntary = std::stoll(line.substr(27));
    }
    // Switches are reported only when both lines were found.
    if (voluntary >= 0 && involuntary >= 0) cost.switches = voluntary + involuntary;
    const std::string stat = ReadAll(base + "/stat");
    // The name in parentheses may itself hold spaces or ')', so fields are counted from the last
    // ')'; close + 2 skips it and the space after it, so the first field read is field 3.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return cost;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long long utime = -1;
    for (int i = 3; fields >> field; ++i) {  // field 3 is the state
        // Fields 14 and 15 of stat are utime and stime, in clock ticks.
        if (i == 14) utime = std::stoll(field);
        if (i == 15) {
            cost.ticks = utime + std::stoll(field);
            break;
        }
    }
    return cost;
}

// reading picks the case: false leaves the reader unstarted, and true starts it on the two silent
// pipes.
void BM_EvdevReaderIdle(benchmark::State& state, bool reading) {
    // Two devices that stay silent: pipes whose writers stay open.
    int keyboard[2], mouse[2];
    // Because both write ends stay open, the read ends never reach end of file, so a reader
    // waiting on them gets neither data nor a hang-up.
    if (pipe2(keyboard, O_CLOEXEC) != 0 || pipe2(mouse, O_CLOEXEC) != 0) {
        state.SkipWithError("no pipes");
        return;
    }
    EvdevReader::Options options;
    options.find = [] { return std::vector<EvdevNode>{{"keyboard", "Keyboard"}, {"mouse", "Mouse"}}; };
    // The reader gets a duplicate of a read end, so it can close its own descriptor while the
    // benchmark still owns the originals and closes them later.
    options.open = [&](const EvdevNode& node) {
        return fcntl(node.path == "keyboard" ? keyboard[0] : mouse[0], F_DUPFD_CLOEXEC, 0);
    };
    options.watch.clear();
    {
        // The scope makes sure the reader is destroyed before the pipe ends are closed below; the
        // input callback discards everything.
        EvdevReader reader(options, [](std::uint64_t, std::vector<EvdevReader::Input>) {});
        if (reading) reader.Start(1);
        // The thread names itself as it starts.
        long tid = -1;
        // Polls up to 1000 times at 1 ms, about a second, for the named thread; in the asleep case
        // the thread is looked for even though Start was not called.
        for (int i = 0; i < 1000 && tid < 0; ++i) {
            tid = FindThread(std::string(EvdevReader::kThreadName));
            if (tid < 0) std::this_thread::sleep_for(1ms);
        }
        if (tid < 0) {
            state.SkipWithError("no evdev thread");
            return;
        }
        for (auto _ : state) {
            // The 100 ms wait lets start-up work finish so that it is not counted.
            std::this_thread::sleep_for(100ms);  // settled
            const ThreadCost before = CostOf(tid);
            const auto start = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(kMeasure);
            const ThreadCost after = CostOf(tid);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (before.switches < 0 || after.switches < 0 || before.ticks < 0 || after.ticks < 0) {
                state.SkipWithError("cannot read /proc/self/task");
                return;
            }
            // With manual time, the measured span itself (about 3 s) is reported, in seconds.
            state.SetIterationTime(seconds);
            state.counters["wakeups"] = static_cast<double>(after.switches - before.switches);
            state.counters["wakeups_limit"] = 0;
            // Ticks become milliseconds through the clock tick rate: 5 ticks at 100 ticks per
            // second give 1000 × 5 / 100 = 50 ms.
            state.counters["cpu_ms"] =
                1000.0 * static_cast<double>(after.ticks - before.ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
            state.counters["cpu_ms_limit"] = 0;
        }
        // Checked after measuring: two open devices confirm that the reading case really read both
        // pipes.
        if (reading && reader.GetStatus().open != 2) state.SkipWithError("the devices were not opened");
    }
    for (int fd : {keyboard[0], keyboard[1], mouse[0], mouse[1]}) close(fd);
}

BENCHMARK_CAPTURE(BM_EvdevReaderIdle, asleep, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_EvdevReaderIdle, reading_silent_devices, true)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace lumora

BENCHMARK_MAIN();
