// lumora-audio's CPU: the share of one core its thread takes while music plays (the
// target is at most 2 %) and while nothing plays (about 0), against a private
// PulseAudio with a null sink. Skipped where no such server can be started.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <thread>

#include "lighting/audio_records.h"
#include "platform/bus_server.h"
#include "platform/child_process.h"
#include "platform/logger.h"
#include "platform/paths.h"
#include "platform/registered_messages.h"
#include "tests/platform/bus_test_support.h"
#include "tests/recorder/private_sound_server.h"
#include "tests/recorder/wav_tone.h"

namespace lumora {
namespace {

// Reported as limit_percent in the music case; the silent case is reported against 0.
constexpr double kMusicLimitPercent = 2.0;
// The length of the generated music and of the silent wait, and also the divisor for
// spectra_per_second.
constexpr auto kSeconds = 6;

// Nanoseconds the process's only thread has run, from schedstat.
double RunNanoseconds(pid_t pid) {
    // The first field of schedstat is the time spent on a CPU, in nanoseconds; if the file cannot
    // be read, ns stays 0.
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns;
}

// Chords that change every half second over a kick and some noise.
std::vector<std::uint8_t> MusicWav(unsigned rate, int seconds) {
    // A fixed seed makes the noise, and so the whole file, the same on every run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1, 1);
    const double chords[4][3] = {{220, 277, 330}, {247, 311, 370}, {196, 247, 294}, {262, 330, 392}};
    std::vector<std::int16_t> samples;
    // Each step is one stereo frame, so there are rate × seconds frames, e.g. 44100 × 6 = 264600.
    for (std::size_t i = 0; i < static_cast<std::size_t>(rate) * seconds; ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0;
        // t × 2 counts half seconds, so the chord changes every 0.5 s and the four repeat every 2
        // s; at t = 1.3 s it is chord 2.
        for (double f : chords[static_cast<int>(t * 2) % 4]) v += 0.15 * std::sin(2 * std::numbers::pi * f * t);
        const double beat = std::fmod(t, 0.5);
        // A 60 Hz kick restarts every half second and decays as exp(-30 × beat); with three tones
        // at 0.15, the kick at 0.4 and noise at 0.03, the peak stays below 0.88.
        v += 0.4 * std::exp(-beat * 30) * std::sin(2 * std::numbers::pi * 60 * beat) + 0.03 * noise(random);
        const auto s = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
        // The same sample goes to both channels, matching the channel count of 2 passed to PcmWav.
        samples.insert(samples.end(), {s, s});
    }
    return testing::PcmWav(samples, rate, 2);
}

void BM_HelperCpu(benchmark::State& state) {
    Logger::SetLevel(LogLevel::Off);
    // Arg 1 plays music and arg 0 only waits.
    const bool music = state.range(0) != 0;
    testing::TempFolder folder;
    testing::RuntimeFolder runtime;
    testing::PrivateSoundServer server(runtime.Path() / "pulse-bench");
    std::vector<std::unique_ptr<testing::ScopedEnv>> env;
    // The environment entries stay set until the function returns, so both the server started next
    // and the helper started later see them.
    for (const auto& [name, value] : server.Environment())
        env.push_back(std::make_unique<testing::ScopedEnv>(name.c_str(), value));
    if (!server.Start()) {
        state.SkipWithError("no sound server could be started here");
        for (auto _ : state) {
        }
        return;
    }
    testing::WriteFile(folder / "music.wav", MusicWav(44100, kSeconds));
    std::atomic<std::size_t> spectra{0};
    BusServer bus;
    bus.SetMessageHandler([&](const BusMessage& m) {
        // Only spectrum messages are counted, but every message is reported as handled.
        if (m.wParam == AudioRecords::kSpectrumId) ++spectra;
        return true;
    });
    bus.Start();
    ChildProcess helper;
    std::string error;
    helper.Start(Paths::ExecutableFolder() / "lumora-audio", {}, &error);
    while (!bus.HasClient(AudioRecords::kRecorderName)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The three commands go out in this order: where to report, reset, then start.
    for (std::uint64_t command : {AudioRecords::kReportTo, AudioRecords::kReset, AudioRecords::kStart})
        bus.SendTo(AudioRecords::kRecorderName, RegisteredMessages::kGuidNames[4], command, 1);
    // Gives recording half a second to settle before measuring.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    double percent = 0;
    for (auto _ : state) {
        const double before = RunNanoseconds(helper.Pid());
        const auto start = std::chrono::steady_clock::now();
        if (music)
            server.Play(folder / "music.wav");
        else
            std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
        const double wall = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        // CPU time over wall time: 60 ms of CPU in 6 s of wall time is 1 %. With music, the span
        // is however long Play takes.
        percent = 100.0 * (RunNanoseconds(helper.Pid()) - before) / wall;
    }
    state.counters["helper_cpu_percent_of_one_core"] = percent;
    state.counters["limit_percent"] = music ? kMusicLimitPercent : 0.0;
    state.counters["spectra_per_second"] = static_cast<double>(spectra) / kSeconds;
    // Asks the helper to quit, then waits up to 10 s for it before the bus stops.
    bus.SendTo(AudioRecords::kRecorderName, RegisteredMessages::kGuidNames[4], AudioRecords::kQuit, 0);
    helper.WaitFor(std::chrono::seconds(10));
    bus.Stop();
}
BENCHMARK(BM_HelperCpu)->ArgName("music")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora

BENCHMARK_MAIN();
