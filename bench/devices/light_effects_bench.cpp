// One step of every keyboard effect for its 170 lights, as the light thread runs it:
// the engine's Advance with one turn due, with and without per-light records on every
// light. The counter allocations counts heap allocations during the timed steps (0 is
// the requirement); the light thread has 2 ms per tick, so ns_per_step sits next to that.

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

#include "devices/headset_light_effects.h"
#include "devices/keyboard_light_effects.h"
#include "devices/light_engine.h"
#include "devices/light_random.h"
#include "devices/mouse_light_effects.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace lumora {
namespace {

void Run(benchmark::State& state, const DeviceLightEffects& effects, size_t lights, uint8_t mode, bool zones) {
    LightRandom::Seed(1);
    LightEngine engine;
    engine.SetEffects(&effects);
    engine.SetLedCount(lights);
    LightInfo s;
    s.selectItem = mode;
    s.speed = 4;
    s.light = 4;
    s.fx = 1;
    s.multiColor = 1;
    engine.SetSettings(s);
    engine.SetEffectList({LedEffectStep{4, 4, 4, 1, 1, 10, 20, 30, {}, 1000, 0}});
    if (zones) {
        std::vector<LightZone> records(lights);
        for (size_t i = 0; i < lights; ++i) {
            records[i].mode = static_cast<uint8_t>(i % 4);
            records[i].speed = 4;
            records[i].brightness = 4;
            records[i].present = 1;
        }
        engine.SetZones(std::move(records));
    }
    Clock::TimePoint now{};
    engine.Advance(now);
    const long before = g_allocations.load();
    for (auto _ : state) {
        now += LightEngine::kTick;
        benchmark::DoNotOptimize(engine.Advance(now));
    }
    state.counters["allocations"] = static_cast<double>(g_allocations.load() - before);
    state.counters["tick_budget_ns"] = 2e6;
}

void BM_KeyboardStep(benchmark::State& state) {
    Run(state, KeyboardLightEffects::Instance(), 170, static_cast<uint8_t>(state.range(0)), state.range(1) != 0);
}
// Every keyboard position (0 plays the effect list), without and with per-light records.
BENCHMARK(BM_KeyboardStep)->ArgsProduct({benchmark::CreateDenseRange(0, 30, 1), {0, 1}})->ArgNames({"mode", "zones"});

// The music mode while music plays: a spectrum's levels every 32 ticks (every third
// record of 21.3 ms, as the main window passes them), each style, with and without the
// rainbow colours; the same limits.
void BM_KeyboardMusicStep(benchmark::State& state) {
    LightEngine engine;
    engine.SetEffects(&KeyboardLightEffects::Instance());
    engine.SetLedCount(170);
    LightInfo s;
    s.selectItem = 29;
    s.light = 4;
    engine.SetSettings(s);
    engine.SetMusicStyle({static_cast<uint8_t>(state.range(0)), {0, 0, 32}, {0, 255, 255}, state.range(1) != 0,
                          {255, 0, 0}});
    std::array<int32_t, 25> loud, quiet;
    for (size_t b = 0; b < loud.size(); ++b) loud[b] = static_cast<int32_t>(100 + 20 * b);
    quiet.fill(40);
    Clock::TimePoint now{};
    engine.Advance(now);
    long tick = 0;
    const long before = g_allocations.load();
    for (auto _ : state) {
        if (tick++ % 32 == 0) engine.AddAudioBands(tick % 64 == 1 ? loud : quiet);
        now += LightEngine::kTick;
        benchmark::DoNotOptimize(engine.Advance(now));
    }
    state.counters["allocations"] = static_cast<double>(g_allocations.load() - before);
    state.counters["tick_budget_ns"] = 2e6;
}
BENCHMARK(BM_KeyboardMusicStep)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->ArgNames({"style", "rainbow"});

void BM_MouseStep(benchmark::State& state) {
    // Every mouse turn is due only each 7th tick at speed 4: this is mostly counting.
    Run(state, MouseLightEffects::Instance(), 15, static_cast<uint8_t>(state.range(0)), false);
}
BENCHMARK(BM_MouseStep)->DenseRange(0, 9)->ArgName("mode");

void BM_HeadsetStep(benchmark::State& state) {
    Run(state, HeadsetLightEffects::Instance(), 13, static_cast<uint8_t>(state.range(0)), true);
}
BENCHMARK(BM_HeadsetStep)->DenseRange(0, 8)->ArgName("mode");

}  // namespace
}  // namespace lumora

BENCHMARK_MAIN();
