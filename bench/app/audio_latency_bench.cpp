// How long a spectrum record takes to reach the keyboard's lights: the running demo with
// its keyboard in the music mode (ripple style), records sent over its bus as the audio
// helper sends them, paced as the helper paces them (one per 1024 samples at 48 kHz).
// Each iteration is one ripple: from the record that starts it (the last record the
// keyboard was handed before the frame) to the first lit frame of the keyboard in the
// HID trace. The limit is one record period: the lights should follow the sound before
// the next record comes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/app/demo_instance.h"
#include "platform/bus_client.h"
#include "platform/bus_frame.h"
#include "platform/paths.h"
#include "profiles/json_file.h"

namespace lumora {
namespace {

using bench::DemoInstance;
using namespace std::chrono_literals;

constexpr double kRecordPeriodMs = 1024.0 / 48000.0 * 1000.0;  // the helper's pace, 21.3 ms
constexpr int kPacketsPerLevels = 3;                             // the keyboard is handed every third
constexpr const char* kProfileId = "2026_01_01_00_00_00_000";

double MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The keyboard's frame pages as they appear in the trace, read on from where the last
// call stopped; a frame goes out in pages, each at its offset in the frame.
class FrameReader {
public:
    explicit FrameReader(std::filesystem::path trace) : trace_(std::move(trace)) {}
    struct Frame {
        double ms = 0;
        bool lit = false;
    };
    std::vector<Frame> Next() {
        std::vector<Frame> frames;
        std::ifstream in(trace_, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(offset_));
        for (std::string line; std::getline(in, line);) {
            if (in.eof()) break;  // a line still being written
            offset_ += line.size() + 1;
            std::istringstream fields(line);
            std::string time, path, direction;
            fields >> time >> path >> direction;
            if (direction != "W" || path.find("pid_5055&mi_01&col04") == std::string::npos) continue;
            std::vector<unsigned> bytes;
            for (std::string b; fields >> b;) bytes.push_back(static_cast<unsigned>(std::stoul(b, nullptr, 16)));
            if (bytes.size() < 8 || bytes[3] != 0x12) continue;
            const size_t end = std::min<size_t>(bytes.size(), 8 + bytes[4]);
            const bool lit = std::any_of(bytes.begin() + 8, bytes.begin() + static_cast<long>(end),
                                         [](unsigned b) { return b != 0; });
            pages_[bytes[5] | (bytes[6] << 8)] = lit;
            frames.push_back({std::stod(time), lit});
        }
        return frames;
    }
    // Whether every page last sent was dark.
    bool Dark() const {
        return std::none_of(pages_.begin(), pages_.end(), [](const auto& page) { return page.second; });
    }

private:
    std::filesystem::path trace_;
    std::size_t offset_ = 0;
    std::map<unsigned, bool> pages_;
};

std::vector<std::uint8_t> Spectrum(std::int32_t value) {
    std::vector<std::uint8_t> data(500 * sizeof(std::int32_t));
    for (std::size_t i = 0; i < 500; ++i)
        for (std::size_t b = 0; b < 4; ++b)
            data[i * 4 + b] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * b));
    return data;
}

