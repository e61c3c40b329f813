// The headset's audio start-up and a slider move on the emulated chip: the cost the UI
// thread pays at connect and per slider notification, against one 60 Hz frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "audio/emulated_audio_device.h"
#include "audio/emulated_conf_library.h"
#include "audio/headset_audio.h"
#include "platform/logger.h"

namespace lumora {
namespace {

constexpr double kFrameBudgetUs = 1e6 / 60;

// Init, both endpoints, the feature answers, the defaults check and every value read.
void BM_AudioStartup(benchmark::State& state) {
    Logger::SetLevel(LogLevel::Off);
    auto chip = std::make_shared<EmulatedAudioDevice>();
    HeadsetAudio audio(std::make_unique<EmulatedConfLibrary>(chip));
    for (auto _ : state) {
        if (!audio.Start().empty() || !audio.Current().mic.slider) state.SkipWithError("start-up failed");
    }
    if (chip->WriteCount() != 0) state.SkipWithError("a fresh chip took writes");
    // The time column is one start-up in microseconds.
    state.counters["frame_budget_us"] = kFrameBudgetUs;
}
BENCHMARK(BM_AudioStartup)->Unit(benchmark::kMicrosecond);

// One microphone slider notification: the write and the gain read back.
void BM_MicSliderMove(benchmark::State& state) {
    Logger::SetLevel(LogLevel::Off);
    auto chip = std::make_shared<EmulatedAudioDevice>();
    HeadsetAudio audio(std::make_unique<EmulatedConfLibrary>(chip));
    audio.Start();
    int slider = 0;
    for (auto _ : state) {
        if (audio.SetMicVolume(slider) != HeadsetAudio::Result::kDone) state.SkipWithError("write failed");
        slider = (slider + 7) % 101;
    }
    state.counters["moves_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
    state.counters["ui_frames_per_s"] = 60;
}
BENCHMARK(BM_MicSliderMove);

}  // namespace
}  // namespace lumora

BENCHMARK_MAIN();
