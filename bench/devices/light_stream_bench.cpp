// Frames delivered by the light thread's path (engine, streamer, pacer, transport) to
// the emulated keyboard over its paced full-speed link: one report per millisecond each
// way, and each of a frame's 10 pages waits for its reply. The effect changes every
// 2 ms tick, faster than the link. Without a frame period frames go back to back: what
// the path can deliver, frames_per_s next to link_limit_frames_per_s (1000 reports per
// second / 10 reports per frame). With the pages' frame period (FramePacer::kFramePeriod)
// it is what a page streams, next to period_limit_frames_per_s.

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "devices/keyboard_light_effects.h"
#include "devices/light_engine.h"
#include "devices/light_streamer.h"
#include "platform/monotonic_clock.h"
#include "platform/stop_event.h"
#include "sim/sim_host.h"
#include "transport/device_transport.h"

namespace lumora {
namespace {

// What a wired keyboard page in a host-driven mode does with a frame.
class KeyboardOnLink : public LightStreamer::Device {
public:
    explicit KeyboardOnLink(DeviceTransport& transport) : transport_(transport) {}
    bool Renders() const override { return transport_.Opened(); }
    bool SendsFrames() const override { return true; }
    bool PreviewShown() const override { return false; }
    size_t EncodeFrame(const LightFrame& frame, uint8_t* out, size_t capacity) override {
        return LightEngine::BuildFrame(frame, out, capacity);
    }
    bool SendFrame(const uint8_t* bytes, size_t length) override {
        return transport_.StreamLightFrame(bytes, length) == DeviceTransport::kSuccess;
    }

private:
    DeviceTransport& transport_;
};

void BM_KeyboardFramesOverThePacedLink(benchmark::State& state, std::chrono::milliseconds frame_period) {
    SimHost host;
    host.Add(SimHost::CommandDevice("bench"));
    DeviceTransport transport;
    if (!transport.Open("sim:bench#vid_320f&pid_5055&mi_01&col04", false)) {
        state.SkipWithError("open failed");
        return;
    }
    LightEngine engine;
    engine.SetEffects(&KeyboardLightEffects::Instance());
    engine.SetLedCount(170);
    LightInfo cycle;
    cycle.selectItem = 4;  // colour cycle, a new colour every tick
    cycle.speed = 4;
    cycle.light = 4;
    cycle.fx = 1;
    engine.SetSettings(cycle);
    KeyboardOnLink device(transport);
    LightStreamer streamer(engine, device, frame_period);
    const MonotonicClock clock;
    for (auto _ : state) {
        StopEvent stop;
        const auto start = std::chrono::steady_clock::now();
        const uint64_t before = streamer.FramesSent();
        std::thread light([&] {
            while (!stop.IsSet()) streamer.Sleep(stop, clock, streamer.Step(clock.Now()));
        });
        std::this_thread::sleep_for(std::chrono::seconds(3));
        stop.Set();
        light.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["frames_per_s"] = static_cast<double>(streamer.FramesSent() - before) / seconds;
        state.counters["link_limit_frames_per_s"] = 1000.0 / 10.0;
        if (frame_period.count() > 0) state.counters["period_limit_frames_per_s"] = 1000.0 / frame_period.count();
        state.counters["failed_frames"] = static_cast<double>(streamer.FramesFailed());
    }
}
BENCHMARK_CAPTURE(BM_KeyboardFramesOverThePacedLink, back_to_back, std::chrono::milliseconds(0))
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_KeyboardFramesOverThePacedLink, page_frame_period, FramePacer::kFramePeriod)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace lumora

BENCHMARK_MAIN();