void BM_RecordToKeyboardFrame(benchmark::State& state) {
    std::filesystem::path folder;
    bool prepared = false;
    DemoInstance::Options options;
    options.args = {"--headless", "--demo=keyboard"};
    options.prepare = [&folder, &prepared](const std::filesystem::path& data) {
        folder = data.parent_path();
        // The user's keyboard profile: the shipped one with the ripple style of audio lighting.
        const std::filesystem::path kind = data / "Halvek Trine Keyboard" / "keyboard";
        std::filesystem::create_directories(kind);
        Json::Value profile = CJsonFile::ReadJson(Paths::ExecutableFolder() / "DefaultData" / "keyboard.Json");
        profile["Device"][0]["AudioLightInfo"]["AudioMode"] = 2;
        profile["profilename"] = "Music";
        profile["profileUUID"] = kProfileId;
        prepared = profile["Device"][0].isObject() &&
                   CJsonFile::WriteJson(kind / (std::string(kProfileId) + ".Json"), profile);
        Json::Value list;
        list["profilelist"][0]["profileUUID"] = kProfileId;
        list["profilelist"][0]["profilename"] = "Music";
        list["profilelist"][0]["profileislink"] = 0;
        list["profilelist"][0]["profilelinkmame"] = "";
        list["profileselect"] = 0;
        prepared = prepared && CJsonFile::WriteJson(kind / "ProfileList.ini", list);
    };
    // The trace path is known only once the folder is made; the program reads it at start.
    char pattern[] = "/tmp/lumora-trace-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no folder for the trace");
        return;
    }
    const std::filesystem::path trace = std::filesystem::path(pattern) / "hid.trace";
    options.env = {"LUMORA_HID_TRACE=" + trace.string()};
    DemoInstance instance(options);
    auto cleanup = [&] {
        std::error_code ignored;
        std::filesystem::remove_all(pattern, ignored);
    };
    if (!prepared || !instance.Up()) {
        state.SkipWithError(prepared ? "lumora did not come up" : "the profile could not be made");
        cleanup();
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    std::string selected;
    while (std::chrono::steady_clock::now() < deadline &&
           (instance.Request({"get", "keyboard:polling_rate_option_3", "selected"}, &selected) != 0 ||
            selected != "true\n"))
        std::this_thread::sleep_for(20ms);
    // The music mode: code 29 in the keyboard's record, then its "settings changed" event.
    instance.Request({"sim", "set", "keyboard", "settings", "1", "1d0400"});
    instance.Request({"sim", "event", "keyboard", "0x401"});
    FrameReader frames(trace);
    while (std::chrono::steady_clock::now() < deadline && frames.Next().empty()) std::this_thread::sleep_for(20ms);

    BusClient helper;
    if (!helper.Connect("lumora-audio", 10s, folder / "run" / "Halvek Trine Keyboard.sock")) {
        state.SkipWithError("no bus");
        cleanup();
        return;
    }
    const std::vector<std::uint8_t> loud = Spectrum(1000), quiet = Spectrum(0);
    double worst = 0, total = 0;
    std::int64_t packet = 0, ripples = 0;
    for (auto _ : state) {
        // Records at the helper's pace until a frame lights up; the one that did it is the
        // last the keyboard was handed before the frame.
        std::vector<double> handed;
        double latency = -1;
        const auto give_up = std::chrono::steady_clock::now() + 10s;
        while (latency < 0 && std::chrono::steady_clock::now() < give_up) {
            const double sent = MonotonicMs();
            helper.Send(BusMessage::kCopyDataName, 1, 0, (packet % 2) ? quiet : loud);
            if (++packet % kPacketsPerLevels == 0) handed.push_back(sent);
            const double next = sent + kRecordPeriodMs;
            while (latency < 0 && MonotonicMs() < next) {
                for (const auto& frame : frames.Next()) {
                    if (!frame.lit || latency >= 0) continue;
                    // The trace counts whole milliseconds.
                    auto cause = std::upper_bound(handed.begin(), handed.end(), frame.ms + 1.0);
                    if (cause != handed.begin()) latency = std::max(0.0, frame.ms + 0.5 - *(cause - 1));
                }
                std::this_thread::sleep_for(1ms);
            }
        }
        if (latency < 0) {
            state.SkipWithError("no ripple reached the keyboard");
            break;
        }
        state.SetIterationTime(latency / 1000.0);
        worst = std::max(worst, latency);
        total += latency;
        ++ripples;
        // Quiet until the ripple has run out, so the next one starts from dark.
        const auto out = std::chrono::steady_clock::now() + 10s;
        do {
            frames.Next();
            std::this_thread::sleep_for(5ms);
        } while (!frames.Dark() && std::chrono::steady_clock::now() < out);
    }
    if (ripples > 0) {
        state.counters["mean_ms"] = total / static_cast<double>(ripples);
        state.counters["worst_ms"] = worst;
        state.counters["limit_ms"] = kRecordPeriodMs;
    }
    cleanup();
}
BENCHMARK(BM_RecordToKeyboardFrame)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora

BENCHMARK_MAIN();
