// CPU time of `lumora --headless --demo[=...]` with its devices plugged: the program (and
// its emulated devices, which run in the same process) is started beside this benchmark
// with private XDG folders, given time to find its devices, set up as a script would
// set it up, then measured for 10 s per thread from /proc/<pid>/task/*/schedstat.
// Threads are told apart by name: the emulator's are "sim:*" and are not the program's
// cost. Counters (shares of one core): program_percent (every other thread) next to
// target_percent, sim_percent, and program_percent of each thread name as "<name>%".
// The window case runs the Qt window on Qt's offscreen platform with the keyboard's page
// on screen. The synchronised case also reads the HID trace of the measured time:
// spread_ms is the largest distance between the devices' frame changes of one flash, next
// to spread_limit_ms.

#include <benchmark/benchmark.h>

#include <algorithm>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/app/demo_instance.h"
#include "platform/paths.h"
#include "tests/app/frame_trace.h"

namespace lumora {
namespace {

using bench::DemoInstance;

using namespace std::chrono_literals;

constexpr auto kSettle = 3s;
constexpr auto kMeasure = 10s;

// utime + stime of the process, in clock ticks; -1 when it cannot be read.
long long CpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name is in parentheses and may hold blanks: count fields after it.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = -1, stime = -1;
    for (int i = 3; fields >> field; ++i) {  // field 3 is the state
        if (i == 14) utime = std::stoll(field);
        if (i == 15) {
            stime = std::stoll(field);
            break;
        }
    }
    return utime < 0 || stime < 0 ? -1 : utime + stime;
}

// CPU nanoseconds of each live thread of a process, with its name.
struct ThreadTime {
    std::string name;
    long long ns = 0;
};
std::map<std::string, ThreadTime> ThreadTimes(pid_t pid) {
    std::map<std::string, ThreadTime> threads;
    std::error_code ec;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream comm(task.path() / "comm"), sched(task.path() / "schedstat");
        ThreadTime t;
        if (!std::getline(comm, t.name) || !(sched >> t.ns)) continue;
        threads[task.path().filename().string()] = t;
    }
    return threads;
}

using Commands = std::vector<std::vector<std::string>>;

// Light mode positions of the pad's and the headset's mode lists.
constexpr int kPadWave = 0;
constexpr int kBreathing = 2;
constexpr int kStill = 3;

struct Scenario {
    // lumora-ctl commands once the pages have connected.
    Commands commands;
    // Light modes by page kind ("MousePad", "HD"), chosen in the page's mode list.
    std::vector<std::pair<std::string, int>> modes;
    bool window = false;  // the Qt window shown with the keyboard's page, else headless
    // The page whose tab is brought up before the commands; its frames are traced and
    // their spread measured (the synchronised case).
    std::string show;
};

// Steps through the device tabs with the window's arrows (they stop at the ends) until the
// control is on screen.
bool ShowPageOf(DemoInstance& instance, const std::string& control) {
    for (const char* arrow : {"main:device_select_next", "main:device_select_prev"}) {
        for (int i = 0; i < 6; ++i) {
            std::string shown;
            if (instance.Request({"get", control, "shown"}, &shown) == 0 && shown == "true\n") return true;
            if (instance.Request({"notify", "click", arrow}) != 0) return false;
        }
    }
    return false;
}

bool Run(DemoInstance& instance, const Commands& commands, std::string* failed) {
    for (const auto& command : commands) {
        if (instance.Request(command, failed) != 0) {
            *failed = "lumora-ctl " + command[0] + " " + command[1] + " " + command[2] + ": " + *failed;
            return false;
        }
    }
    return true;
}

// What a user does to give a page ("MousePad", "HD") another light mode: bring its tab
// up, open its lighting tab and choose the mode in the list.
bool ChooseLightMode(DemoInstance& instance, const std::string& kind, int mode, std::string* failed) {
    if (!ShowPageOf(instance, kind + ":deng_Op_tab")) {
        *failed = "the " + kind + " page did not come on screen";
        return false;
    }
    return Run(instance,
               {{"notify", "click", kind + ":deng_Op_tab"},
                {"notify", "itemselect", kind + ":light_combo_modeSelect", std::to_string(mode)}},
               failed);
}

// The scenario: the keyboard's record of its active profile gets mode 30
// (host-driven, animated every tick) and the mouse's static (position 3), each device
// saying its settings changed (0x401) so that its page reads the record again; the pad
// keeps its wave, the headset breathes.
const Commands kKeyboard30MouseStill = {
    {"sim", "set", "keyboard", "settings", "1", "1e0400"},
    {"sim", "event", "keyboard", "0x401"},
    {"sim", "set", "mouse", "settings", "1", "030400"},
    {"sim", "event", "mouse", "0x401"},
};
const Scenario kScenario{kKeyboard30MouseStill, {{"MousePad", kPadWave}, {"HD", kBreathing}}, false, {}};
// Every effect stands still: keyboard and mouse static, pad and headset static.
const Scenario kStatic{{{"sim", "set", "keyboard", "settings", "1", "060400"},
                        {"sim", "event", "keyboard", "0x401"},
                        {"sim", "set", "mouse", "settings", "1", "030400"},
                        {"sim", "event", "mouse", "0x401"}},
                       {{"MousePad", kStill}, {"HD", kStill}},
                       false,
                       {}};
// The scenario with the window on screen showing the keyboard's page; and every effect
// still there, which leaves what the window costs without an animated preview.
const Scenario kWindow{kScenario.commands, kScenario.modes, true, {}};
const Scenario kWindowStatic{kStatic.commands, kStatic.modes, true, {}};
// Four devices follow the mouse's flash at the fastest speed ("deng_same_mode") and the
// window is hidden to the tray. The mouse's tab is brought up first.
const Scenario kSynchronised{{{"notify", "click", "mouse:deng_Op_tab"},
                              {"notify", "itemselect", "mouse:light_combo_modeSelect", "4"},
                              {"notify", "valuechanged", "mouse:deng_speed_slider", "4"},
                              {"notify", "click", "mouse:color_option_3"},
                              {"notify", "click", "mouse:deng_same_mode"},
                              {"notify", "click", "main:closebtn"}},
                             {},
                             false,
                             "mouse"};
constexpr long long kSpreadLimitMs = 60;

void BM_DemoCpu(benchmark::State& state, const std::string& demo, double target_percent, const Scenario& setup) {
    for (auto _ : state) {
        DemoInstance::Options options;
        options.args = {demo};
        if (setup.window)
            options.env = {"QT_QPA_PLATFORM=offscreen"};
        else
            options.args.insert(options.args.begin(), "--headless");
        // The synchronised case keeps a trace of its frames.
        char trace_folder[] = "/tmp/lumora-bench-trace-XXXXXX";
        const bool traced = !setup.show.empty() && mkdtemp(trace_folder);
        const std::filesystem::path trace = traced ? std::filesystem::path(trace_folder) / "hid.trace" : "";
        if (traced) options.env.push_back("LUMORA_HID_TRACE=" + trace.string());
        DemoInstance instance(options);
        if (!instance.Up()) {
            state.SkipWithError("lumora did not come up");
            return;
        }
        std::this_thread::sleep_for(kSettle);  // devices found, pages connected
        if (!setup.show.empty() && !ShowPageOf(instance, setup.show + ":deng_Op_tab")) {
            state.SkipWithError("the page's tab did not come up");
            return;
        }
        std::string failed;
        bool ready = Run(instance, setup.commands, &failed);
        for (const auto& [kind, mode] : setup.modes) ready = ready && ChooseLightMode(instance, kind, mode, &failed);
        if (!ready) {
            state.SkipWithError(failed.c_str());
            return;
        }
        if (setup.window && !ShowPageOf(instance, "keyboard:light_40")) {
            state.SkipWithError("the keyboard's page did not come on screen");
            return;
        }
        if (!setup.commands.empty() || !setup.modes.empty()) std::this_thread::sleep_for(std::chrono::seconds(1));  // the pages reload
        const long long measured_from =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        const auto before = ThreadTimes(instance.Pid());
        const long long process_before = CpuTicks(instance.Pid());
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kMeasure);
        const auto after = ThreadTimes(instance.Pid());
        const long long process_after = CpuTicks(instance.Pid());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (after.empty() || process_before < 0 || process_after < 0) {
            state.SkipWithError("cannot read /proc/<pid>");
            return;
        }
        std::map<std::string, double> by_name;
        double program = 0, sim = 0;
        for (const auto& [tid, t] : after) {
            const auto was = before.find(tid);
            const double ns = static_cast<double>(t.ns - (was != before.end() ? was->second.ns : 0));
            const double percent = 100.0 * ns / 1e9 / seconds;
            if (t.name.rfind("sim:", 0) == 0) {
                sim += percent;
            } else {
                program += percent;
                by_name[t.name] += percent;
            }
        }
        state.SetIterationTime(seconds);
        state.counters["program_percent"] = program;
        state.counters["target_percent"] = target_percent;
        state.counters["sim_percent"] = sim;
        state.counters["process_percent"] =
            100.0 * static_cast<double>(process_after - process_before) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
        for (const auto& [name, percent] : by_name)
            if (percent >= 0.005) state.counters[name + "%"] = percent;
        if (traced) {
            std::ifstream in(trace);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const auto changes = testing::FrameTrace::Changes(text, measured_from);
            std::string reference;
            for (const auto& [path, times] : changes)
                if (path.find("pid_221c&mi_01&col04") != std::string::npos) reference = path;
            long long spread = 0;
            const auto spreads = testing::FrameTrace::Spreads(changes, reference, 700);
            for (const long long s : spreads) spread = std::max(spread, s);
            state.counters["devices_streaming"] = static_cast<double>(changes.size());
            state.counters["flashes"] = static_cast<double>(spreads.size());
            state.counters["spread_ms"] = static_cast<double>(spread);
            state.counters["spread_limit_ms"] = static_cast<double>(kSpreadLimitMs);
            std::error_code ignored;
            std::filesystem::remove_all(trace_folder, ignored);
        }
    }
}

BENCHMARK_CAPTURE(BM_DemoCpu, all_devices, std::string("--demo"), 1.0, Scenario{})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_DemoCpu, scenario_keyboard30_mouse_static_pad_wave_headset_breathing, std::string("--demo"), 1.0,
                  kScenario)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_DemoCpu, every_effect_static, std::string("--demo"), 0.3, kStatic)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_DemoCpu, scenario_qt_window_keyboard_page, std::string("--demo"), 3.0, kWindow)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_DemoCpu, qt_window_keyboard_page_every_effect_static, std::string("--demo"), 3.0, kWindowStatic)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_DemoCpu, four_synchronised_window_hidden, std::string("--demo=keyboard,mouse,mousepad,headset"),
                  1.0, kSynchronised)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_DemoCpu, keyboard_only, std::string("--demo=keyboard"), 1.0, Scenario{})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_DemoCpu, headset_only, std::string("--demo=headset"), 1.0, Scenario{})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace lumora

BENCHMARK_MAIN();
